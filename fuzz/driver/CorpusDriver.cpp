// Runs one fuzz target over its saved inputs, once each, without libFuzzer:
// `fuzz_corpus NAME FOLDER` feeds every file of FOLDER (in name order) to the
// target NAME. A crash or a broken promise ends the process; so an input that
// once made a target fail stays a test in `make test`. Every target is then fed
// documents nested 100,000 levels deep (JSON arrays and objects, at the top
// and under a key, and XML elements), and nested just within and just past the
// readers' limit: no input reaches the app nested deeper than its readers take,
// and none of them may crash it.

#include "driver/CorpusDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// `levels` openings of `open`, `inside`, then as many of `close`.
std::string nested(std::size_t levels, const std::string& open, const std::string& inside, const std::string& close) {
    std::string text;
    text.reserve(levels * (open.size() + close.size()) + inside.size());
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += inside;
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
}

// The nested documents every target is fed, by name.
std::vector<std::pair<std::string, std::string>> deepInputs() {
    std::vector<std::pair<std::string, std::string>> inputs;
    for (std::size_t levels : {std::size_t(256), std::size_t(257), std::size_t(100000)}) {
        const std::string n = std::to_string(levels);
        inputs.emplace_back("json arrays " + n, nested(levels, "[", "1", "]"));
        inputs.emplace_back("json objects " + n, nested(levels, "{\"a\":", "1", "}"));
        inputs.emplace_back("json under keys " + n,
                            "{\"CFBundleIdentifier\":\"com.example.deep\",\"aps\":{\"alert\":\"deep\"},\"deep\":" +
                                nested(levels, "[{\"k\":", "\"v\"", "}]") + "}");
        inputs.emplace_back("xml elements " + n, "<?xml version=\"1.0\"?>" + nested(levels, "<a>", "x", "</a>"));
    }
    return inputs;
}

}  // namespace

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
    const auto deep = deepInputs();
    for (const auto& [name, bytes] : deep) {
        std::printf("%s: %s (%zu bytes)\n", target->name, name.c_str(), bytes.size());
        std::fflush(stdout);
        target->testOneInput(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    std::printf("%s: %zu inputs, %zu nested documents\n", target->name, inputs.size(), deep.size());
    return 0;
}
