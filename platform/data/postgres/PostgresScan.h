#pragma once
#include <string>

// A text split before its last statement by the server's lexical rules: quoted text ('…',
// E'…' with backslash escapes, "…"), dollar quoting ($tag$…$tag$), comments (--, nested /* */)
// and parentheses (a rule's action list) hide a semicolon. Leading is empty when the text holds
// one statement; the parts are the text's own characters.
struct TLastStatement {
    std::string Leading;
    std::string Last;
};

TLastStatement SplitLastStatement(const std::string& sql);
