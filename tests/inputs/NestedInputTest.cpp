// Every JSON and XML text the app takes from outside is read with a stated
// depth limit, refused past it with a clear error, never a crash: the one JSON
// parse and the XML parser at their limits, and the host fed documents nested
// 100,000 levels deep where a user hands it one (Info.json, the settings file,
// the configuration, a push). Every fuzz target, the list of the app's
// outside-input entry points, is fed such documents too (fuzz/driver).

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/Json.h"
#include "platform/text/XmlParser.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

std::string nested(std::size_t levels, const std::string& open, const std::string& inside, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += inside;
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
}

constexpr std::size_t kDeep = 100000;
const std::string kTooDeepJson = "nests arrays and objects deeper than 256 levels";

TEST(NestedJson, IsReadUpToTheLimitAndRefusedPastIt) {
    struct Case {
        std::string name;
        std::string text;
        bool read;
    };
    const std::vector<Case> cases = {
        {"arrays at the limit", nested(platform::kJsonMaxDepth, "[", "1", "]"), true},
        {"arrays past it", nested(platform::kJsonMaxDepth + 1, "[", "1", "]"), false},
        {"objects at the limit", nested(platform::kJsonMaxDepth, "{\"a\":", "1", "}"), true},
        {"objects past it", nested(platform::kJsonMaxDepth + 1, "{\"a\":", "1", "}"), false},
        {"mixed, deep", nested(kDeep / 2, "[{\"k\":", "2", "}]"), false},
        {"deep under a key", "{\"CFBundleIdentifier\":\"a.b\",\"x\":" + nested(kDeep, "[", "", "]") + "}", false},
        {"opened and never closed", nested(kDeep, "[", "", ""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::JsonRead read = platform::readJson(c.text);
        EXPECT_EQ(read.value.has_value(), c.read);
        EXPECT_EQ(platform::parseJson(c.text).has_value(), c.read);
        if (!c.read) EXPECT_EQ(read.fault, kTooDeepJson);
        if (c.read) {
            // What is read can be copied and written out whole.
            platform::Json copy = *read.value;
            EXPECT_EQ(copy.dump().size(), c.text.size());
        }
    }
}

// Brackets inside strings, escaped quotes among them, are text, not nesting.
TEST(NestedJson, BracketsInsideStringsAreNotNesting) {
    const std::string brackets(10000, '[');
    auto read = platform::readJson("{\"a\":\"" + brackets + "\\\"" + brackets + "\",\"b\":[1]}");
    ASSERT_TRUE(read.value) << read.fault;
    EXPECT_EQ((*read.value)["b"][0], 1);
    EXPECT_EQ(platform::readJson("[\"\\\\\"," + nested(300, "[", "", "]") + "]").fault, kTooDeepJson);
}

TEST(NestedJson, TextThatIsNotJsonSaysWhy) {
    auto read = platform::readJson("{\"a\":");
    EXPECT_FALSE(read.value);
    EXPECT_TRUE(read.fault.starts_with("is not JSON (parse error at line 1, column 6: ")) << read.fault;
}

struct XmlRecorder : platform::XmlParserDelegate {
    int depth = 0;
    int deepest = 0;
    int errors = 0;
    void didStartElement(platform::XmlParser&, const platform::XmlName&, const platform::XmlAttributes&) override {
        deepest = std::max(deepest, ++depth);
    }
    void didEndElement(platform::XmlParser&, const platform::XmlName&) override { --depth; }
    void parseErrorOccurred(platform::XmlParser&, const platform::XmlError&) override { ++errors; }
};

TEST(NestedXml, IsReadUpToTheLimitAndRefusedPastIt) {
    for (std::size_t levels : {std::size_t(platform::XmlParser::kMaxDepth),
                               std::size_t(platform::XmlParser::kMaxDepth) + 1, std::size_t(2048), kDeep}) {
        SCOPED_TRACE(levels);
        XmlRecorder r;
        platform::XmlParser parser(nested(levels, "<a>", "x", "</a>"));
        parser.setDelegate(&r);
        const bool read = levels <= std::size_t(platform::XmlParser::kMaxDepth);
        EXPECT_EQ(parser.parse(), read);
        EXPECT_LE(r.deepest, platform::XmlParser::kMaxDepth);
        if (read) continue;
        EXPECT_EQ(r.errors, 1);
        EXPECT_EQ(parser.parserError().code, platform::XmlError::kTooDeep);
        EXPECT_EQ(parser.parserError().message, "elements nest deeper than 256 levels, the most the parser takes");
    }
}

// A bundle whose Info.json nests 100,000 levels deep under a key of its own
// names no app: it is refused as its identifier's fault, before the app starts.
TEST(NestedHostInput, ADeepInfoJsonIsRefusedWithItsFault) {
    TempDir dir("tovimar-nested-info");
    fs::copy(sampleBundle(), dir / "App.bundle", fs::copy_options::recursive);
    writeFile(dir / "App.bundle" / "Info.json",
              "{\"CFBundleIdentifier\": \"com.example.deep\", \"x\": " + nested(kDeep, "[", "", "]") + "}");
    HostRun r = runHostScenario(dir / "App.bundle", dir / "home", "quit\n");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "Info.json " + kTooDeepJson)) << r.err;
    EXPECT_FALSE(fs::exists(dir / "home"));
}

