#include "CsvFile.h"

#include "ReplaceFile.h"
#include "ResultText.h"

namespace {
constexpr std::size_t kBufferBytes = 1 << 20;
}

void SaveCsvFile(const std::filesystem::path& path, const std::vector<TFieldDef>& fields,
                 const TResultStore& rows) {
    TReplaceFile file(path);
    std::string text;
    text.reserve(kBufferBytes + kBufferBytes / 4);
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
        if (text.size() >= kBufferBytes) {
            file.Write(text);
            text.clear();
        }
    }
    file.Write(text);
    file.Commit();
}
