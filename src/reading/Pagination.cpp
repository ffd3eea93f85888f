/*
 * Builds the page scripts that lay an EPUB item out in view-sized columns, and the helpers that
 * read back the page count, scroll to a page and curl a turn. paginationScripts must be evaluated
 * first and in order: its first three scripts create the style element, keep its sheet in
 * `mySheet` and define `addCSSRule`, which every later rule, including those from
 * nightModeScripts, calls. After layout, the scroll width's answer goes through
 * pageCountFromScrollWidth, and pageScrollScripts defines `pageScroll` before calling it.
 */
#include "reading/Pagination.h"

#include <cmath>
#include <string>

#include "common/IntegerValue.h"
#include "common/PageCall.h"

namespace tovimar::reading {

namespace {

// The selectors of the night rules, in the order they are added.
constexpr const char* kNightSelectors[] = {"body", "p", "h2", "span", "h1", "h3", "h4", "h5", "h6", "div"};

}  // namespace

std::vector<platform::MarkedText> paginationScripts(double width, double height, std::int64_t fontSize, bool night) {
    // For a 320 x 480 view the html element gets height 485px and column width 320px, images at
    // most 280 x 440px, and svg height 450px.
    std::vector<platform::MarkedText> scripts = {
        "var style = document.createElement('style');style.type = 'text/css';"
        "document.getElementsByTagName('head')[0].appendChild(style);",
        "var mySheet = style.sheet;",
        "function addCSSRule(selector, newRule) {if (mySheet.addRule) {mySheet.addRule(selector, newRule);} else "
        "{ruleIndex = mySheet.cssRules.length;mySheet.insertRule(selector + '{' + newRule + ';}', ruleIndex);}}",
        pageCall("addCSSRule('html','padding:0px; height: %fpx; -webkit-column-gap: 0px; -webkit-column-width: %fpx;')",
                 height + 5, width),
        "addCSSRule('p', 'text-align: justify;')",
        pageCall("addCSSRule('body', '-webkit-text-size-adjust: %d%%;')", fontSize),
        pageCall("addCSSRule('img', 'max-width: %fpx; max-height:%fpx;')", width - 40, height - 40),
        pageCall("addCSSRule('svg',  'height:%fpx;')", height - 30),
    };
    // The night rules are appended after the base rules and are the same ten that
    // nightModeScripts(true) returns.
    if (night)
        for (auto& rule : nightModeScripts(true)) scripts.push_back(std::move(rule));
    return scripts;
}

std::vector<platform::MarkedText> nightModeScripts(bool on) {
    std::vector<platform::MarkedText> scripts;
    // Each selector is copied into a std::string so that the concatenation below works. Only body
    // also sets a background; the other selectors set colour alone.
    for (std::string selector : kNightSelectors) {
        std::string rule;
        if (selector == "body")
            rule = on ? "color: white !important; background-color: black;" : "color: black; background-color: white;";
        else
            rule = on ? "color: white !important;" : "color: black !important;";
        scripts.emplace_back("addCSSRule('" + selector + "', '" + rule + "')");
    }
    return scripts;
}

std::int64_t pageCountFromScrollWidth(std::string_view answer, double boundsWidth) {
    // The negated test also catches a NaN width, so the division below never runs on zero, a
    // negative or NaN.
    if (!(boundsWidth > 0)) return 0;
    float width = static_cast<float>(integerValue(answer));
    float pages = width / static_cast<float>(boundsWidth);
    // An answer of 0, or an infinite quotient, gives 0 pages. Example: an answer of 1000 over 320
    // gives 3.125, truncated to 3.
    if (!std::isfinite(pages) || pages <= 0) return 0;
    return static_cast<std::int64_t>(pages);
}

std::vector<platform::MarkedText> pageScrollScripts(std::int64_t page, double boundsWidth) {
    // Page 2 at width 320 scrolls to x offset 640.
    float offset = static_cast<float>(static_cast<double>(page) * boundsWidth);
    return {" function pageScroll(xOffset){ window.scroll(xOffset,0); } ", pageCall("pageScroll(%f)", offset)};
}

platform::ui::Transition pageCurl(bool forward) {
    platform::ui::Transition t;
    t.type = "pageCurl";
    t.subtype = forward ? "fromRight" : "fromLeft";
    t.duration = 0.5;
    t.startProgress = 0;
    t.endProgress = 1;
    // Kept after completion with an extended fill, so the curl's last frame stays on the layer
    // until the next turn replaces it under the same key.
    t.removedOnCompletion = false;
    t.fillMode = "extended";
    return t;
}

}  // namespace tovimar::reading
