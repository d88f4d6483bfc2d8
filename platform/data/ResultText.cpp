/*
 * Turns cells into field text for tab-separated or CSV output, appended to the caller's string.
 * NULL adds nothing, blobs become hex and binary doubles their shortest text, none of which needs
 * quoting; other values go through the shared quoting step. Separators between fields and rows are
 * left to the caller.
 */
#include "ResultText.h"

namespace {
bool NeedsQuotes(std::string_view text, TTextFormat format) {
    if (format == TTextFormat::Csv)
        return text.empty() || text.find_first_of(",\"\r\n") != std::string_view::npos;
    return text.find_first_of("\t\r\n") != std::string_view::npos ||
           (!text.empty() && text.front() == '"');
}

void AppendHex(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // The value is unsigned because a plain char of 0xff may be negative, and its shift would
        // index before the digits.
        out += digits[value >> 4];
        out += digits[value & 0xF];
    }
}
} // namespace

void AppendText(std::string& out, std::string_view text, TTextFormat format) {
    if (!NeedsQuotes(text, format)) {
        out += text;
        return;
    }
    out += '"';
    // Each quote inside is doubled: a"b becomes "a""b".
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
        out.append(text.substr(0, quote + 1)).append(1, '"');
        text.remove_prefix(quote + 1);
    }
    out.append(text).append(1, '"');
}

void AppendCell(std::string& out, const TCell& cell, TTextFormat format) {
    char buffer[32];
    switch (cell.Kind) {
    case TCellKind::Null:
        return;
    case TCellKind::Blob:
        AppendHex(out, cell.Bytes);
        return;
    case TCellKind::Real:
        if (cell.Real) {
            out += RealText(*cell.Real, buffer);
            return;
        }
        break;
    case TCellKind::Integer:
    case TCellKind::Text:
        break;
    }
    AppendText(out, cell.Bytes, format);
}
