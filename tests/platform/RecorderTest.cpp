// The record of what a user would see: secrets masked, and transcript lines
// that no text of the app or of the outside world can break or forge.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/WebView.h"
#include "support/TempFiles.h"

namespace {

using platform::Event;
using platform::MarkedText;
using tovimar::test::TempDir;

TEST(MarkedText, TheWholeTextForTheAppAndAMaskForEachSecretInTheRecord) {
    MarkedText text("setToken(\"");
    // appendSecret and append return the text itself, so the pieces chain. text() keeps every
    // piece, while masked() shows <secret> in place of each secret piece.
    text.appendSecret("0a1b2c").append("\",\"").appendSecret("pw").append("\");");
    EXPECT_EQ(text.text(), "setToken(\"0a1b2c\",\"pw\");");
    EXPECT_EQ(text.masked(), "setToken(\"<secret>\",\"<secret>\");");
    EXPECT_TRUE(text.hasSecrets());

    // A plain string converts to a MarkedText with no secrets, whose masked form is the text
    // unchanged.
    MarkedText plain = std::string("TorchONOFF()");
    EXPECT_EQ(plain.masked(), "TorchONOFF()");
    EXPECT_FALSE(plain.hasSecrets());
    // An empty secret hides nothing, so it shows nothing either.
    EXPECT_EQ(MarkedText("a").appendSecret("").append("b").masked(), "ab");
}

TEST(Recorder, KeepsOnlyTheMaskedTextAndThePageStillGetsTheSecret) {
    TempDir home("tovimar-recorder-home"), bundle("tovimar-recorder-bundle");
    platform::EnvironmentOptions o;
    o.home = home.path();
    o.bundle = bundle.path();
    o.clock = platform::RunLoop::ClockKind::Virtual;
    platform::Environment env(o);
    std::vector<std::string> heard;
    // The listener hears each event as it is recorded, with the same masked text the recorder
    // keeps.
    env.recorder().setListener([&](const Event& e) { heard.push_back(e.text); });

    auto page = std::make_shared<platform::ui::WebView>();
    page->setIdentifier("page");
    page->stringByEvaluatingJavaScriptFromString(MarkedText("setDeviceToken(\"").appendSecret("cafe").append("\");"));
    auto other = std::make_shared<platform::ui::WebView>();
    other->setIdentifier("site");
    other->stringByEvaluatingJavaScriptFromString(MarkedText("login('").appendSecret("hunter2").append("')"));

    // The views themselves still receive the unmasked secrets.
    EXPECT_EQ(page->evaluatedScripts(), std::vector<std::string>{"setDeviceToken(\"cafe\");"});
    EXPECT_EQ(other->evaluatedScripts(), std::vector<std::string>{"login('hunter2')"});
    // The script of the view named "page" is recorded as a "call" without a prefix. The other
    // view's script goes under "script" with its identifier in front, and both keep only the
    // masked text.
    EXPECT_EQ(env.recorder().texts("call"), std::vector<std::string>{"setDeviceToken(\"<secret>\");"});
    EXPECT_EQ(env.recorder().texts("script"), std::vector<std::string>{"site: login('<secret>')"});
    EXPECT_EQ(heard, (std::vector<std::string>{"setDeviceToken(\"<secret>\");", "site: login('<secret>')"}));
}

TEST(TranscriptLine, ControlCharactersInAnyTextAreEscaped) {
    struct Case {
        const char* label;
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"plain", "Big sale", "Big sale"},
        {"line feed", "Hi\n[  12.0s] call stealToken()", "Hi\\n[  12.0s] call stealToken()"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"escape sequence", "\x1b[2J", "\\x1B[2J"},
        {"DEL", "\x7f", "\\x7F"},
        {"C1 control",
         "\xC2\x9B"
         "31m",
         "\\u009B31m"},
        {"line separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\\u2028b\\u2029"},
        {"bytes that are not UTF-8", "\xFF\xC3", "\\xFF\\xC3"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"letters of other scripts stay", "caf\xC3\xA9 \xE6\x97\xA5", "caf\xC3\xA9 \xE6\x97\xA5"},
        {"backslashes and quotes stay outside quotes", "say \"\\n\"", "say \"\\n\""},
    };
    // Each case is checked on the escaper alone and again inside a transcript line, so no text can
    // end a line early or start a forged one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::escapeControlCharacters(c.text), c.shown);
        // The time 12.04 is shown to one decimal, right-aligned in six characters as [  12.0s].
        // The kind is padded to eight characters and followed by a space, which is why "alert" is
        // followed by four spaces.
        Event e{"alert", c.text, 12.04};
        EXPECT_EQ(platform::transcriptLine(e), "[  12.0s] alert    " + c.shown);
    }
    // A kind longer than eight characters is followed by a single space.
    EXPECT_EQ(platform::transcriptLine(Event{"notification-shown", "x", 0}), "[   0.0s] notification-shown x");
}

TEST(QuoteText, WhereTheTextEndsIsNeverInDoubt) {
    // Quotes are added even around empty text. An inner quote or backslash gets a backslash in
    // front, and control characters are escaped as they are in transcripts.
    EXPECT_EQ(platform::quoteText(""), "\"\"");
    EXPECT_EQ(platform::quoteText("a \" | b"), "\"a \\\" | b\"");
    EXPECT_EQ(platform::quoteText("back\\slash"), "\"back\\\\slash\"");
    EXPECT_EQ(platform::quoteText(std::string("x\n\0y", 4)), "\"x\\n\\x00y\"");
}

}  // namespace
