// The screens of the app menu: the in-app web page that `zopim` opens, the
// page search opened from the update screen's search field, and the change-
// password screen opened from its account menu.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "menu/ProfileChangePwdController.h"
#include "menu/SearchTableViewController.h"
#include "menu/UpdateRefeshViewController.h"
#include "menu/Websites.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Alert.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/WebView.h"
#include "router/RouterState.h"
#include "support/AppWaits.h"
#include "support/MenuTestSupport.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;

// Returns the top screen as Screen, or nullptr when the top screen is of another type.
template <class Screen>
Screen* top(TestApp& t) {
    return dynamic_cast<Screen*>(t.topScreen());
}

// ---- the in-app web page ----

TEST(InAppWebPage, TitlesAreDecodedOnceThenTheirBlanksRestored) {
    // Escapes are decoded once, so %2520 becomes %20, which is then shown as a blank: both titles
    // read "My App".
    EXPECT_EQ(Websites::displayTitle("My%20App"), "My App");
    EXPECT_EQ(Websites::displayTitle("My%2520App"), "My App");
    EXPECT_EQ(Websites::displayTitle("100%"), "100%");  // kept as sent
}

TEST(InAppWebPage, ZopimOpensTheWebPageAndBackClosesIt) {
    TestApp t;
    // The text after zopim: is split at "&&": the web address before it is loaded as written, and
    // the title after it is shown decoded. The route is expected to return false even though the
    // screen opens.
    EXPECT_FALSE(t.navigate("zopim:http://chat.test/room?a=1%202&&My%2520Chat"));
    auto* screen = top<Websites>(t);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->nibName(), "Websites");
    EXPECT_EQ(screen->launch().webURL, "http://chat.test/room?a=1%202");
    EXPECT_EQ(screen->appNameLabel()->text, "My Chat");
    EXPECT_EQ(screen->aWebView()->currentUrl(), "http://chat.test/room?a=1%202");
    // The finished load lays the page out under the bar (375 x 667).
    EXPECT_EQ(screen->aWebView()->frame(), Rect(0, 44, 375, 627));
    EXPECT_FALSE(screen->canPerformAction("copy:"));
    // Inside the page, files and script addresses are refused.
    EXPECT_FALSE(screen->aWebView()->navigate("file:///etc/passwd"));
    EXPECT_FALSE(screen->aWebView()->navigate("javascript:alert(1)"));
    EXPECT_TRUE(screen->aWebView()->navigate("https://chat.test/next"));

    // Back returns to the main screen, but the router keeps this Websites screen, and its web view
    // is expected to be left with an empty URL.
    ASSERT_TRUE(screen->backButton()->tap());
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    EXPECT_EQ(t.mainScreen().routerState().kept<Websites>().get(), screen) << "the router keeps the last page";
    EXPECT_EQ(screen->aWebView()->currentUrl(), "") << "its blank page has loaded";
}

// A page refused because a sheet is over the main screen leaves the page the
// router kept before, and opens once the sheet has gone.
TEST(InAppWebPage, APageRefusedUnderASheetLeavesTheKeptPage) {
    TestApp t;
    EXPECT_FALSE(t.navigate("zopim:https://chat.test/first&&First"));
    auto* first = top<Websites>(t);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->backButton()->tap());
    t.runUntilIdle();
    ASSERT_EQ(t.topScreen(), &t.mainScreen());

    // dirtell:111 is expected to put one action sheet over the main screen. While it is there, a
    // zopim route must neither open a page nor replace the kept one.
    EXPECT_FALSE(t.navigate("dirtell:111"));
    ASSERT_EQ(t.application().visibleActionSheets().size(), 1u);
    EXPECT_FALSE(t.navigate("zopim:https://chat.test/second&&Second"));
    EXPECT_EQ(t.topScreen()->className(), "ActionSheet") << "the sheet stays in front";
    EXPECT_EQ(t.mainScreen().routerState().kept<Websites>().get(), first) << "the page kept before stays kept";

    // Once the sheet is cancelled, the same route opens a new Websites screen, and it becomes the
    // kept one.
    t.application().visibleActionSheets().at(0)->tapButton("Cancel");
    t.runUntilIdle();
    EXPECT_FALSE(t.navigate("zopim:https://chat.test/second&&Second"));
    auto* second = top<Websites>(t);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->launch().webURL, "https://chat.test/second");
    EXPECT_EQ(t.mainScreen().routerState().kept<Websites>().get(), second);
}

