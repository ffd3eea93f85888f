#pragma once
// Helpers of the ads tests: a test app whose ad server, public-IP page and
// click targets are one loopback server, whose network exchanges end before its
// virtual clock moves (as in the host), a banner delegate that records what it
// hears, and small reply documents.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdSettings.h"
#include "ads/BrezmontBannerView.h"
#include "app/MainViewController.h"
#include "platform/net/Http.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {

inline constexpr const char* kAdPath = "/md.request_test1.php";
inline constexpr const char* kIpPath = "/cgi-bin/check_ip.cgi";

// A banner host that answers as told and records what the banner reports.
class RecordingBannerDelegate : public BrezmontBannerViewDelegate {
public:
    std::optional<std::string> publisherId = std::string("pub1");
    std::optional<std::string> appId = std::string("12345");
    std::string adType = "banner";
    std::optional<bool> shouldBegin;

    std::vector<std::string> loaded;  // the orientation word of each success
    std::vector<platform::ui::Error> failures;
    std::vector<bool> beginAsked;  // leaves-the-app of each tap
    int actionsFinished = 0;

    std::optional<std::string> publisherIdForBrezmontBannerView(BrezmontBannerView&) override { return publisherId; }
    std::optional<std::string> appIDForBrezmontBannerView(BrezmontBannerView&) override { return appId; }
    std::string adTypeRequestForBrezmontBannerView(BrezmontBannerView&) override { return adType; }
    void BrezmontBannerViewDidLoadMadServeAd(BrezmontBannerView*, const std::string& word) override {
        loaded.push_back(word);
    }
    void didFailToReceiveAdWithError(BrezmontBannerView&, const platform::ui::Error& error) override {
        failures.push_back(error);
    }
    std::optional<bool> BrezmontBannerViewActionShouldBegin(BrezmontBannerView&, bool leaves) override {
        beginAsked.push_back(leaves);
        return shouldBegin;
    }
    void BrezmontBannerViewActionDidFinish(BrezmontBannerView&) override { ++actionsFinished; }
};

// The app with its ad network on a loopback server.
class AdWorld {
public:
    explicit AdWorld(TestAppOptions options = {}) : app(withServer(std::move(options), server)) {
        app.env().runLoop().setBackgroundWait([] { platform::HttpClient::waitForAll(10); });
        app.runUntilIdle();
    }

    // The server answers ad requests with `xml`.
    void reply(const std::string& xml, int status = 200) { server.reply(kAdPath, {status, xml, "text/xml", {}}); }
    std::vector<ServerRequest> adRequests() const { return server.requestsTo(kAdPath); }
    void settle() { app.runUntilIdle(); }

    // A banner on the main screen's view with `delegate` (which starts its request).
    std::shared_ptr<BrezmontBannerView> banner(const std::shared_ptr<BrezmontBannerViewDelegate>& delegate,
                                               platform::ui::Rect frame = platform::ui::Rect(0, 617, 375, 50)) {
        auto view = BrezmontBannerView::initWithFrame(frame);
        app.mainScreen().view()->addSubview(view);
        view->setDelegate(delegate);
        settle();
        return view;
    }

    LoopbackServer server;
    TestApp app;

private:
    static TestAppOptions withServer(TestAppOptions o, LoopbackServer& server) {
        o.settings[ads::settings::kAdServer] = server.url("");
        o.settings[ads::settings::kPublicIpPage] = server.url(kIpPath);
        return o;
    }
};

// A reply document.
inline std::string bannerReply(const std::string& html = "<a href='x'>Ad</a>", const std::string& more = "",
                               const std::string& type = "banner") {
    return "<?xml version=\"1.0\"?><ad type=\"" + type + "\"><htmlString><![CDATA[" + html + "]]></htmlString>" +
           more + "</ad>";
}

// The views of a banner by kind, bottom first ("WebView", "Button", "Label"...).
inline std::vector<std::string> kinds(const platform::ui::View& view) {
    std::vector<std::string> out;
    for (const auto& v : view.subviews()) out.push_back(v->kind());
    return out;
}

// The value of `name` in the query text `query` ("a=1&b=2"); "<absent>" when
// the query has no such field.
inline std::string field(const std::string& query, const std::string& name) {
    std::string q = "&" + query, key = "&" + name + "=";
    auto at = q.find(key);
    if (at == std::string::npos) return "<absent>";
    auto start = at + key.size();
    return q.substr(start, q.find('&', start) - start);
}

}  // namespace tovimar::test
