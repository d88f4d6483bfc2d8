#include "StatementError.h"

#include <algorithm>

namespace {
std::string Before(int count) {
    return count == 1 ? "the statement before it"
                      : "the " + std::to_string(count) + " statements before it";
}

std::string Earlier(int count) {
    return Before(count) + (count == 1 ? " was" : " were");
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

// With the connection gone the engine ended its transaction unseen: only work committed before
// is known.
std::string WhatBecameOfLost(int count, int committed) {
    const std::string lost = "the connection to the database was lost: ";
    if (committed >= count)
        return lost + "whether it took effect is unknown, but " + Earlier(count) + " committed";
    if (committed == 0)
        return lost + "what became of it and of " + Before(count) + " is unknown";
    return lost + "of the " + std::to_string(count) + " statements before it, the first " +
           (committed == 1 ? "was" : std::to_string(committed) + " were") +
           " committed; what became of the rest and of it is unknown";
}

EDatabaseError Placed(const EDatabaseError& error, int number, int line, const std::string& what) {
    return EDatabaseError(error.Message() + "\nStatement " + std::to_string(number) + ", on line " +
                              std::to_string(line) + ", failed; " + what,
                          error.EngineCode(), error.Position());
}
} // namespace

EDatabaseError StatementFailure(const EDatabaseError& error, int number, int line,
                                TEarlierWork earlier) {
    return number <= 1 ? error : Placed(error, number, line, WhatBecameOf(number - 1, earlier));
}

EDatabaseError LostConnectionFailure(const EDatabaseError& error, int number, int line,
                                     int committed) {
    return number <= 1 ? error
                       : Placed(error, number, line, WhatBecameOfLost(number - 1, committed));
}

int LineAt(std::string_view text, std::size_t position) {
    position = std::min(position, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + position, '\n'));
}
