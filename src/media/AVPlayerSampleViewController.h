#pragma once
// The audio and radio player. It plays a list of tracks (podcast, music, feed
// items) or a radio stream for the pages through the one process-wide player
// kept in SingletonClass, so playback goes on after the screen closes; a later
// screen re-attaches to the running track when its own current track is the
// one playing.
//
// The class's work is spread over files by role:
//   AVPlayerSampleViewController.cpp  the engine: load, start, set-up, the
//       track loader, observation of the player, offline rules, closing;
//   AVPlayerSampleControls.cpp        play/pause, the 0.1 s clock, next and
//       previous, the play list's jump, seeking, volume and mute, the
//       lock-screen controls;
//   AVPlayerSampleScreen.cpp          the five layouts, the display per source
//       kind, the artwork rules, the play list button, right-to-left frames;
//   AVPlayerSampleMetadata.cpp        common and timed metadata, the station
//       rule, the album-art look-up, the now-playing information;
//   AVPlayerSampleShare.cpp           sharing on Facebook and buying the song.
//
// A closed screen keeps following the shared player (its clock advances its
// list at the end of a track, the lock-screen controls act on it) until a new
// screen's set-up takes the player over; then the closed screen's clock,
// timers and observers stop and it is let go.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/AppStoreLookup.h"
#include "media/AlbumArtwork.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/VolumeView.h"
#include "platform/services/KeepAlive.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class SingletonClass;

class AVPlayerSampleViewController : public platform::ui::ViewController {
public:
    // What the screen tells its opener (the main screen) as it plays and closes.
    struct HandBack {
        // On closing: the shared player, still playing (none when no track was loaded).
        std::function<void(std::shared_ptr<platform::AudioPlayer>)> handBackAudioPlayer;
        // At each change of track: the index of the track now current.
        std::function<void(std::int64_t)> setTrackCount;
    };

    // Everything the opener gives the screen.
    struct Launch {
        std::string nibName;                       // the layout the opener chose (see audio::playerNibName)
        std::vector<std::string> songArray;        // track addresses, undecoded
        std::vector<std::string> songArrayTitle;   // track titles, still percent-encoded
        std::string audioType;                     // "CustomRadio", "SoundCloud", "Dirble", "Custom", "RssFeed", ...
        std::optional<std::string> audioSongType;  // the radio's name
        std::string imageUrl;                      // artwork address, or one per track separated by ","
        std::string appName;
        std::string disableAutoalbum = "0";  // "1": no online album art
        std::vector<std::string> pubDateArray;
        // The handed-back track index; the screen starts from its first track
        // when it loads all the same (its own list may be shorter).
        std::int64_t TrackCount = 0;
        // The page web view, which hears "backfromaudiopage()" on closing.
        std::weak_ptr<platform::ui::WebView> ReadPage;
        HandBack sendcontroller;
    };

    explicit AVPlayerSampleViewController(Launch launch);
    ~AVPlayerSampleViewController() override;
    std::string className() const override { return "AVPlayerSampleViewController"; }
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::orientation_mask::Portrait;
    }

    void viewDidLoad() override;
    // The title bar mirrored for right-to-left apps each time; the first time
    // also the start (auto-play, or re-attaching to the track still playing).
    void viewDidAppear(bool animated) override;

    // ---- the engine ----
    // Set-up: the display, the clock, the observers, then the track loader.
    void playerInitialized();
    // Loads the current track into the shared player (or re-attaches to it).
    void loadRandomSong();
    // A change of the shared player ("status") or of its item ("timedMetadata").
    void observeValueForKeyPath(const std::string& keyPath);
    // 20 s after a load or a toggle: a radio that has not started is off the air.
    void stopActivityIndicaterWhileOffline();
    // The app came back online: the current track is loaded afresh.
    void receiveTestNotification(const platform::Notification& notification);
    // An interruption that ended with should-resume toggles playback.
    void handleAudioSessionInterruption(const platform::Notification& notification);
    // Closes the screen; playback goes on.
    void back();
    // A new screen took the shared player over: the clock, the timers and the
    // observers of this one stop, and it is let go.
    void stopFollowing();

    // ---- controls and clock ----
    void playButtonTapped();
    void nextButtonTapped();
    void backButtonTapped();
    // Jumps to track `index` (from the play list); an index off the list does nothing.
    void tocReturn(std::int64_t index);
    void updateAudioTime();
    void updateTimerValue();
    void forwordButtonTappedDown();
    void backwordButtonTappedDown();
    void handleLongPressforward(platform::ui::GestureRecognizer& recognizer);
    void handleLongPressbackword(platform::ui::GestureRecognizer& recognizer);
    void forwardcontinues();
    void backwardcontinues();
    void userIsScrubbing();
    void muteUnmuteVolume();
    void volumeChanged(const platform::Notification& notification);
    void handleNotification(const platform::Notification& notification);

    // ---- screen ----
    void playListButtonTapded();
    void playListButtonTapded2();

    // ---- share and buy ----
    void checkshareavailable();
    void shareBtnClick();
    void postPhotoClick();
    void performPublishAction(std::function<void()> action);
    void showAlert(const std::string& message, const nlohmann::json& result, const std::optional<std::string>& error);
    void buyClicked() { buy(); }
    void buy();

    // ---- what tests read (the controls are found by their identifiers) ----
    // The index of the current track in the list.
    std::int64_t currentTrackIndex() const { return TrackCount; }
    // Whether playback is wanted (set up or played, not paused by the play button).
    bool playbackWanted() const { return wasPlaying; }
    // The duration text of the current item ("-:-" before it is known).
    const std::string& durationText() const { return durationTimeText; }
    // "" while a track loads, "Default" while a radio stream loads, "Radio" once it named its title.
    const std::string& radioState() const { return checkRadio; }
    // Whether a held seek button is stepping forward now.
    bool seekingForward() const { return forwardTimer.active(); }
    // Whether the user moved the position slider (the clock leaves its texts alone from then on).
    bool userScrubbed() const { return scrubbing; }
    bool muted() const { return checkMute; }
    // Whether a search for the song in the store is under way (Buy asks
    // nothing more meanwhile).
    bool searchingStore() const { return storeSearch_.active(); }
    // The scrolling title the controls keep up to date (never placed on screen).
    const std::string& scrollingTitle() const;

