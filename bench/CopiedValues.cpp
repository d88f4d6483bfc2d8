/*
 * Folds cells into one running hash and a count, so two results can be compared without keeping
 * either; AddCopiedText cuts a text into cells, AddText sorts each into number or text, and Mix
 * takes in the bytes.
 */
#include "CopiedValues.h"

#include <charconv>

void TCopiedValues::Mix(const void* bytes, std::size_t size) {
    const auto* byte = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        hash_ = (hash_ ^ byte[i]) * 1099511628211ULL;
}

void TCopiedValues::AddNumber(double value) {
    const char kind = 'n';
    Mix(&kind, 1);
    Mix(&value, sizeof value);
    ++cells_;
}

void TCopiedValues::AddText(std::string_view text) {
    double value = 0;
    const char* const last = text.data() + text.size();
    const auto [read, error] = std::from_chars(text.data(), last, value);
    if (!text.empty() && error == std::errc() && read == last) {
        AddNumber(value);
        return;
    }
    // The kind and the closing zero mark a cell's bounds: without the zero, "at", "b" and "a",
    // "tb" would both mix as "tattb".
    const char kind = 't';
    Mix(&kind, 1);
    Mix(text.data(), text.size());
    const char close = '\0';
    Mix(&close, 1);
    ++cells_;
}

void TCopiedValues::AddCopiedText(std::string_view text) {
    std::size_t start = 0;
    // Runs one step past the last character, so the final cell is added without a separator after
    // it.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\t' && text[i] != '\n')
            continue;
        AddText(text.substr(start, i - start));
        start = i + 1;
    }
}
