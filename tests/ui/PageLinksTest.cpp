// A tap on a page's element in the recording engine, which shows pages
// without running them: the link the element is, found by a simple CSS
// selector in the page's HTML and read against the page's address.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/PageLinks.h"
#include "platform/ui/WebView.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

// The page mixes real links with decoys: an anchor inside a script string, one inside an HTML
// comment, a selector inside a style block, an upper-case tag, single-quoted and unquoted
// attribute values, an entity in an href, a button with no href and an anchor with a name but no
// href. The cases below use them to check that only real a elements with an href count.
constexpr const char* kPage = R"html(<html><head><title>a</title>
<script>var html = '<a id="inscript" href="no:">';</script>
<style>a#styled { color: red }</style></head><body>
<!-- <a id="commented" href="no:"> -->
<a id="torch" class="big button" href="torch:on">Torch</a>
<a href='listing:1&amp;2' data-kind=listing>Listing</a>
<A ID="upper" HREF="UPPER:">Upper</A>
<button id="plain" onclick="go()">Not a link</button>
<a id="next" href="../pages/next.html?x=1#top">Next</a>
<a name="anchor">No address</a>
</body></html>)html";

// Each case gives a selector and the href that findLinkTarget should return, or nullopt. A match
// returns the href with its entities decoded, so &amp; comes back as &.
TEST(PageLinks, FindsTheLinkTheSelectorNames) {
    struct Case {
        const char* selector;
        std::optional<std::string> href;
    };
    // "#upper" and "a[id=upper]" match the upper-case tag, so tag and attribute names compare
    // regardless of case, while the value UPPER: keeps its case. "a" alone returns torch:on, the
    // first anchor in document order.
    for (const Case& c : {
             Case{"#torch", "torch:on"},
             Case{"a#torch.big.button", "torch:on"},
             Case{".button", "torch:on"},
             Case{"a[data-kind=listing]", "listing:1&2"},
             Case{"a[data-kind='listing']", "listing:1&2"},
             Case{"[href=\"torch:on\"]", "torch:on"},
             Case{"#upper", "UPPER:"},
             Case{"a[id=upper]", "UPPER:"},
             Case{"#next", "../pages/next.html?x=1#top"},
             Case{"a", "torch:on"},  // the first link
             // Not links, not there, or not a selector of the one-compound kind.
             Case{"#plain", std::nullopt},
             Case{"a[name=anchor]", std::nullopt},
             Case{"#inscript", std::nullopt},
             Case{"#commented", std::nullopt},
             Case{"#styled", std::nullopt},
             Case{"#missing", std::nullopt},
             Case{"body a", std::nullopt},
             Case{"a:first-child", std::nullopt},
             Case{"a[href", std::nullopt},
             Case{"", std::nullopt},
         }) {
        // nullopt covers four cases: elements without an href, text inside a script, a style block
        // or a comment, selectors with combinators or pseudo-classes, and malformed or empty
        // selectors.
        EXPECT_EQ(findLinkTarget(kPage, c.selector), c.href) << c.selector;
    }
    // An attribute value cut off by the end of the input still gives the text read so far.
    EXPECT_EQ(findLinkTarget("<a id=x href=\"cut", "#x"), "cut");
}

// Relative paths join the base's directory and lose their . and .. segments, and a .. past the
// root stays at the root. An href with its own scheme comes back unchanged. A base with no path
// gets a leading slash. A base of about:blank or an empty base returns the href as given.
TEST(PageLinks, ReadsALinkAgainstThePagesAddress) {
    struct Case {
        const char* base;
        const char* href;
        const char* resolved;
    };
    for (const Case& c : {
             Case{"file:///app/www/index.html", "torch:on", "torch:on"},
             Case{"file:///app/www/index.html", "help.html", "file:///app/www/help.html"},
             Case{"file:///app/www/sub/index.html", "../pages/next.html?x=1#top", "file:///app/www/pages/next.html?x=1#top"},
             Case{"file:///app/www/index.html", "./a/./b.html", "file:///app/www/a/b.html"},
             Case{"http://shop.example/a/b?q=1#f", "/root.html", "http://shop.example/root.html"},
             Case{"http://shop.example/a/b?q=1#f", "?other", "http://shop.example/a/b?other"},
             Case{"http://shop.example/a/b?q=1#f", "#frag", "http://shop.example/a/b?q=1#frag"},
             Case{"https://shop.example/a/b", "//cdn.example/x.js", "https://cdn.example/x.js"},
             Case{"http://shop.example", "page.html", "http://shop.example/page.html"},
             Case{"http://shop.example/a/", "../../../up.html", "http://shop.example/up.html"},
             Case{"about:blank", "page.html", "page.html"},
             Case{"", "page.html", "page.html"},
         }) {
        EXPECT_EQ(resolveLink(c.base, c.href), c.resolved) << c.base << " + " << c.href;
    }
}

// Records every decision it is asked for as the navigation type's name followed by the URL.
struct AskingDelegate : WebViewDelegate {
    std::vector<std::string> asked;
    bool shouldStartLoadWithRequest(WebView&, const URLRequest& r, NavigationType t) override {
        asked.push_back(std::string(navigationTypeName(t)) + " " + r.urlString);
        // rfind from position 0 only matches at the start, so only URLs that begin with file: are
        // allowed.
        return r.urlString.rfind("file:", 0) == 0;
    }
};

class RecordingClick : public UiTest {};

TEST_F(RecordingClick, FollowsTheLinkAsATapAndTellsTheDecision) {
    writeBundleFile("www/index.html", kPage);
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    auto delegate = std::make_shared<AskingDelegate>();
    web->setDelegate(delegate);
    // The page address comes from the bundle path, so a relative link resolves to a file inside
    // the bundle.
    std::string page = platform::Url::fileUrl((bundle_ / "www/index.html").string()).absoluteString();
    web->loadRequest(URLRequest::withString(page));
    // Lets the load finish before any click.
    loop().runUntilIdle();

    EXPECT_TRUE(web->clickElement("#torch"));
    ASSERT_EQ(web->pageNavigations().size(), 1u);
    EXPECT_EQ(web->pageNavigations()[0].url, "torch:on");
    EXPECT_EQ(web->pageNavigations()[0].type, NavigationType::LinkClicked);
    // torch:on is not a file: URL, so the delegate refused it, and the refusal is recorded.
    EXPECT_FALSE(web->pageNavigations()[0].allowed);
    EXPECT_EQ(delegate->asked.back(), "LinkClicked torch:on");

    EXPECT_TRUE(web->clickElement("#next"));
    // The .. in ../pages/next.html leaves www, so next.html resolves under the bundle root. Its
    // query and fragment are kept.
    EXPECT_EQ(delegate->asked.back(),
              "LinkClicked " + platform::Url::fileUrl((bundle_ / "pages/next.html").string()).absoluteString() +
                  "?x=1#top");
    EXPECT_TRUE(web->pageNavigations().back().allowed);

    // An element that is no link is not followed: nothing is asked.
    std::size_t asked = delegate->asked.size();
    // A button has no href, so findLinkTarget finds nothing, clickElement returns false and the
    // delegate is not asked.
    EXPECT_FALSE(web->clickElement("#plain"));
    EXPECT_EQ(delegate->asked.size(), asked);
    // The recording engine's answers come from the responder alone.
    EXPECT_EQ(web->runPageScript("document.title").value, "a");
    EXPECT_FALSE(web->runPageScript("missing()").error);
}

}  // namespace
