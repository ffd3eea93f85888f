#pragma once
// The full-screen player for one network or local video. The launcher makes it
// from the nib "PlayerController", is its delegate (the source of the media
// URL) and presents it. Decoding, caching and drawing are the video-player
// engine's: the screen sets the shared engine up with its carrier view, is the
// engine's delegate, and adds a themed title bar, a start/pause button, a
// progress slider that paints the cached stretches, position and duration
// labels, a message bubble with an activity indicator, remote-control
// handling, pausing while the app is inactive, and the closing hand-shake with
// the launcher (the launcher's `playerClosed` callback).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/VideoPlayerEngine.h"
#include "platform/net/Url.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class VSegmentSlider;

// Where the player gets its media: the current, next and previous URL, or none.
// The title and the last play position are out-parameters the play routine
// receives and does not use.
class PlayerControllerDelegate {
public:
    virtual ~PlayerControllerDelegate() = default;
    virtual std::optional<platform::Url> playCtrlGetCurrMediaTitle(std::string& title, std::int64_t& lastPlayPos) = 0;
    virtual std::optional<platform::Url> playCtrlGetNextMediaTitle(std::string& title, std::int64_t& lastPlayPos) = 0;
    virtual std::optional<platform::Url> playCtrlGetPrevMediaTitle(std::string& title, std::int64_t& lastPlayPos) = 0;
};

class PlayerController : public platform::ui::ViewController, public platform::media::VideoPlayerDelegate {
public:
    // What the launcher gives the player.
    struct Launch {
        std::string nibName = "PlayerController";
        std::weak_ptr<PlayerControllerDelegate> delegate;  // the source of the media URLs
        std::string appname;                               // the title
        std::optional<std::string> openAutoPlay;           // "NO": wait for the play button
        // Told when the player has closed itself (back, or the end of the video).
        std::function<void()> playerClosed;
    };

    explicit PlayerController(Launch launch);
    ~PlayerController() override;
    std::string className() const override { return "PlayerController"; }

