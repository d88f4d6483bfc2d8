#include "CsvFile.h"

#include "ReplaceFile.h"
#include "ResultText.h"

namespace {
// Rows whose text is written at a time: their text beside the rows is all that writing adds to
// memory, and a write of this many rows is large enough that the writes stay few.
constexpr int kRowsPerWrite = 256;
} // namespace

void SaveCsvFile(const std::filesystem::path& path, const std::vector<TFieldDef>& fields,
                 const TResultStore& rows) {
    TReplaceFile file(path);
    std::string text;
    for (std::size_t column = 0; column < fields.size(); ++column) {
        if (column > 0)
            text += ',';
        AppendText(text, fields[column].Name, TTextFormat::Csv);
    }
    text += "\r\n";
    for (int row = 0; row < rows.RowCount(); ++row) {
        for (int column = 0; column < rows.ColumnCount(); ++column) {
            if (column > 0)
                text += ',';
            AppendCell(text, rows.Cell(row, column), TTextFormat::Csv);
        }
        text += "\r\n";
        if ((row + 1) % kRowsPerWrite == 0) {
            file.Write(text);
            text.clear();
        }
    }
    file.Write(text);
    file.Commit();
}