TEST(InAppWebPage, OnlyWebAddressesAreLoaded) {
    // An empty address, a file: address and a javascript: address. Each gets a fresh TestApp, so
    // no case sees the page another case kept.
    for (const char* url : {"zopim:&&Title", "zopim:file:///etc/hosts&&Title", "zopim:javascript:x()&&Title"}) {
        SCOPED_TRACE(url);
        TestApp t;
        EXPECT_FALSE(t.navigate(url));
        auto* screen = top<Websites>(t);
        ASSERT_NE(screen, nullptr);
        // The blank page.
        EXPECT_EQ(screen->aWebView()->currentUrl(), "about:blank");
        EXPECT_EQ(screen->aWebView()->content(), "");
    }
}

TEST(InAppWebPage, BarTypeImageHidesTheTitleAndShowsThePicture) {
    // A local server serves a 10 x 4 picture; its address is the portrait header image. The image
    // loader's timeout setting is 5, so a picture that never comes ends the wait.
    LoopbackServer pictures;
    const std::string header = servePicture(pictures, "/header.png", 10, 4);
    TestAppOptions o;
    o.sampleBundle = false;
    o.defaults = {{"barType", "image"}, {"iphonecustomportraitheaderimage", header}, {"barBackgroundColor", "none"}};
    o.settings[platform::ui::ImageLoader::kTimeoutKey] = "5";
    TestApp t(o);
    EXPECT_FALSE(t.navigate("zopim:https://chat.test/&&App"));
    auto* screen = top<Websites>(t);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->appNameLabel()->hidden());
    ASSERT_TRUE(screen->titleImage());
    EXPECT_EQ(screen->titleImage()->frame(), Rect(0, 0, 375, 44));
    // A barBackgroundColor of "none" is expected to leave the bar clear.
    EXPECT_EQ(screen->titelbar()->backgroundColor(), Color::clear());
    // The picture fills in when it comes.
    EXPECT_TRUE(waitFor(t, [&] { return screen->titleImage()->image().has_value(); }));
}

TEST(InAppWebPage, RightToLeftMirrorsTheLayoutOnce) {
    TestAppOptions o;
    o.sampleBundle = false;
    // The "sa" language is expected to lay the screen out right to left.
    o.defaults = {{"lang", "sa"}};
    TestApp t(o);
    EXPECT_FALSE(t.navigate("zopim:https://chat.test/&&App"));
    auto* screen = top<Websites>(t);
    ASSERT_NE(screen, nullptr);
    // The back button mirrored in its bar (375 - 0 - 40), then moved to y 100.
    EXPECT_EQ(screen->backButton()->frame(), Rect(335, 100, 40, 44));
    // A second viewDidAppear must not mirror again. A second flip would give 375 - 335 - 40 = 0
    // and move the button back to the left edge.
    screen->viewDidAppear(false);
    EXPECT_EQ(screen->backButton()->frame(), Rect(335, 100, 40, 44));
}

// ---- the page search ----

const char* kConfiguration = R"(<app><pageNewid>Home,News,Team</pageNewid><pageid>about,blog,about</pageid>
    <aboutUs><title>Our story</title></aboutUs><aboutUs><title>Members</title></aboutUs>
    <Blog><post>Weekly notes</post></Blog></app>)";

// The search screen is reached in steps. An empty screen goes over the main screen, then the
// update screen over it, then a character is typed in the update header's search field. That
// typing is expected to present the search screen; search stays null if something else is
// presented.
class PageSearchScreen : public ::testing::Test {
protected:
    // t is built from options(), which uses store. Members are constructed in declaration order
    // and store is declared before t, so the server exists by then.
    PageSearchScreen() : t(options()) {
        inbox = presentOverMain(t, std::make_shared<ViewController>());
        auto launch = updateLaunch(t);
        launch.appName = "Sample";
        launch.m_pLoginAvailable = "true";
        update = std::make_shared<UpdateRefeshViewController>(std::move(launch));
        inbox->presentViewController(update, false);
        t.runUntilIdle();
        update->header()._searchTF->type("x");
        t.runUntilIdle();
        search = std::dynamic_pointer_cast<SearchTableViewController>(update->presentedViewController());
    }
    // The configuration names three pages, Home, News and Team, with ids about, blog and about.
    // "Weekly notes" is only in Blog, and "Members" only in the second aboutUs entry.
    TestAppOptions options() {
        TestAppOptions o = menuApp(store);
        o.homeFiles["Documents/Tovimar.xml"] = kConfiguration;
        return o;
    }
    // Typing alone does not search; pressing search does. The run loop is then drained so that
    // results and alerts are in place before the checks.
    void query(const std::string& text) {
        search->searchBarView()->type(text);
        search->searchBarView()->pressSearch();
        t.runUntilIdle();
    }
    LoopbackServer store;
    TestApp t;
    std::shared_ptr<ViewController> inbox;
    std::shared_ptr<UpdateRefeshViewController> update;
    std::shared_ptr<SearchTableViewController> search;
};

