// vedrun_bench [--data DIR] [--short]: every figure beside its baseline (see README.md); short,
// on small data and once each, to see that the whole suite runs through.
// vedrun_bench --case NAME ARGS…: one case, as the suite starts it in a process of its own.

#include "Cases.h"
#include "Sizes.h"
#include "Suite.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        const std::string first = argc > 1 ? argv[1] : "";
        if (first == "--case" && argc > 2) {
            TCaseArgs args{argc, argv, {argv + 3, argv + argc}};
            FindCase(argv[2])(args);
            return 0;
        }
        const std::vector<std::string> words(argv + 1, argv + argc);
        const bool brief = !words.empty() && words.back() == "--short";
        const std::size_t options = words.size() - (brief ? 1 : 0);
        if (options == 0 || (options == 2 && first == "--data"))
            return RunSuite(options == 2 ? words[1] : "data", brief ? kShortSizes : kFullSizes);
        std::cerr << "usage: vedrun_bench [--data DIR] [--short]\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vedrun_bench: " << error.what() << "\n";
        return 1;
    }
}
