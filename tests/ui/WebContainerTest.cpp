/*
 * Tests a web container view controller. It reads the app's config file, loads the start page into
 * a web view identified as page, and routes page calls to plugins that are created from registered
 * factories. Answers go back through a script call on the page's bridge. It also decides which
 * navigations load, delivers open-URL notifications to plugins, and restricts orientations. The
 * Container fixture registers two plugin factories and writes config.xml and the start page into
 * the bundle before each test, and clears the factories afterwards. Each test reads its results
 * from static counters on the fake plugins and from events() recorded by UiTest.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/Text.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using platform::Url;
using uitest::UiTest;

namespace {

// Names three features. BrowsePlugin and PushToken have factories registered by the fixture, while
// Ghost's package names a class that nothing registers. Only PushToken carries onload, so only it
// should exist once the view is shown. The navigation cases below are checked against the two
// access origins.
const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<widget id="com.example.app" version="1.0">
  <content src="index.html"/>
  <preference name="DisallowOverscroll" value="true"/>
  <feature name="BrowsePlugin">
    <param name="ios-package" value="BrowsePlugin"/>
  </feature>
  <feature name="PushToken">
    <param name="ios-package" value="PushToken"/>
    <param name="onload" value="true"/>
  </feature>
  <feature name="Ghost">
    <param name="ios-package" value="NoSuchClass"/>
  </feature>
  <access origin="https://*.example.com"/>
  <access origin="http://partner.test"/>
</widget>
)";

// A plugin that answers the page with what it was given.
class BrowsePlugin : public Plugin {
public:
    // These counters are static because the container builds its own instances through the
    // registered factory. SetUp zeroes them, so each test starts counting from none.
    static inline int made = 0;
    static inline int initialised = 0;
    static inline std::vector<std::string> opened;
    BrowsePlugin() {
        ++made;
        // Answers ok on the caller's callback id with the first argument, or "none" if no argument
        // was given. keepCallback stays false, so the bridge call ends with false.
        registerAction("browseFile", [this](const InvokedUrlCommand& c) {
            sendPluginResult(PluginResult::ok(c.argumentAt(0).value_or("none")), c.callbackId);
        });
        // Answers with the argument count as a JSON object and sets keepCallback, which the bridge
        // call passes on as true in its last position.
        registerAction("keep", [this](const InvokedUrlCommand& c) {
            PluginResult r = PluginResult::ok(nlohmann::json{{"n", c.argumentCount()}});
            r.keepCallback = true;
            sendPluginResult(r, c.callbackId);
        });
    }
    // Counted so a test can check that the container initialises a plugin once, when it first
    // makes it, and not on every call.
    void pluginInitialize() override { ++initialised; }
    void handleOpenURL(const Url& url) override { opened.push_back(url.absoluteString()); }
};

// Has no actions. Only its construction count matters: it tells whether the onload parameter made
// the container create it with the view.
class PushToken : public Plugin {
public:
    static inline int made = 0;
    PushToken() { ++made; }
};

// A container whose app trusts its page while `trusted` says so, and notes
// which web view each question was about.
class AppContainer : public WebContainerViewController {
public:
    // Logs each question by the asked web view's identifier. This lets a test check that the
    // question is about the page view and is asked once per call. The vector is mutable because
    // this override is const.
    bool pageMayCallPlugins(const WebView& page) const override {
        asked.push_back(page.identifier());
        return trusted;
    }
    bool trusted = true;
    mutable std::vector<std::string> asked;
};

class Container : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Reset before registering, because these statics outlive each test.
        BrowsePlugin::made = BrowsePlugin::initialised = PushToken::made = 0;
        BrowsePlugin::opened.clear();
        // Factories are keyed by class name, and the config's ios-package values are looked up
        // against these keys.
        WebContainerViewController::registerPluginClass("BrowsePlugin",
                                                        [] { return std::make_shared<BrowsePlugin>(); });
        WebContainerViewController::registerPluginClass("PushToken", [] { return std::make_shared<PushToken>(); });
        writeBundleFile("config.xml", kConfig);
        writeBundleFile("www/index.html", "<html><head><title>Start</title></head></html>");
    }
    void TearDown() override {
        // Registers nullptr under both names so that factories set here do not carry into later
        // tests.
        WebContainerViewController::registerPluginClass("BrowsePlugin", nullptr);
        WebContainerViewController::registerPluginClass("PushToken", nullptr);
        UiTest::TearDown();
    }
    // Makes a fresh AppContainer the root of a new key window, then drains the loop. After that
    // the view exists and the start page's load has finished before the test inspects anything.
    std::shared_ptr<AppContainer> show() {
        auto vc = std::make_shared<AppContainer>();
        window = std::make_shared<Window>(Screen::mainBounds());
        window->setRootViewController(vc);
        window->makeKeyAndVisible();
        loop().runUntilIdle();
        return vc;
    }
    std::shared_ptr<Window> window;
};

// Keys of preferences and pluginsMap are lower-cased, while values keep their case. startupPlugins
// keeps only the features marked onload, in the class name's case. A truncated file and a file
// that does not exist both yield empty maps instead of an error.
TEST_F(Container, ReadsItsConfiguration) {
    auto config = ContainerConfig::load(bundle_ / "config.xml");
    EXPECT_EQ(config.preferences.at("disallowoverscroll"), "true");
    EXPECT_EQ(config.pluginsMap.at("browseplugin"), "BrowsePlugin");
    EXPECT_EQ(config.pluginsMap.at("pushtoken"), "PushToken");
    EXPECT_EQ(config.startupPlugins, std::vector<std::string>{"PushToken"});
    EXPECT_EQ(config.accessOrigins, (std::vector<std::string>{"https://*.example.com", "http://partner.test"}));
    EXPECT_EQ(config.startPage, "index.html");

    writeBundleFile("broken.xml", "<widget><feature name=\"x\">");
    auto broken = ContainerConfig::load(bundle_ / "broken.xml");
    EXPECT_TRUE(broken.pluginsMap.empty());
    EXPECT_TRUE(ContainerConfig::load(bundle_ / "absent.xml").preferences.empty());
}

// The start page resolves to a file URL under the bundle's www folder. The only load event is the
// page view's, and after showing, only the onload plugin has been made.
TEST_F(Container, LoadsItsStartPageInAPageWebViewThatFillsTheView) {
    auto vc = show();
    ASSERT_TRUE(vc->webView());
    EXPECT_EQ(vc->webView()->identifier(), "page");
    EXPECT_EQ(vc->webView()->frame(), vc->view()->bounds());
    std::string url = Url::fileUrl((bundle_ / "www" / "index.html").string()).absoluteString();
    EXPECT_EQ(vc->startPageUrl(), url);
    EXPECT_EQ(vc->webView()->currentUrl(), url);
    EXPECT_EQ(events("load"), std::vector<std::string>{"page: " + url});
    EXPECT_EQ(vc->webView()->stringByEvaluatingJavaScriptFromString("document.title"), "Start");
    EXPECT_EQ(PushToken::made, 1);  // the onload plugin is made with the view
    EXPECT_EQ(BrowsePlugin::made, 0);
}

// With no window, calling view() is enough to make the view load. The missing page is replaced by
// generated HTML that names the path under www, and this replacement is not recorded as a load
// failure.
TEST_F(Container, MissingStartPageShowsAnErrorPageNamingIt) {
    auto vc = std::make_shared<WebContainerViewController>();
    vc->startPage = "index4.html";
    vc->view();
    loop().runUntilIdle();
    const std::string& html = vc->webView()->content();
    EXPECT_NE(html.find("www/index4.html"), std::string::npos);
    EXPECT_EQ(vc->webView()->stringByEvaluatingJavaScriptFromString("document.title"), "Start page not found");
    EXPECT_TRUE(events("load-failed").empty());
}

// Plugin names match without regard to case, so three spellings reach one cached instance that was
// made and initialised once. Each answer becomes a bridge call with four arguments: the callback
// id, status 1 for ok, the message as JSON, and the keep flag.
TEST_F(Container, PageExecRunsThePluginActionAndAnswersThroughTheBridge) {
    auto vc = show();
    EXPECT_TRUE(vc->pageExec("browseplugin", "browseFile", {"photo.png"}, "BrowsePlugin1"));
    EXPECT_TRUE(vc->pageExec("BrowsePlugin", "keep", {1, 2}, "BrowsePlugin2"));
    EXPECT_EQ(BrowsePlugin::made, 1);  // one cached instance
    EXPECT_EQ(BrowsePlugin::initialised, 1);
    EXPECT_EQ(vc->getCommandInstance("BROWSEPLUGIN").get(), vc->getCommandInstance("BrowsePlugin").get());
    EXPECT_EQ(events("call"), (std::vector<std::string>{
                                  "tovimarBridge.callback('BrowsePlugin1',1,\"photo.png\",false);",
                                  "tovimarBridge.callback('BrowsePlugin2',1,{\"n\":2},true);",
                              }));
}

// The callback id goes inside single quotes with its quotes and newline escaped. The message is
// JSON-encoded, and U+2028 is written as an escape so it cannot end the script line.
TEST_F(Container, CallbackIdAndMessageCannotBreakOutOfTheScript) {
    auto vc = show();
    vc->pageExec("BrowsePlugin", "browseFile", {"');alert(1);//\u2028</script>"}, "id');evil('\n");
    auto calls = events("call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "tovimarBridge.callback('id\\');evil(\\'\\n',1,\"');alert(1);//\\u2028</script>\",false);");
}

// Each failure has its own status. Status 2 means the class was not found, whether the name is
// unknown or listed without a registered factory. Status 7 is an unknown action, and 8 means the
// arguments are not a list. An empty callback id gets no bridge call at all.
TEST_F(Container, UnknownPluginsAndActionsAnswerWithAnError) {
    auto vc = show();
    EXPECT_FALSE(vc->pageExec("Nobody", "x", nullptr, "cb1"));
    EXPECT_FALSE(vc->pageExec("Ghost", "x", nullptr, "cb2"));  // listed, class not registered
    EXPECT_FALSE(vc->pageExec("BrowsePlugin", "nope", nullptr, "cb3"));
    EXPECT_FALSE(vc->pageExec("BrowsePlugin", "browseFile", {{"not", "a list"}}, "cb4"));
    EXPECT_FALSE(vc->pageExec("Nobody", "x", nullptr, ""));  // nobody waits: no answer
    EXPECT_EQ(events("call"), (std::vector<std::string>{
                                  "tovimarBridge.callback('cb1',2,\"Class not found\",false);",
                                  "tovimarBridge.callback('cb2',2,\"Class not found\",false);",
                                  "tovimarBridge.callback('cb3',7,\"Invalid action\",false);",
                                  "tovimarBridge.callback('cb4',8,\"Arguments must be a list\",false);",
                              }));
}

// A refused call is answered exactly like an unknown class, so the page cannot tell a refused
// plugin from a missing one, and no plugin is constructed. The rule is asked once per call, about
// the view identified as page, whether or not the class exists.
TEST_F(Container, ACallTheAppRefusesIsAnsweredAsAnUnknownPluginAndMakesNone) {
    auto vc = show();
    vc->trusted = false;
    EXPECT_FALSE(vc->pageExec("BrowsePlugin", "browseFile", {"photo.png"}, "cb1"));
    EXPECT_FALSE(vc->pageExec("Nobody", "x", nullptr, "cb2"));
    EXPECT_EQ(vc->asked, (std::vector<std::string>{"page", "page"}));
    EXPECT_EQ(BrowsePlugin::made, 0);
    EXPECT_EQ(events("call"), (std::vector<std::string>{
                                  "tovimarBridge.callback('cb1',2,\"Class not found\",false);",
                                  "tovimarBridge.callback('cb2',2,\"Class not found\",false);",
                              }));
    // Trust is read again on each call, so once it is restored, the plugin is made on the next
    // call.
    vc->trusted = true;
    EXPECT_TRUE(vc->pageExec("BrowsePlugin", "browseFile", {"photo.png"}, "cb3"));
    EXPECT_EQ(BrowsePlugin::made, 1);
}

// The base controller's rule refuses its page. The call therefore gets the class-not-found answer
// and no plugin is made.
TEST_F(Container, AContainerWithoutAnAppsRuleRunsNoPluginForItsPage) {
    auto vc = std::make_shared<WebContainerViewController>();
    vc->view();
    loop().runUntilIdle();
    EXPECT_FALSE(vc->pageExec("BrowsePlugin", "browseFile", {"photo.png"}, "cb1"));
    EXPECT_EQ(BrowsePlugin::made, 0);
    EXPECT_EQ(events("call"), std::vector<std::string>{"tovimarBridge.callback('cb1',2,\"Class not found\",false);"});
}

// A plugin fetched through getCommandInstance hears the open-URL notification while its container
// lives. Once the container is released, a later post reaches no plugin.
TEST_F(Container, OpenUrlNotificationReachesEveryPlugin) {
    auto vc = std::make_shared<WebContainerViewController>();
    vc->view();
    vc->getCommandInstance("BrowsePlugin");
    platform::NotificationCenter::defaultCenter().post(kPluginHandleOpenURLNotification,
                                                       *Url::parse("myapp://open?x=1"));
    EXPECT_EQ(BrowsePlugin::opened, std::vector<std::string>{"myapp://open?x=1"});
    vc.reset();
    platform::NotificationCenter::defaultCenter().post(kPluginHandleOpenURLNotification, *Url::parse("myapp://2"));
    EXPECT_EQ(BrowsePlugin::opened.size(), 1u);  // the container is gone: nobody hears it
}

// Each case asks whether a link-click load may proceed and checks whether the URL was handed to
// the application instead. Files load only under the bundle's www folder or the home folder, and
// the path's .. steps are resolved before the check. A web URL loads only if it matches an access
// origin with the same scheme; *.example.com also admits example.com but not a host that merely
// starts with it. Refused web and tel URLs are opened by the system, the unknown scheme is neither
// loaded nor opened, and an empty URL loads.
TEST_F(Container, NavigationDecisions) {
    auto vc = show();
    WebView& page = *vc->webView();
    struct Case {
        std::string url;
        bool loads;
        std::string opened;  // handed to the system instead
    };
    std::vector<Case> cases = {
        {Url::fileUrl((bundle_ / "www" / "page2.html").string()).absoluteString(), true, ""},
        {Url::fileUrl((home_ / "Documents" / "book.html").string()).absoluteString(), true, ""},
        {"file:///etc/passwd", false, ""},
        {Url::fileUrl((bundle_ / "www" / ".." / ".." / "x.html").string()).absoluteString(), false, ""},
        {"about:blank", true, ""},
        {"https://shop.example.com/a", true, ""},
        {"https://example.com/", true, ""},
        {"http://shop.example.com/a", false, "http://shop.example.com/a"},  // scheme differs
        {"http://partner.test/x", true, ""},
        {"http://evil.test/x", false, "http://evil.test/x"},
        {"https://example.com.evil.test/", false, "https://example.com.evil.test/"},
        {"tel:12345", false, "tel:12345"},
        {"skype:someone?call", false, ""},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Counting opened URLs before each case lets a case that opens nothing be checked as no
        // growth.
        std::size_t before = Application::shared().openedURLs().size();
        EXPECT_EQ(vc->shouldStartLoadWithRequest(page, URLRequest::withString(c.url), NavigationType::LinkClicked),
                  c.loads);
        auto& opened = Application::shared().openedURLs();
        if (c.opened.empty())
            EXPECT_EQ(opened.size(), before);
        else
            EXPECT_EQ(opened.back(), c.opened);
    }
}

// dumpScreen indents each level of the window's view tree by two spaces. A hidden view is listed
// with its hidden flag but without its subviews. Each alert then follows on its own line, with its
// title, message and buttons.
TEST_F(Container, ScreenDumpShowsTheWindowThenAlerts) {
    auto vc = show();
    auto title = std::make_shared<Label>(Rect(0, 0, 375, 44));
    title->text = "Welcome";
    vc->view()->addSubview(title);
    auto hiddenBar = std::make_shared<View>(Rect(0, 47, 375, 40));
    hiddenBar->setHidden(true);
    hiddenBar->addSubview(std::make_shared<Button>());
    vc->view()->addSubview(hiddenBar);
    AlertView::make("Alert", "Sign in to mail", {}, "OK")->show();

    std::string url = Url::fileUrl((bundle_ / "www" / "index.html").string()).absoluteString();
    EXPECT_EQ(dumpScreen(),
              "Window (0, 0, 375, 667)\n"
              "  View (0, 0, 375, 667) bg=#ffffff\n"
              "    WebView (0, 0, 375, 667) url=" +
                  url +
                  " id=page\n"
                  "    Label (0, 0, 375, 44) \"Welcome\" color=#000000 font=System 17 align=natural lines=1\n"
                  "    View (0, 47, 375, 40) hidden\n"
                  R"(Alert: "Alert" | "Sign in to mail" | ["OK"])"
                  "\n");
    // The full dump shows what hidden views hold too.
    std::string all = dumpView(*window, false);
    EXPECT_NE(all.find("    View (0, 47, 375, 40) hidden\n      Button (0, 0, 0, 0)\n"), std::string::npos);
}

}  // namespace

namespace {

// A container that agrees to some orientations only, and counts the questions.
class PickyContainer : public WebContainerViewController {
public:
    explicit PickyContainer(unsigned allowed) : allowed_(allowed) {}
    // orientationMask turns an orientation into its bit. A nonzero AND with allowed_ means the
    // orientation was one of those given to the constructor.
    bool shouldAutorotateToInterfaceOrientation(platform::Orientation o) const override {
        asked.push_back(platform::orientationName(o));
        return (allowed_ & orientationMask(o)) != 0;
    }
    mutable std::vector<std::string> asked;

private:
    unsigned allowed_;
};

}  // namespace

// The base class allows all four orientations. A subclass's mask is built by asking its
// per-orientation rule once for each of the four, in a fixed order, and OR-ing together the bits
// it accepts.
TEST_F(Container, SupportedOrientationsAskEachOfTheFourOnce) {
    WebContainerViewController plain;
    EXPECT_EQ(plain.supportedInterfaceOrientations(), orientation_mask::All);
    PickyContainer picky(orientation_mask::Portrait | orientation_mask::LandscapeRight);
    EXPECT_EQ(picky.supportedInterfaceOrientations(), orientation_mask::Portrait | orientation_mask::LandscapeRight);
    EXPECT_EQ(picky.asked,
              (std::vector<std::string>{"portrait", "portrait-upside-down", "landscape-left", "landscape-right"}));
}

// Turning the device to LandscapeRight, which the root refuses, leaves the status bar and the view
// in portrait at 375 by 667. Turning it to the allowed LandscapeLeft swaps the frame to 667 by
// 375. Eight questions are two turns of four orientations each.
TEST_F(Container, TheInterfaceTurnsOnlyToOrientationsTheRootScreenSupports) {
    auto vc = std::make_shared<PickyContainer>(orientation_mask::Portrait | orientation_mask::LandscapeLeft);
    window = std::make_shared<Window>(Screen::mainBounds());
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    loop().runUntilIdle();
    auto& device = env().device();

    device.setOrientation(platform::Orientation::LandscapeRight);
    EXPECT_EQ(device.statusBarOrientation(), platform::Orientation::Portrait);
    EXPECT_EQ(Screen::mainBounds(), Rect(0, 0, 375, 667));
    EXPECT_EQ(vc->view()->frame(), Rect(0, 0, 375, 667));

    device.setOrientation(platform::Orientation::LandscapeLeft);
    EXPECT_EQ(device.statusBarOrientation(), platform::Orientation::LandscapeLeft);
    EXPECT_EQ(vc->view()->frame(), Rect(0, 0, 667, 375));
    // Every turn of the device asked the screen again.
    EXPECT_EQ(vc->asked.size(), 8u);
}