TEST_F(PageSearchScreen, OpensOverTheUpdateScreenWithTheFocusAndAnEmptyList) {
    ASSERT_TRUE(search);
    EXPECT_EQ(search->launch().m_pLoginAvailable, "true");
    EXPECT_TRUE(search->searchBarView()->isFirstResponder());
    EXPECT_EQ(search->searchTableView()->numberOfRowsInSection(0), 0);
    // pageIDArr holds the element names the ids map to, not the ids: about gives aboutUs and blog
    // gives Blog.
    EXPECT_EQ(search->pageIDArr(), (std::vector<std::string>{"aboutUs", "Blog", "aboutUs"}));
    EXPECT_EQ(search->searchBarView()->frame(), Rect(0, 44, 375, 44));
    // Typing alone searches nothing.
    search->searchBarView()->type("weekly");
    EXPECT_TRUE(search->results().searchPageName.empty());
    EXPECT_TRUE(search->searchBarView()->showsCancelButton());
}

TEST_F(PageSearchScreen, ShortQueriesAndNoResultsShowTheAlert) {
    ASSERT_TRUE(search);
    query("weekly");
    ASSERT_EQ(search->results().searchPageName, std::vector<std::string>{"News"});
    // "abc" is too short to search, so it shows the same alert as a search that finds nothing.
    query("abc");
    ASSERT_NE(t.topAlert(), nullptr);
    EXPECT_EQ(t.topAlert()->message, "No result found");
    // The list and the text stay.
    EXPECT_EQ(search->results().searchPageName, std::vector<std::string>{"News"});
    EXPECT_EQ(search->searchBarView()->text, "abc");
    t.topAlert()->tapButton("OK");
    query("nothing at all");
    EXPECT_EQ(t.topAlert()->message, "No result found");
    EXPECT_EQ(search->searchTableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(search->searchBarView()->showsCancelButton());
}

TEST_F(PageSearchScreen, ChoosingAResultClosesEveryScreenAndOpensThePage) {
    ASSERT_TRUE(search);
    // "Members" is only in the second aboutUs entry, yet both about pages, Home at 0 and Team at
    // 2, are listed.
    query("members");
    EXPECT_EQ(search->results().searchPageName, (std::vector<std::string>{"Home", "Team"}));
    query("WEEKLY");
    // The index is the page's position as text; News is the second page, so "1". Case is ignored,
    // so WEEKLY finds "Weekly notes".
    ASSERT_EQ(search->results().searchPageIndexArr, std::vector<std::string>{"1"});
    t.clearEvents();
    // Tapping the row is expected to dismiss every presented screen and make a single openPage
    // call with that index.
    ASSERT_TRUE(search->searchTableView()->tapRow({0, 0}));
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    EXPECT_EQ(screenPageCalls(t), std::vector<std::string>{"openPage('1')"});
}

TEST_F(PageSearchScreen, ASearchSeesTheConfigurationAsItStandsNow) {
    ASSERT_TRUE(search);
    query("weekly");
    ASSERT_EQ(search->results().searchPageName, std::vector<std::string>{"News"});
    // The content is folded once, and again when the file changes under the screen.
    std::ofstream(platform::Sandbox::current().documents() / "Tovimar.xml")
        << R"(<app><Blog><post>Monthly letters</post></Blog><aboutUs><title>Weekly talks</title></aboutUs></app>)";
    // The file now holds no page names or ids, yet results still name Home and Team. The lists
    // read when the screen opened stay, and only the content is read again.
    query("weekly");
    EXPECT_EQ(search->results().searchPageName, (std::vector<std::string>{"Home", "Team"}));
    query("monthly");
    EXPECT_EQ(search->results().searchPageName, std::vector<std::string>{"News"});
    std::filesystem::remove(platform::Sandbox::current().documents() / "Tovimar.xml");
    // With the file gone, there is no content to match, so no page is found.
    query("monthly");
    EXPECT_TRUE(search->results().searchPageName.empty());
}

TEST_F(PageSearchScreen, CancelClosesItAndTheUpdateScreen) {
    ASSERT_TRUE(search);
    // Cancel is expected to dismiss both the search screen and the update screen under it, leaving
    // inbox on top. It also clears the search bar and takes its focus.
    search->searchBarView()->type("news");
    ASSERT_TRUE(search->searchBarView()->tapCancel());
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), inbox.get());
    EXPECT_EQ(search->searchBarView()->text, "");
    EXPECT_FALSE(search->searchBarView()->isFirstResponder());
}

TEST_F(PageSearchScreen, BackClosesOnlyItself) {
    ASSERT_TRUE(search);
    // The header's back button dismisses only the search screen; the update screen stays on top.
    ASSERT_TRUE(search->header().pbackButton->tap());
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), update.get());
    EXPECT_FALSE(search->searchBarView()->isFirstResponder());
}

// ---- change password ----

