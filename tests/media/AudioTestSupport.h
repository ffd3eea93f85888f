#pragma once
// The audio player on the real app: a test app on the virtual clock whose
// outside services (the App Store, Last.fm, artwork) are one loopback server,
// tones written into its Documents folder at test time, the player opened by
// the page's `musicplayer` command, and waits for the media layer's loading
// (which runs on its own thread) before the clock moves.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "common/AppSettings.h"
#include "common/SingletonClass.h"
#include "media/AVPlayerSampleViewController.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioPlayer.h"
#include "support/AppWaits.h"
#include "support/LoopbackServer.h"
#include "support/MediaFiles.h"
#include "support/TestApp.h"
#include "support/ViewLookup.h"

namespace tovimar::test {

// The App Store knows the app: its store page.
inline const std::string kStorePage = "https://store.test/app/id42";

inline TestAppOptions audioAppOptions(const LoopbackServer& services, nlohmann::json defaults = nlohmann::json::object()) {
    TestAppOptions o;
    o.settings[settings::kAppStoreLookupUrl] = services.url("/lookup");
    o.settings[settings::kAppStoreSearchUrl] = services.url("/search");
    o.settings[settings::kLastFmUrl] = services.url("");
    o.settings["media.timeoutSeconds"] = "3";
    o.settings["images.loadTimeout"] = "3";
    o.defaults = std::move(defaults);
    return o;
}

class AudioAppTest : public ::testing::Test {
protected:
    explicit AudioAppTest(nlohmann::json defaults = nlohmann::json::object()) {
        services.reply("/lookup", {200, R"({"resultCount":1,"results":[{"trackViewUrl":")" + kStorePage + R"("}]})",
                                   "application/json", {}});
        app_ = std::make_unique<TestApp>(audioAppOptions(services, std::move(defaults)));
    }

    TestApp& app() { return *app_; }
    platform::RunLoop& loop() { return app_->env().runLoop(); }

    // A tone written into Documents (or a folder below it); its file URL.
    std::string tone(const std::string& relative, ToneFile toneFile = {}) {
        auto path = app_->home() / "Documents" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::string error;
        EXPECT_TRUE(writeTone(path, toneFile, &error)) << error;
        return "file://" + path.string();
    }
    static ToneFile toneOf(double seconds, std::map<std::string, std::string> tags = {}) {
        ToneFile t;
        t.seconds = seconds;
        t.tags = std::move(tags);
        return t;
    }

    // The page's command: tracks, titles, type, artwork, app name[, dates].
    bool openPlayer(const std::vector<std::string>& tracks, const std::vector<std::string>& titles,
                    const std::string& type = "Custom", const std::string& image = "",
                    const std::string& appField = "Radio%20App", const std::string& dates = "") {
        auto join = [](const std::vector<std::string>& list) {
            std::string out;
            for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
            return out;
        };
        std::string url = "musicplayer:" + join(tracks) + "$" + join(titles) + "$" + type + "$" + image + "$" + appField;
        if (!dates.empty()) url += "$" + dates;
        return app_->navigate(url);
    }

    // The audio screen in front (fails the test when there is none).
    AVPlayerSampleViewController& screen() {
        auto* s = dynamic_cast<AVPlayerSampleViewController*>(app_->topScreen());
        if (!s) throw std::runtime_error("no audio player in front");
        return *s;
    }
    // A part of the audio screen in front, by its identifier ("play", "song", "onAir", ...).
    template <class T = platform::ui::View>
    T& part(std::string_view id) {
        return viewNamed<T>(*screen().view(), id);
    }
    platform::ui::Button& button(std::string_view id) { return part<platform::ui::Button>(id); }
    platform::ui::Label& label(std::string_view id) { return part<platform::ui::Label>(id); }
    platform::ui::ImageView& artwork() { return part<platform::ui::ImageView>("artwork"); }
    const std::shared_ptr<platform::AudioPlayer>& player() { return SingletonClass::singleton().avPlayer(); }
    double position() { return player() ? player()->currentTime().toSeconds() : 0; }

    // Waits (real time) until the media layer has loaded what it loads now:
    // the current item ready with its read-ahead decoded, or failed.
    bool waitForMedia() {
        return loop().runUntil([] { return platform::AudioPlayerItem::loadingCount() == 0; }, 15.0) &&
               (app_->runUntilIdle(), true);
    }
    // Waits (real time) for the asynchronous requests under way to be answered,
    // and for those their answers start.
    bool waitForRequests() { return settleFetches(*app_, 15); }
    void advance(double seconds) { app_->advance(seconds); }

    LoopbackServer services;

private:
    std::unique_ptr<TestApp> app_;
};

}  // namespace tovimar::test
