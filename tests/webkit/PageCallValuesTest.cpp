// Every page call the app builds, filled with hostile texts and run in a real
// page: the page function must receive each text exactly as the app had it,
// and no call may raise a script error. The formats are read from the
// sources, so a new page call is checked as soon as it is written.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LiveEngineTest.h"
#include "common/PageCall.h"
#include "platform/core/Recorder.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// The format texts of every pageCall(...) in src/, adjacent literals joined.
std::vector<std::string> pageCallFormats() {
    static const std::regex call(R"re(pageCall\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[,)])re");
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> formats;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TOVIMAR_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
            std::string joined;
            std::string pieces = (*it)[1];
            for (std::sregex_iterator p(pieces.begin(), pieces.end(), literal); p != end; ++p) joined += (*p)[1];
            // The C++ escapes of the literal: \" and \\ are all the formats use.
            std::string format;
            for (std::size_t i = 0; i < joined.size(); ++i) {
                if (joined[i] == '\\' && i + 1 < joined.size()) ++i;
                format += joined[i];
            }
            if (std::find(formats.begin(), formats.end(), format) == formats.end()) formats.push_back(format);
        }
    }
    return formats;
}

// The values of the places of `format` in order: a text for "%@", a number otherwise.
struct Place {
    bool text = false;
};
std::vector<Place> placesOf(const std::string& format) {
    std::vector<Place> places;
    static const std::regex place(R"(%(%|@|lld|ld|lu|d|i|f))");
    for (std::sregex_iterator it(format.begin(), format.end(), place), end; it != end; ++it)
        if ((*it)[1] != "%") places.push_back({(*it)[1] == "@"});
    return places;
}

const std::vector<std::pair<const char*, std::string>>& hostileValues() {
    static const std::vector<std::pair<const char*, std::string>> values = {
        {"quotes", "it's \"quoted\" and 'single'"},
        {"backslashes", "C:\\path\\n\\'end\\"},
        {"script end", "</script><script>alert(1)</script><!--"},
        {"line separators", "one\xE2\x80\xA8two\xE2\x80\xA9three\r\nfour"},
        {"NUL", std::string("before\0after", 12)},
        {"outside the BMP", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"},
        {"everything", std::string("'\"\\</script>\xE2\x80\xA8\0\xF0\x9F\x98\x80${x}`", 22)},
    };
    return values;
}

class PageCallValues : public LiveEngineTest {
protected:
    void SetUp() override {
        LiveEngineTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string url = writePage("www/index.html", "<html><body><p>page</p></body></html>");
        page = std::make_shared<WebView>(Rect(0, 0, 375, 667));
        page->setIdentifier("page");
        ASSERT_TRUE(load(*page, url));
    }

    std::shared_ptr<WebView> page;
};

TEST_F(PageCallValues, ThePageFunctionReceivesEveryTextExactly) {
    auto formats = pageCallFormats();
    ASSERT_GE(formats.size(), 40u) << "the page calls were not found in the sources";
    static const std::regex function(R"(^\s*(?:javascript:\s*)?([A-Za-z_$][\w$]*)\()");
    int checked = 0;
    for (const auto& format : formats) {
        auto places = placesOf(format);
        std::smatch name;
        bool hasText = std::any_of(places.begin(), places.end(), [](const Place& p) { return p.text; });
        if (!hasText || !std::regex_search(format, name, function)) continue;
        for (const auto& [label, value] : hostileValues()) {
            SCOPED_TRACE(format + " with " + label);
            // The page's function keeps what it was called with.
            ASSERT_FALSE(page->runPageScript("window.received = null; window['" + std::string(name[1]) +
                                             "'] = function () { window.received = "
                                             "Array.prototype.slice.call(arguments); };")
                             .error);
            std::vector<page_call::Filled> filled;
            for (const auto& p : places) filled.push_back(p.text ? page_call::fill(value) : page_call::fill(7));
            std::size_t errors = scratch.env().recorder().texts("script-error").size();
            page->stringByEvaluatingJavaScriptFromString(page_call::build(format, filled));
            EXPECT_EQ(scratch.env().recorder().texts("script-error").size(), errors)
                << scratch.env().recorder().texts("script-error").back();
            auto received = nlohmann::json::parse(page->runPageScript("JSON.stringify(window.received)").value,
                                                  nullptr, false);
            ASSERT_TRUE(received.is_array()) << "the page function was not called";
            // Every text place is a whole argument in quotes: each such argument is the value itself.
            long textPlaces = std::count_if(places.begin(), places.end(), [](const Place& p) { return p.text; });
            // (a structured binding is captured by an init-capture: clang 14 takes no other)
            long exact = std::count_if(received.begin(), received.end(),
                                       [&text = value](const nlohmann::json& argument) {
                                           return argument.is_string() && argument.get<std::string>() == text;
                                       });
            EXPECT_EQ(exact, textPlaces) << received.dump();
            ++checked;
        }
    }
    EXPECT_GE(checked, 25 * static_cast<int>(hostileValues().size()));
}

}  // namespace
}  // namespace tovimar::test
