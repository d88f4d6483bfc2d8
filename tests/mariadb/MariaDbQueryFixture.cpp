/*
 * Renders what the driver fetched and what the server's own client printed as plain strings that
 * tests can compare.
 */
#include "MariaDbQueryFixture.h"

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char byte : bytes) {
        // Where char is signed, a byte above 7F would shift to a negative index without the cast;
        // C3 gives 12 and 3, so "C3".
        hex += digits[static_cast<unsigned char>(byte) >> 4];
        hex += digits[static_cast<unsigned char>(byte) & 15];
    }
    return hex;
}

std::vector<std::vector<std::string>> MariaDbQuery::ShownRows() const {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < query.Rows().RowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < query.Rows().ColumnCount(); ++c) {
            const TCell cell = query.Rows().Cell(r, c);
            rows.back().push_back(cell.Kind == TCellKind::Null   ? "<null>"
                                  : cell.Kind == TCellKind::Blob ? Hex(cell.Bytes)
                                                                 : cell.Text());
        }
    }
    return rows;
}

std::string MariaDbQuery::Client(const std::string& sql) {
    std::string answer = MariaDb().Query("USE vedrun;\n" + sql);
    // Strips all trailing line breaks, so empty last rows vanish too: "a\n\n" becomes "a".
    while (answer.ends_with('\n'))
        answer.pop_back();
    return answer;
}
