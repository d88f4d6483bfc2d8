#include "StatementError.h"

#include <algorithm>

namespace {
std::string Earlier(int count) {
    return count == 1 ? "the statement before it was"
                      : "the " + std::to_string(count) + " statements before it were";
}

std::string WhatBecameOf(int count, TEarlierWork earlier) {
    switch (earlier) {
    case TEarlierWork::Kept:
        return Earlier(count) + " carried out";
    case TEarlierWork::InOpenTransaction:
        return Earlier(count) +
               " carried out in a transaction that is still open: COMMIT keeps their work, "
               "ROLLBACK undoes it";
    case TEarlierWork::InAbortedTransaction:
        return Earlier(count) +
               " carried out in a transaction that the engine has aborted: ROLLBACK ends it";
    case TEarlierWork::RolledBack:
        return Earlier(count) +
               " carried out, but the engine rolled back their work with the failed transaction";
    case TEarlierWork::NoneRan:
        return "the engine ran none of the text";
    }
    return {};
}
} // namespace

EDatabaseError StatementFailure(const EDatabaseError& error, int number, int line,
                                TEarlierWork earlier) {
    if (number <= 1)
        return error;
    return EDatabaseError(error.Message() + "\nStatement " + std::to_string(number) + ", on line " +
                              std::to_string(line) + ", failed; " +
                              WhatBecameOf(number - 1, earlier),
                          error.EngineCode(), error.Position());
}

int LineAt(std::string_view text, std::size_t position) {
    position = std::min(position, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + position, '\n'));
}