private:
    // Where the common metadata is read (the rules differ a little).
    enum class MetadataSite { SetUpCustom, SetUp, TrackLoader, Observation };
    // Where the now-playing information is published.
    enum class NowPlayingSite { SetUp, TrackLoader, Observation };

    std::shared_ptr<AVPlayerSampleViewController> self();
    const std::shared_ptr<platform::AudioPlayer>& sharedPlayer() const;
    // The reachability check: any reachable status counts as connected.
    static bool connected();
    const std::string& currentTrackAddress() const;

    // Screen (AVPlayerSampleScreen.cpp).
    void buildLayout();
    void layoutForKindAtLoad();
    void mirrorTitleBarForRightToLeft();
    void displayForKindAtSetUp();
    void artworkOfTrackLoader();
    // The play button's two looks, and which one it shows.
    void setPlayLook();
    void setStopLook();
    bool showsPlayLook() const;
    bool showsStopLook() const;
    void startSpinnerInFront();

    // Metadata (AVPlayerSampleMetadata.cpp).
    void readCommonMetadata(MetadataSite site);
    void timedMetadataRule();
    void stationRule(const std::string& timedTitle);
    void albumArtLookup(const std::string& artist, const std::string& song);
    void albumArtReply(const std::string& body);
    void publishNowPlaying(NowPlayingSite site);

    // Engine helpers.
    void observeSharedPlayerStatus();
    void observeSharedItemTimedMetadata();
    void scheduleOfflineCheck();
    void takeOverSharedPlayer();
    void storeLastNames();

    // Controls helpers (AVPlayerSampleControls.cpp).
    void restoreVolumeAtLoad();
    void addSeekRecognizers();
    void observeRemoteControlNotifications();
    // Makes `index` the current track, here and for the opener (`setTrackCount`).
    void setTrack(std::int64_t index);
    void stepSeek(double delta);
    void setMuteImage(const std::string& name);
    // Runs `then` with the App Store look-up of this app: at once when its
    // reply is known (a reply is kept for the screen's life), else once the
    // look-up, asked without waiting, has answered (no reply: `replied` false).
    void withAppInStore(std::function<void(const AppStoreLookup&)> then);
    // Share and Buy once the store has answered.
    void shareWith(const AppStoreLookup& store);
    void songFound(const AppStoreLookup& reply);

    // ---- given by the opener ----
    std::vector<std::string> songArray;
    std::vector<std::string> songArrayTitle;
    std::string audioType;
    std::optional<std::string> audioSongType;
    std::string imageUrl;
    std::string appName;
    std::string disableAutoalbum;
    std::vector<std::string> pubDateArray;
    HandBack sendcontroller;
    std::weak_ptr<platform::ui::WebView> ReadPage;
    std::int64_t TrackCount = 0;

    // ---- engine state ----
    SingletonClass* singletonObj = nullptr;
    bool isPlay = false;
    bool wasPlaying = false;
    bool temp = false;
    std::string checkRadio;
    platform::TimeObserverToken timeObserver;
    platform::ScopedTimer audioUpdateTimer;

    // ---- controls state ----
    bool scrubbing = false;
    std::string durationTimeText;
    platform::ScopedTimer forwardTimer, backwardTimer;
    float volumeValue = 0;
    bool checkMute = false;

    // ---- share and buy state ----
    std::string resultantTrackURL;

    // ---- outlets (built for the chosen layout at load) ----
    std::shared_ptr<platform::ui::ImageView> albumArtView;
    std::shared_ptr<platform::ui::Label> titleLabel, songNameLabel, artistNameLabel, appNameLabel, onAirLabel,
        currentTimeLabel;
    std::shared_ptr<platform::ui::Slider> barSlider;
    std::shared_ptr<platform::ui::Button> playButton, nextButton, previousButton, forwardButton, backwordButton,
        playlistButton, btnShare, buyButton, muteUnmuteBtn, backtonext;
    std::shared_ptr<platform::VolumeView> volumeSlider;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_pSpinner;
    // The scrolling title the controls keep up to date; never placed on screen.
    std::shared_ptr<platform::ui::Label> albumLabel;

    // Artwork addresses of the list (imageUrl split at ",").
    std::vector<std::string> allimageUrl;

    AlbumArtwork artwork_{nullptr};
    // The title-bar frames as laid out (mirrored from these at each appearance).
    platform::ui::Rect backtonextFrame_, playlistButtonFrame_;
    bool started_ = false;  // the first appearance ran the start
    bool inSetUp_ = false;
    bool recognizersAdded_ = false;
    bool remoteObserved_ = false;
    bool following_ = false;
    // Held after the screen closes while it follows the shared player.
    platform::KeepAlive::Hold hold_;
    std::optional<AppStoreLookup> appInStore_;
    std::vector<std::function<void(const AppStoreLookup&)>> storeWaiters_;
    platform::HttpClient::Handle storeLookup_, storeSearch_;
    platform::ObserverToken statusObservation_, timedMetadataObservation_;
    platform::ObserverToken interruptionObservation_, volumeObservation_, testObservation_;
    std::vector<platform::ObserverToken> remoteObservations_;
    platform::TimerGroup offlineChecks_;
};

}  // namespace tovimar
