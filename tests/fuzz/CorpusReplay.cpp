#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {
// The folder's files in name order, so a run and its rerun feed them alike.
std::vector<fs::path> CorpusFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty())
        throw std::runtime_error("the corpus folder " + folder.string() + " holds no file");
    return files;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

// Feeds every file of the corpus folders to the fuzz target, as libFuzzer replays a corpus, so an
// input that once made the target fault fails this test in a build without libFuzzer: the target
// traps on a broken property, and the sanitizers of the build catch the rest. Each file's name is
// printed before it is fed, so the failing one is the last name in the output.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: " << argv[0] << " CORPUS_FOLDER...\n";
        return 2;
    }
    try {
        for (int i = 1; i < argc; ++i) {
            const std::vector<fs::path> files = CorpusFiles(argv[i]);
            for (const fs::path& file : files) {
                std::cout << file.filename().string() << std::endl;
                const std::string bytes = ReadBytes(file);
                LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size());
            }
            std::cout << files.size() << " inputs of " << argv[i] << " passed\n";
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
