// The scenario lines of the shared widgets, sharing surfaces and outside
// services, run against a screen made of those widgets over the real app.

#include <sstream>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "platform/core/Sandbox.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"
#include "ScreenScenario.h"
#include "support/TestApp.h"

using namespace platform::ui;

namespace {

// A screen of the widgets the feature screens share, logging what reaches it.
class WidgetScreen : public ViewController,
                     public TableViewDataSource,
                     public TableViewDelegate,
                     public SearchBarDelegate {
public:
    // The order in which the screen's callbacks fire, which the tests compare in full.
    std::vector<std::string> log;
    std::shared_ptr<TableView> table;
    std::shared_ptr<SearchBar> search;
    std::shared_ptr<TextField> field;
    std::shared_ptr<WebView> web;

    // The screen is owned by a shared_ptr from ScreenScenarioTest::SetUp, so shared_from_this
    // works, and the cast gives the delegates a pointer to this screen.
    void viewDidLoad() override {
        auto self = std::dynamic_pointer_cast<WidgetScreen>(shared_from_this());
        // The widgets are stacked down the screen: the search bar at y 44, the table from 88 to
        // 388, the field at 400 and the web view at 440.
        search = std::make_shared<SearchBar>(Rect(0, 44, 375, 44));
        search->delegate = std::static_pointer_cast<SearchBarDelegate>(self);
        table = std::make_shared<TableView>(Rect(0, 88, 375, 300));
        table->dataSource = std::static_pointer_cast<TableViewDataSource>(self);
        table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
        field = std::make_shared<TextField>(Rect(10, 400, 200, 30));
        web = std::make_shared<WebView>(Rect(0, 440, 375, 100));
        for (auto v : std::initializer_list<std::shared_ptr<View>>{table, search, field, web}) view()->addSubview(v);
        auto swipe = std::make_shared<SwipeGestureRecognizer>();
        swipe->direction = swipe_direction::Left;
        // Only a left swipe has a target, so "swipe up" finds nothing to act on.
        swipe->addTarget("next", [this](GestureRecognizer&) { log.push_back("swiped left"); });
        view()->addGestureRecognizer(swipe);
        auto press = std::make_shared<LongPressGestureRecognizer>();
        press->minimumPressDuration = 1;
        // Logs the recognizer's state as a number, so a single long press gives two entries,
        // "press 1" and "press 3".
        press->addTarget("menu", [this](GestureRecognizer& r) {
            log.push_back("press " + std::to_string(static_cast<int>(r.state())));
        });
        view()->addGestureRecognizer(press);
    }
    // Three rows in every section, so "row 7" has nothing to tap.
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        auto cell = t.dequeueReusableCell("cellID");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "cellID");
        // The row index picks the label: row 1 is "Beta".
        cell->textLabel()->text = std::vector<std::string>{"Alpha", "Beta", "Gamma"}[static_cast<std::size_t>(p.row)];
        return cell;
    }
    // For section 0, row 1 this logs "row 0.1".
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { log.push_back("row " + p.toString()); }
    void textDidChange(SearchBar&, const std::string& text) override { log.push_back("search text " + text); }
    void searchBarSearchButtonClicked(SearchBar& b) override { log.push_back("search " + b.text); }
};

using SharedWidgetLines = tovimar::test::ScreenScenarioTest<WidgetScreen>;

}  // namespace

// The field has no delegate, so typing into it adds no log entry. Its text and focus are checked
// directly instead.
TEST_F(SharedWidgetLines, WidgetLinesReachTheScreenInFront) {
    EXPECT_TRUE(run("row 1"));
    EXPECT_TRUE(run("swipe left"));
    EXPECT_TRUE(run("longpress"));
    // The "type" and "key" lines act on whichever widget holds the focus, so focus is set before
    // each pair.
    screen->search->becomeFirstResponder();
    EXPECT_TRUE(run("type ga"));
    EXPECT_TRUE(run("key search"));
    screen->field->becomeFirstResponder();
    EXPECT_TRUE(run("type hello"));
    EXPECT_TRUE(run("key return"));
    // "type ga" gives one "search text ga" entry, and "key search" then reports the bar's whole
    // text.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"row 0.1", "swiped left", "press 1", "press 3", "search text ga",
                                                     "search ga"}));
    EXPECT_EQ(screen->field->text, "hello");
    // "key return" leaves the field without the focus.
    EXPECT_FALSE(screen->field->isFirstResponder());
    EXPECT_TRUE(run("web http://example.com/next.html"));
    EXPECT_EQ(screen->web->currentUrl(), "http://example.com/next.html");
    // The web line prints its navigation decision to out.
    EXPECT_NE(out.str().find("  navigation allowed"), std::string::npos) << out.str();
}

