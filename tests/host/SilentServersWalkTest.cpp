// The app with every outside server silent: each takes the connection and
// never answers (the proxy of every address outside this machine is such a
// server, and the outside services keep their own addresses), and every
// exchange's time-out (and a form upload's deadline) is a minute. A walk of the app from its start (each
// entry of the cover walk, AppWalk.h: every command, start-page link, plugin
// action and what the device brings, then the moves past it: each control of
// what it brought up) makes each move, lets the app run on, and fails when a
// step held the main thread: a blocking exchange made on it (the HTTP client
// counts them, whatever the peer), or a call of the run loop or a move of the
// user's that kept the thread past kHeldLimit. A step that waited for a silent
// server would hold the thread for the whole minute, so the limit leaves a
// loaded machine a wide margin and still lets no wait on the network pass;
// the count lets none pass however short.
//
// `make test` walks one move past each entry; TOVIMAR_EVERY_COVER=1 walks on
// to the cover walk's whole depth, six moves (a state reached once is not
// walked past again).

#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppWalk.h"
#include "common/AppSettings.h"
#include "feeds/FeedRequests.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/RunLoop.h"
#include "platform/media/MediaInput.h"
#include "platform/net/Http.h"
#include "platform/services/PushService.h"
#include "platform/text/FeedParser.h"
#include "platform/ui/ImageLoader.h"
#include "support/LoopbackServer.h"
#include "support/ScopedVariable.h"

namespace tovimar::test {
namespace {

// Every exchange's time-out, in seconds: what a wait for a silent server holds.
constexpr double kSilentTimeout = 60;
// The longest a step may hold the main thread, in real seconds: far below a
// wait for a silent server, far above what a step takes on a loaded machine.
constexpr double kHeldLimit = 10;
// The virtual seconds the app runs on after a move (its timed steps, a
// screen's own later steps). Less than the walk's own run-on (walk::kRunOn,
// then every due step up to walk::kLookAhead), which waits for the answers a
// speaking world gives: here no answer comes, and an exchange's time-out is
// the HTTP client's, in real time on its worker, so running on longer only
// repeats the app's repeating timers. Running on as the walk does doubled the
// processor time of this test (13 to 26 s) and found nothing more.
constexpr double kSilentRunOn = 15;
const char* const kPushToken = "5eed0f00d5eed0f00d5eed0f00d5eed0";

// While on, every address outside this machine leads to the silent port (its
// proxy; loopback addresses are never proxied), and so does the walk's own
// world; off, where they led before. The app is launched with it off, so that
// its start is the walk's, and the walk's moves are made with it on.
class SilentOutside {
public:
    ~SilentOutside() { walk::worldSpeaksAgain(); }
    void on(Covered& c) {
        off();
        for (const char* name : kNames) proxies_.push_back(std::make_unique<ScopedVariable>(name, silent_));
        walk::silenceTheWorld(c);
    }
    // Each proxy variable goes back to what it was.
    void off() { proxies_.clear(); }

private:
    static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"};
    const std::string silent_ = "http://127.0.0.1:" + std::to_string(LoopbackServer::silentPort());
    std::vector<std::unique_ptr<ScopedVariable>> proxies_;  // while on
};

// The settings that bound an exchange with a server: each time-out, and the
// deadline of a form upload's tries.
const std::string_view kExchangeTimeOuts[] = {
    platform::ui::ImageLoader::kTimeoutKey, platform::FeedParser::kTimeoutKey, feeds::kFeedRequestTimeout,
    platform::kMediaTimeoutKey,            settings::kConnectivityTimeout,    settings::kSoapTimeout,
    settings::kUploadInactivityTimeout,    settings::kUploadDeadline,         settings::kAppStoreLookupTimeout,
    settings::kAppStoreSearchTimeout,      settings::kLastFmTimeout,
};

// The settings of seconds that kExchangeTimeOuts misses: every one but the
// host's settle limit and the pages' own (a script's limit, a load's order)
// bounds an exchange, so a new one joins the list.
std::vector<std::string_view> exchangeBoundsNotListed() {
    std::vector<std::string_view> out;
    for (const auto& row : platform::numberSettings())
        if (row.unit == platform::SettingUnit::Seconds && row.key != platform::kSettleLimitSetting &&
            !row.key.starts_with("web.") &&
            std::find(std::begin(kExchangeTimeOuts), std::end(kExchangeTimeOuts), row.key) == std::end(kExchangeTimeOuts))
            out.push_back(row.key);
    return out;
}

// The walk's app with every outside server silent. Nothing waits for an
// exchange, since none ends: the run loop neither waits for the exchanges
// under way nor for other work off the main thread before it runs what is due.
void silence(Covered& c) {
    auto& settings = c.app.settings();
    settings.set(std::string(platform::kSettleLimitSetting), platform::formatSettingNumber(2 * kSilentTimeout));
    for (auto key : kExchangeTimeOuts) settings.set(std::string(key), platform::formatSettingNumber(kSilentTimeout));
    auto& loop = c.app.env().runLoop();
    loop.setBackgroundWait({});
    loop.setWaitLimit([] { return 0.0; });
}

// What held the main thread on the walk, one line each.
class HoldWatch {
public:
    explicit HoldWatch(Covered& c) : loop_(c.app.env().runLoop()) {
        loop_.setCallWatch([this](double seconds) { held("a call of the run loop", seconds); });
    }
    ~HoldWatch() { loop_.setCallWatch({}); }
    HoldWatch(const HoldWatch&) = delete;
    HoldWatch& operator=(const HoldWatch&) = delete;