TEST(NestedHostInput, ADeepSettingsFileIsNamedAndTheRunGoesOn) {
    TempDir dir("tovimar-nested-settings");
    const fs::path file = dir / "home/Library/settings.json";
    writeFile(file, "{\"host.settleSeconds\": " + nested(kDeep, "{\"a\":", "5", "}") + "}");
    HostRun r = runHostCommandIn("", sampleRunArgs(dir / "home"), "wait 1\nquit\n", 120);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "tovimar: warning: " + file.string() + " " + kTooDeepJson + "; no setting is read from it\n");
}

TEST(NestedHostInput, ADeepConfigurationIsNamedAndTheRunGoesOn) {
    TempDir dir("tovimar-nested-configuration");
    fs::copy(sampleBundle(), dir / "App.bundle", fs::copy_options::recursive);
    const fs::path configuration = dir / "App.bundle" / "www" / "tovimar.xml";
    writeFile(configuration, "<?xml version=\"1.0\"?>\n" + nested(kDeep, "<app>", "", "</app>"));
    HostRun r = runHostScenario(dir / "App.bundle", dir / "home", "quit\n", "", 120);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.err, configuration.string() +
                                    ": not read whole (line 2: elements nest deeper than 256 levels, the most the "
                                    "parser takes)"))
        << r.err;
}

TEST(NestedHostInput, ADeepPushIsRefusedWithItsFault) {
    TempDir dir("tovimar-nested-push");
    HostRun r =
        runHostCommandIn("", sampleRunArgs(dir / "home"),
                         "push {\"aps\":{\"alert\":\"Hi\"},\"x\":" + nested(kDeep, "[", "", "]") + "}\nquit\n", 120);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(
        r.err, "push needs a JSON object, such as {\"aps\":{\"alert\":\"Hello\"}} (the text " + kTooDeepJson + ")"))
        << r.err;
}

// The one JSON parse is the only one: no source of the app or of its fuzz
// targets calls nlohmann's parse (or its other readers) itself.
TEST(NestedInputReaders, OnlyTheTextFamilyCallsTheJsonLibrarysParse) {
    // nlohmann's readers, as a call names them (json::parse, Json::parse,
    // ordered_json::parse, sax_parse, the binary forms).
    const std::vector<std::string> readers = {"json::parse(",   "Json::parse(", "::sax_parse(",    "json::accept(",
                                              "Json::accept(",  "::from_cbor(", "::from_msgpack(", "::from_ubjson(",
                                              "::from_bjdata(", "::from_bson("};
    std::vector<std::string> found;
    const fs::path root = TOVIMAR_SOURCE_DIR;
    for (const char* folder : {"src", "fuzz", "bench"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            if (entry.path().parent_path() == root / "src" / "platform" / "text") continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                for (const auto& reader : readers)
                    if (line.find(reader) != std::string::npos)
                        found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(n) + ": " +
                                        line);
        }
    }
    EXPECT_TRUE(found.empty()) << [&] {
        std::string all;
        for (const auto& f : found) all += f + "\n";
        return all;
    }();
}

}  // namespace
}  // namespace tovimar::test
