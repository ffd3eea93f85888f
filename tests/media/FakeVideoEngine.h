/*
 * Records each engine call as a short text in calls, in order, and keeps the last carrier view,
 * delegate, source, fill mode and shown flag. It answers isPlaying, getDuration and
 * getCurrentPosition from fields a test sets directly. setDataSource and prepareAsync call back
 * into the delegate at once, if it still exists, so the screen gets managerPreferences and
 * playerPreferences inside those calls. screen() and called() let a test drive the delegate and
 * check for a call.
 */
#pragma once
// A video-player engine for the screens' tests: it records what the screen
// asks of it, plays nothing, and lets the test send the engine's reports.

#include <memory>
#include <string>
#include <vector>

#include "platform/media/VideoPlayerEngine.h"

namespace tovimar::test {

class FakeVideoEngine : public platform::media::VideoPlayerEngine {
public:
    std::vector<std::string> calls;
    // Held weakly, so the engine does not keep its screen alive; lock() yields null once the
    // screen is gone.
    std::weak_ptr<platform::media::VideoPlayerDelegate> delegate;
    std::shared_ptr<platform::ui::View> carrier;
    bool playing = false;
    std::int64_t duration = 0;
    std::int64_t position = 0;
    int fillMode = 0;
    bool shown = true;
    std::string source;

    void setupPlayerWithCarrierView(const std::shared_ptr<platform::ui::View>& c,
                                    std::weak_ptr<platform::media::VideoPlayerDelegate> d) override {
        calls.push_back("setup");
        carrier = c;
        delegate = std::move(d);
    }
    void unSetupPlayer() override { calls.push_back("teardown"); }
    void reset() override {
        calls.push_back("reset");
        playing = false;
    }
    void setDataSource(const std::string& url, const platform::Headers&) override {
        calls.push_back("source " + url);
        source = url;
        // The source is logged before the callback, so any calls made from managerPreferences
        // appear after "source <url>".
        if (auto d = delegate.lock()) d->managerPreferences(*this);
    }
    void prepareAsync() override {
        calls.push_back("prepare");
        if (auto d = delegate.lock()) d->playerPreferences(*this);
    }
    void start() override {
        calls.push_back("start");
        playing = true;
    }
    void pause() override {
        calls.push_back("pause");
        playing = false;
    }
    bool isPlaying() const override { return playing; }
    // Duration and position are whatever the test stored; seekTo only logs and does not move
    // position.
    std::int64_t getDuration() const override { return duration; }
    std::int64_t getCurrentPosition() const override { return position; }
    void seekTo(std::int64_t ms) override { calls.push_back("seek " + std::to_string(ms)); }
    void showVideo(bool s) override {
        shown = s;
        calls.push_back(s ? "show" : "hide");
    }
    void setFillMode(int mode) override {
        fillMode = mode;
        calls.push_back("fill " + std::to_string(mode));
    }
    void setDecodingSchemeHint(int s) override { calls.push_back("hint " + std::to_string(s)); }
    void setAutoSwitchDecodingScheme(bool on) override { calls.push_back(on ? "autoswitch on" : "autoswitch off"); }
    void setBufferSize(int bytes) override { calls.push_back("buffer " + std::to_string(bytes)); }
    void setVideoQuality(int q) override { calls.push_back("quality " + std::to_string(q)); }
    void setUseCache(bool on) override { calls.push_back(on ? "cache on" : "cache off"); }
    void setCacheDirectory(const std::filesystem::path& folder) override {
        // Only the folder's last name is logged, so the texts do not depend on where the cache
        // lies.
        calls.push_back("cache folder " + folder.filename().string());
    }

    // The screen the engine reports to.
    platform::media::VideoPlayerDelegate& screen() { return *delegate.lock(); }
    // A call must match its whole text, so "seek 0" does not match "seek 1000". Any earlier
    // occurrence counts.
    bool called(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }
};

}  // namespace tovimar::test
