#include "ScriptWindows.h"

#include "ScriptLines.h"
#include "TextFileBlocks.h"

#include <algorithm>

namespace {
int LinesIn(std::string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}
} // namespace

bool TScriptWindows::ReadMore() {
    if (!ended_)
        ended_ = !file_.Read(rest_);
    return !ended_;
}

// A line longer than what is held grows the window until it ends, what is held doubling each
// time, so that the scans of a long statement add up to a few times its length.
bool TScriptWindows::Next(TScriptWindow& window) {
    while (copyOpen_)
        CopyMore();
    if (rest_.size() < TTextFileBlocks::BlockBytes)
        ReadMore();
    for (;;) {
        if (ended_ && rest_.empty())
            return false;
        TScanCarry carry = carry_;
        TWindowScan scan = ScanWindow(rest_, dialect_, carry, ended_);
        if (scan.Settled == 0 && !ended_) {
            for (const std::size_t target = 2 * rest_.size();
                 rest_.size() < target && ReadMore();) {
            }
            continue;
        }
        window.Line = carry_.Line;
        window.Text.assign(rest_, 0, scan.Settled);
        rest_.erase(0, scan.Settled);
        window.Parts = std::move(scan.Scan.Parts);
        window.CopyOpen = copyOpen_ = scan.CopyOpen;
        carry_ = std::move(carry);
        return true;
    }
}

std::string_view TScriptWindows::CopyMore() {
    if (!copyOpen_)
        return {};
    for (std::size_t pos = 0;;) {
        const std::size_t end = rest_.find('\n', pos);
        if (end == std::string::npos && !ended_ && pos == 0) {
            ReadMore();
            continue;
        }
        const std::size_t lineEnd = end == std::string::npos ? rest_.size() : end;
        // An unfinished line may yet become "\." or more than that.
        const bool last = (end != std::string::npos || ended_) &&
                          EndsCopyData(std::string_view(rest_).substr(pos, lineEnd - pos));
        if (!last && end != std::string::npos) {
            pos = end + 1;
            continue;
        }
        // The piece ends before the "\." line, or with its last whole line; at the file's end
        // the data run to it, as they do at a text's end.
        copyOpen_ = !last && !ended_;
        const std::size_t size = last || copyOpen_ ? pos : rest_.size();
        const std::size_t next = last ? std::min(lineEnd + 1, rest_.size()) : size;
        piece_.assign(rest_, 0, size);
        carry_.Line += LinesIn(std::string_view(rest_).substr(0, next));
        rest_.erase(0, next);
        return piece_;
    }
}