    // Makes the journey's last move (a user's move is a turn of its own) and
    // lets the app run on; false when it could not be made.
    bool make(Covered& c, const walk::Journey& journey) {
        const walk::Move& move = journey.moves.back();
        journey_ = journey.text();
        const std::size_t sends = platform::HttpClient::sendsOnMainThread();
        const auto start = std::chrono::steady_clock::now();
        const bool made = walk::perform(c, move);
        held("the move itself", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (made) {
            loop_.runUntilIdle();
            loop_.advance(kSilentRunOn);
            loop_.runUntilIdle();
        }
        if (const std::size_t blocking = platform::HttpClient::sendsOnMainThread() - sends; blocking > 0)
            found_.push_back(journey_ + ": " + std::to_string(blocking) + " blocking exchange(s) on the main thread");
        return made;
    }
    const std::vector<std::string>& found() const { return found_; }

private:
    void held(const char* what, double seconds) {
        if (seconds <= kHeldLimit) return;
        std::ostringstream line;
        line << journey_ << ": " << what << " held the main thread " << seconds << " s";
        found_.push_back(line.str());
    }
    platform::RunLoop& loop_;
    std::string journey_;
    std::vector<std::string> found_;
};

// A fresh app of the walk, silent, with the journey's moves made, each
// watched (what held the main thread goes to `holds`); none when a move could
// not be made.
std::unique_ptr<Covered> silentApp(SilentOutside& outside, const std::vector<walk::Move>& journey,
                                   std::set<std::string>& holds) {
    outside.off();
    auto c = std::make_unique<Covered>();
    walk::prepareWorld(*c);
    silence(*c);
    outside.on(*c);
    // The device has a push token: the app registers it with the builder, and
    // a push that comes resets the badge there.
    platform::PushService::current().setDeviceTokenHex(kPushToken);
    bool made = true;
    {
        HoldWatch watch(*c);
        walk::Journey sofar;
        for (const auto& move : journey) {
            sofar.moves.push_back(move);
            if (!watch.make(*c, sofar)) {
                made = false;
                break;
            }
        }
        holds.insert(watch.found().begin(), watch.found().end());
    }
    if (!made) c.reset();
    return c;
}

class ASilentWorld : public ::testing::TestWithParam<walk::Move> {};

// The entry, then every move in front of what it brought up, and so on to
// the walk's depth, each journey in an app of its own; a state reached once
// (the screen in front and what the user can do there) is not walked past
// again.
TEST_P(ASilentWorld, NoStepHoldsTheMainThread) {
    ASSERT_EQ(exchangeBoundsNotListed(), std::vector<std::string_view>{}) << "each goes in kExchangeTimeOuts";
    SilentOutside outside;
    const std::size_t depth = walk::everyCover() ? walk::WalkLimits{}.depth : 1;
    std::set<std::string> holds, states;
    std::size_t journeys = 0;
    for (const auto& start : walk::startsOf(GetParam())) {
        std::deque<std::vector<walk::Move>> toWalk{{start}};
        while (!toWalk.empty()) {
            const std::vector<walk::Move> journey = std::move(toWalk.front());
            toWalk.pop_front();
            std::vector<walk::Move> next;
            {
                auto c = silentApp(outside, journey, holds);
                if (journey.size() == 1) ASSERT_TRUE(c) << start.label << " can be made";
                if (!c) continue;
                ++journeys;
                if (journey.size() <= depth && states.insert(walk::stateInFront(*c)).second)
                    next = walk::movesInFront(*c);
            }  // one app at a time: an app's exchanges end with it
            for (const auto& move : next) {
                toWalk.push_back(journey);
                toWalk.back().push_back(move);
            }
        }
    }
    EXPECT_EQ(std::vector<std::string>(holds.begin(), holds.end()), std::vector<std::string>{})
        << "every exchange is asked without waiting";
    RecordProperty("journeys", static_cast<int>(journeys));
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, ASilentWorld, ::testing::ValuesIn(walk::entries()), walk::entryTestName);

}  // namespace
}  // namespace tovimar::test
