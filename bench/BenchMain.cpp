// vedrun_bench [--data DIR]: every figure beside its baseline (see README.md).
// vedrun_bench --case NAME ARGS…: one case, as the suite starts it in a process of its own.

#include "Cases.h"
#include "Suite.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    try {
        const std::string first = argc > 1 ? argv[1] : "";
        if (first == "--case" && argc > 2) {
            TCaseArgs args{argc, argv, {argv + 3, argv + argc}};
            FindCase(argv[2])(args);
            return 0;
        }
        if (argc == 1 || (first == "--data" && argc == 3))
            return RunSuite(argc == 3 ? argv[2] : "data");
        std::cerr << "usage: vedrun_bench [--data DIR]\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vedrun_bench: " << error.what() << "\n";
        return 1;
    }
}