class ChangePassword : public ::testing::Test {
protected:
    // Presents an update screen with logins available over the main screen, opens its account menu
    // and taps the profile button. Returns null when the presented screen is not the
    // change-password one.
    std::shared_ptr<ProfileChangePwdController> open(TestApp& t) {
        auto launch = updateLaunch(t);
        launch.m_pLoginAvailable = "true";
        auto update = presentOverMain(t, std::make_shared<UpdateRefeshViewController>(std::move(launch)));
        update->header().accountBtn->tap();
        update->accountMenu().profileButton()->tap();
        t.runUntilIdle();
        return std::dynamic_pointer_cast<ProfileChangePwdController>(update->presentedViewController());
    }
    LoopbackServer store;
};

TEST_F(ChangePassword, ChecksTheEntriesInOrder) {
    struct Case {
        const char* password;
        const char* confirmation;
        const char* message;  // nullptr: handed to the page
        bool focusOnConfirmation;
    };
    // The cases follow the order of the checks: an empty password, an empty confirmation, under
    // seven characters, a mismatch, then a valid pair. The mismatch case differs only in case, so
    // the comparison is case-sensitive.
    const Case cases[] = {
        {"", "", "Please enter password", false},
        {"abcdef", "", "Please enter confirm password", true},
        {"abcdef", "abcdef", "Password length should be minimum 7 characters", false},
        {"Abcdefg", "abcdefg", "Passwords do not match", true},
        {"abcdefg", "abcdefg", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.confirmation);
        // Each case gets a new app, so no alert or page call from one case reaches the next.
        TestApp t(menuApp(store));
        auto screen = open(t);
        ASSERT_TRUE(screen);
        screen->pwdTextField()->text = c.password;
        screen->confirmTextField()->text = c.confirmation;
        t.clearEvents();
        ASSERT_TRUE(screen->savePwdSubmitBtn()->tap());
        t.runUntilIdle();
        if (c.message) {
            ASSERT_NE(t.topAlert(), nullptr);
            EXPECT_EQ(t.topAlert()->message, c.message);
            EXPECT_EQ(t.topAlert()->buttonTitles(), std::vector<std::string>{"Ok"});
            // The confirmation field takes the focus when the confirmation is missing or
            // mismatched; the password field takes it for the other alerts.
            auto& focused = c.focusOnConfirmation ? screen->confirmTextField() : screen->pwdTextField();
            EXPECT_TRUE(focused->isFirstResponder());
            EXPECT_EQ(screen->pwdTextField()->text, c.password);
            EXPECT_TRUE(screenPageCalls(t).empty());
        } else {
            EXPECT_EQ(t.topAlert(), nullptr);
            EXPECT_EQ(screen->pwdTextField()->text, "");
            EXPECT_EQ(screen->confirmTextField()->text, "");
            ASSERT_EQ(screenPageCalls(t).size(), 1u);
        }
    }
}

TEST_F(ChangePassword, TheQuoteAndBackslashReachThePageUnchangedAndTheRecordIsMasked) {
    TestApp t(menuApp(store));
    std::vector<std::string> scripts;
    // Records each script run in a page, giving no answer to it.
    ScriptResponder::current().addHandler([&](WebView&, const std::string& script) -> std::optional<std::string> {
        scripts.push_back(script);
        return std::nullopt;
    });
    auto screen = open(t);
    ASSERT_TRUE(screen);
    const std::string password = "it's\\mine";
    screen->pwdTextField()->text = password;
    screen->confirmTextField()->text = password;
    t.clearEvents();
    screen->updatePasswordClick();
    ASSERT_FALSE(scripts.empty());
    // Inside the single-quoted argument, the quote and the backslash each get a backslash in
    // front: it's\mine becomes it\'s\\mine.
    EXPECT_EQ(scripts.back(), "updatePassword('it\\'s\\\\mine')");
    // No recorded page call may hold any part of the password's text.
    for (const auto& call : screenPageCalls(t)) EXPECT_EQ(call.find("mine"), std::string::npos) << call;
}

TEST_F(ChangePassword, TheViewMovesUpWhileAFieldIsEditedByScreenHeight) {
    struct Case {
        const char* device;
        double shift;
    };
    // The expected shift upward while a field is edited: 100 on iphone5, 200 on iphone4 and none
    // on ipad. Pressing return brings the view back to y 0.
    for (const Case c : {Case{"iphone5", 100}, Case{"iphone4", 200}, Case{"ipad", 0}}) {
        SCOPED_TRACE(c.device);
        TestApp t(menuApp(store, kNotInStore, c.device));
        auto screen = open(t);
        ASSERT_TRUE(screen);
        screen->pwdTextField()->type("secret1");
        EXPECT_EQ(screen->view()->frame().y(), -c.shift);
        screen->pwdTextField()->pressReturn();
        EXPECT_EQ(screen->view()->frame().y(), 0);
    }
}

}  // namespace
}  // namespace tovimar::test