    // ---- lifecycle ----
    void loadView() override;
    void viewDidLoad() override;
    // Each time: the status bar hidden, remote control and first responder
    // taken; the first time the video starts (or waits for its button), later
    // a video paused under a covering screen goes on.
    void viewDidAppear(bool animated) override;
    // Dismissed: the video stops and the engine goes; covered: it pauses.
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return platform::ui::orientation_mask::All; }
    void didRotateFromInterfaceOrientation(platform::Orientation from) override;
    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceivedWithEvent(const platform::ui::RemoteControlEvent& event) override;

    // ---- actions of the nib ----
    void startPauseButtonAction();
    void goBackButtonAction();
    void prevButtonAction();
    void nextButtonAction();
    void switchVideoViewModeButtonAction();
    void resetButtonAction() {}
    void progressSliderDownAction();
    void progressSliderUpAction();
    void dragProgressSliderAction();
    // ---- wired by code ----
    void progressSliderTapped(platform::ui::TapGestureRecognizer& recognizer);
    void didTouch();
    // Every touch that ends on the view: the controls are shown or hidden together.
    void touchesEnded();
    void syncUIStatus();

    // ---- internal operations ----
    void currButtonAction();
    void quicklyPlayMovie(const platform::Url& url, const std::string& title, std::int64_t seekToPos);
    void quicklyReplayMovie(const platform::Url& url, const std::string& title, std::int64_t seekToPos);
    void quicklyStopMovie();
    void startVideo();
    // The video goes on from where it stands, unless it plays already.
    void goOnPlaying();
    void startActivityWithMsg(const std::string& message);
    void stopActivity();
    void setBtnEnableStatus(bool enabled);
    std::string getCacheRootDirectory();

    // ---- the engine's reports ----
    void managerPreferences(platform::media::VideoPlayerEngine& engine) override;
    void playerPreferences(platform::media::VideoPlayerEngine& engine) override;
    void prepared() override;
    void playbackComplete() override;
    void failed(const platform::ui::Error& error) override;
    void notSeekable() override;
    void bufferingStart() override;
    void bufferingUpdate(double percent) override;
    void bufferingEnd() override;
    void downloadRateUpdate(int kilobytesPerSecond) override;
    void cacheNotAvailable() override;
    void cacheUpdate(const std::vector<std::int64_t>& positions) override;
    void cacheComplete() override;

    // What tests read.
    std::int64_t duration() const { return mDuration; }
    std::int64_t position() const { return mCurPostion; }
    int openVideoState() const { return openVideo; }
    bool toggled() const { return isToggle; }
    bool refreshing() const { return mSyncSeekTimer.active(); }
    // While true the refresh leaves the slider and the position label alone.
    bool dragging() const { return progressDragging; }
    // The media location as the screen understands it (a relative name made a Documents file).
    const std::optional<platform::Url>& mediaURL() const { return videoURL; }
    const std::shared_ptr<platform::ui::View>& titleBar() const { return headerView; }
    const std::shared_ptr<platform::ui::Label>& titleBarLabel() const { return titleLabel; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return exit; }
    const std::shared_ptr<platform::ui::Button>& playPauseButton() const { return startPause; }
    const std::shared_ptr<VSegmentSlider>& progressSlider() const { return progressSld; }
    const std::shared_ptr<platform::ui::Label>& positionLabel() const { return curPosLbl; }
    const std::shared_ptr<platform::ui::Label>& durationLabel() const { return durationLbl; }
    const std::shared_ptr<platform::ui::Label>& messageBubble() const { return bubbleMsgLbl; }
    const std::shared_ptr<platform::ui::Label>& downloadRateLabel() const { return downloadRate; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityIndicator() const { return activityView; }
    // The previous, next, fill-mode and reset buttons (hidden from load on).
    const std::shared_ptr<platform::ui::Button>& previousButton() const { return prevBtn; }
    const std::shared_ptr<platform::ui::Button>& nextButton() const { return nextBtn; }
    const std::shared_ptr<platform::ui::Button>& fillModeButton() const { return modeBtn; }
    const std::shared_ptr<platform::ui::Button>& resetButton() const { return reset; }
    // The process-wide fill-mode index (kept across player screens).
    static int fillModeIndex();

private:
    // ---- given by the launcher ----
    std::weak_ptr<PlayerControllerDelegate> delegate;
    std::string appname;
    std::optional<std::string> openAutoPlay;
    std::function<void()> playerClosed;

    // ---- state and outlets ----
    std::optional<platform::Url> videoURL;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityView;
    bool progressDragging = false;
    std::shared_ptr<platform::ui::View> carrier;
    std::shared_ptr<platform::ui::View> headerView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Button> startPause;
    std::shared_ptr<platform::ui::Button> exit;
    std::shared_ptr<VSegmentSlider> progressSld;
    std::shared_ptr<platform::ui::Label> curPosLbl;
    std::shared_ptr<platform::ui::Label> durationLbl;
    std::shared_ptr<platform::ui::Label> bubbleMsgLbl;
    std::shared_ptr<platform::ui::Label> downloadRate;
    std::shared_ptr<platform::ui::Button> prevBtn, nextBtn, modeBtn, reset;
    std::shared_ptr<platform::ui::View> img, backView, activityCarrier;

    // Asks the delegate for the current, previous or next media; logs when there is none.
    using MediaRequest = std::optional<platform::Url> (PlayerControllerDelegate::*)(std::string&, std::int64_t&);
    std::optional<platform::Url> askDelegate(MediaRequest request, const char* what, std::string& title,
                                             std::int64_t& position);
    platform::media::VideoPlayerEngine& engine() const;
    bool isLocal() const;
    bool waitingMode() const { return openAutoPlay && *openAutoPlay == "NO"; }
    void showActivityIndicator();
    void stopObserving();
    void leaveScreen();

    platform::media::VideoPlayerEngine* mMPayer = nullptr;
    std::int64_t mDuration = 0;
    std::int64_t mCurPostion = 0;
    platform::ScopedTimer mSyncSeekTimer;
    int openVideo = 0;
    bool isToggle = false;
    // The player was playing when the app resigned active.
    bool playingAtResign_ = false;
    bool appeared_ = false;            // the first appearance started the screen
    bool playingWhenCovered_ = false;  // a screen came over it while the video played
    std::shared_ptr<platform::ui::TapGestureRecognizer> viewTap_;
    platform::ObserverToken becameActive_, resignsActive_;
};

}  // namespace tovimar
