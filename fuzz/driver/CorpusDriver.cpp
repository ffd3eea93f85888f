// Runs one fuzz target over its saved inputs, once each, without libFuzzer:
// `fuzz_corpus NAME FOLDER` feeds every file of FOLDER (in name order) to the
// target NAME. A crash or a broken promise ends the process; so an input that
// once made a target fail stays a test in `make test`.

#include "driver/CorpusDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER\n", argv[0]);
        return 2;
    }
    const FuzzTarget* target = nullptr;
    for (std::size_t i = 0; i < kFuzzTargetCount; ++i)
        if (std::strcmp(kFuzzTargets[i].name, argv[1]) == 0) target = &kFuzzTargets[i];
    if (!target) {
        std::fprintf(stderr, "fuzz_corpus: no fuzz target '%s'\n", argv[1]);
        return 2;
    }
    std::error_code ec;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(argv[2], ec))
        if (entry.is_regular_file(ec)) inputs.push_back(entry.path());
    if (ec || inputs.empty()) {
        std::fprintf(stderr, "fuzz_corpus: no saved inputs in '%s'\n", argv[2]);
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    if (target->initialize) target->initialize(&argc, &argv);
    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "fuzz_corpus: cannot read '%s'\n", input.c_str());
            return 1;
        }
        std::printf("%s: %s (%zu bytes)\n", target->name, input.filename().c_str(), bytes.size());
        std::fflush(stdout);
        target->testOneInput(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    std::printf("%s: %zu inputs\n", target->name, inputs.size());
    return 0;
}