// Each line is run through expectFails, which clears err first, so every message is checked on its
// own.
TEST_F(SharedWidgetLines, LinesWithNothingToActOnFailWithAClearMessage) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"row 7", "the table has no row 0.7 to tap"},
        {"row x", "row needs a row number"},
        {"type lost", "no text field or search bar has the focus"},
        {"key enter", "key needs return or search"},
        {"swipe up", "nothing on screen takes a swipe up"},
        {"swipe sideways", "swipe needs left, right, up or down"},
        {"share mail", "no share sheet is shown"},
        {"open-in WhatsApp", "no open-in menu is shown"},
        {"facebook grant", "facebook needs answer, user or token"},
        {"reply /x 200 hi", "reply needs a server"},
        {"serve", "serve needs a settings key"},
        {"web", "web needs a URL"},
    };
    for (const auto& c : cases) expectFails(c.line, c.message);
}

TEST_F(SharedWidgetLines, SharingLinesAnswerTheSheetTheMenuAndTheLogin) {
    auto sheet = std::make_shared<ActivityViewController>(std::vector<ActivityItem>{std::string("link")});
    std::string chosen = "none";
    sheet->completionHandler = [&](const std::string& type, bool) { chosen = type; };
    screen->presentViewController(sheet, false);
    app.runUntilIdle();
    // An activity the sheet doesn't offer fails, and the error lists what it does offer.
    EXPECT_FALSE(run("share print-to-moon"));
    EXPECT_NE(err.str().find("it offers"), std::string::npos);
    EXPECT_TRUE(run("share mail"));
    EXPECT_EQ(chosen, "mail");

    auto file = app.env().sandbox().documents() / "savedImage.png";
    tovimar::test::writeFile(file, "png");
    // The whatsapp scheme is made openable so the open-in menu can present here.
    Application::shared().addOpenableScheme("whatsapp");
    auto menu = DocumentInteractionController::interactionControllerWithURL(platform::Url::fileUrl(file.string()));
    menu->UTI = "net.whatsapp.image";
    ASSERT_TRUE(menu->presentOpenInMenuFromRect(Rect(), *screen->view(), true));
    EXPECT_TRUE(run("open-in WhatsApp"));
    EXPECT_EQ(app.events("open-in").back(), "savedImage.png (net.whatsapp.image) sent to WhatsApp");

    auto& client = platform::SocialNetworkClient::shared();
    // An answer given with no login shown is held for the next login, which gets the cancel.
    EXPECT_TRUE(run("facebook answer cancel"));  // no login shown: the next one gets it
    bool cancelled = false;
    client.logInWithReadPermissions({"email"}, [&](const auto& r, auto) { cancelled = r.cancelled; });
    app.runUntilIdle();
    EXPECT_TRUE(cancelled);
    // Clears any held answer, so the second login waits until the "facebook answer grant" line
    // answers it.
    client.setNextLoginAnswer(std::nullopt);
    bool granted = false;
    client.logInWithReadPermissions({"email"}, [&](const auto& r, auto e) { granted = !e && !r.cancelled; });
    EXPECT_TRUE(run("facebook answer grant"));
    EXPECT_TRUE(granted);
    EXPECT_TRUE(client.currentAccessToken());
}

TEST_F(SharedWidgetLines, ServeAndReplyStandInForAnOutsideHost) {
    // "serve" points the setting at a local server and "reply" gives that path its answer.
    EXPECT_TRUE(run("serve appstore.lookupUrl /lookup"));
    EXPECT_TRUE(run(R"(reply /lookup 200 {"results":[]})"));
    auto address = app.env().settings().find("appstore.lookupUrl");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->rfind("http://127.0.0.1:", 0), 0u);
    platform::HttpRequest request;
    request.url = *address;
    request.timeout = 5;
    auto answer = platform::HttpClient::send(request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"results":[]})");
    EXPECT_EQ(*answer.header("Content-Type"), "application/json");
    // Drops the 7 characters of "/lookup" from the address. A path with no reply then gets 404.
    request.url = address->substr(0, address->size() - 7) + "/elsewhere";
    EXPECT_EQ(platform::HttpClient::send(request).status, 404);

    // A key that names a host gets host and port only.
    EXPECT_TRUE(run("serve builder.serviceHost"));
    // The value has no scheme, only host and port.
    EXPECT_EQ(app.env().settings().find("builder.serviceHost")->rfind("127.0.0.1:", 0), 0u);
    // A reply with status 999 is refused.
    EXPECT_FALSE(run("reply /x 999 nope"));
}
