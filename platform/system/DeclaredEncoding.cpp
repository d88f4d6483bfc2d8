/*
 * Reads one line of a script from left to right through a view that the helpers shorten as they
 * recognise its parts. A helper that finds no match leaves the view as it was, so the next form
 * can be tried at the same place. The name is returned in lower case, the form that the exact
 * comparison in HidesAscii needs.
 */
#include "DeclaredEncoding.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {
bool Blank(char c) {
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && Blank(text.front()))
        text.remove_prefix(1);
}

// Takes the word, in any case, where the text starts with it and a blank, '=' or a quote follows.
bool TakeWord(std::string_view& text, std::string_view word) {
    // Only the text's side is lowered, so `word` must be given in lower case.
    if (text.size() < word.size() ||
        !std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        return false;
    const std::string_view rest = text.substr(word.size());
    // Keeps a longer identifier from matching by its start: "settings" is not "set".
    if (!rest.empty() && (std::isalnum(static_cast<unsigned char>(rest.front())) || rest[0] == '_'))
        return false;
    text = rest;
    SkipBlanks(text);
    return true;
}

// "/*!40101 " and "/*M!100100 ", the comments that the server runs.
void SkipServerComment(std::string_view& text) {
    // Works on a copy, so an ordinary comment leaves `text` whole.
    std::string_view rest = text;
    if (!rest.starts_with("/*"))
        return;
    rest.remove_prefix(2);
    if (rest.starts_with("M"))
        rest.remove_prefix(1);
    if (!rest.starts_with("!"))
        return;
    rest.remove_prefix(1);
    while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    text = rest;
    SkipBlanks(text);
}

// Stops at the first character outside letters, digits, '_' and '-', which drops a closing quote
// or semicolon: "'UTF8';" gives "utf8". Nullopt when nothing precedes it.
std::optional<std::string> Name(std::string_view text) {
    if (!text.empty() && (text[0] == '\'' || text[0] == '"' || text[0] == '`'))
        text.remove_prefix(1);
    std::string name;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            break;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name.empty() ? std::nullopt : std::optional(name);
}
} // namespace

std::optional<std::string> DeclaredEncoding(std::string_view line) {
    SkipBlanks(line);
    if (TakeWord(line, "\\encoding"))
        return Name(line);
    SkipServerComment(line);
    if (!TakeWord(line, "set"))
        return std::nullopt;
    if (TakeWord(line, "names"))
        return Name(line);
    if (!TakeWord(line, "client_encoding") && !TakeWord(line, "character_set_client"))
        return std::nullopt;
    // '=' needs no blank around it: "client_encoding='SJIS'" leaves "'SJIS'" here, and Name gives
    // "sjis".
    if (!line.empty() && line.front() == '=')
        line.remove_prefix(1);
    else if (!TakeWord(line, "to"))
        return std::nullopt;
    SkipBlanks(line);
    return Name(line);
}

bool HidesAscii(const std::string& encoding) {
    static constexpr std::array<std::string_view, 20> kHiding = {
        "sjis",       "shift_jis", "shift_jis_2004", "cp932",  "win932",
        "windows932", "mskanji",   "big5",           "win950", "windows950",
        "cp950",      "gbk",       "win936",         "cp936",  "windows936",
        "gb18030",    "uhc",       "win949",         "cp949",  "johab"};
    return std::find(kHiding.begin(), kHiding.end(), encoding) != kHiding.end();
}
