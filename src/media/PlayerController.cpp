/*
 * Runs the video player screen: builds its views in code, drives the shared video engine and
 * answers the engine's reports. Once the view appears, it asks the delegate for the current media
 * (unless waitingMode() defers that to the play button) and hands the URL text to the engine to
 * reset, set as source and prepare asynchronously. prepared() reads the duration, starts play once
 * the screen is in front, and starts a timer, three times a second, that copies the position into
 * the slider and labels. Slider drags and taps seek the engine, while buffering, cache and rate
 * reports update the bubble, slider segments and rate label. App activation notices, being covered
 * by another screen and being dismissed pause, resume or tear down the engine.
 */
#include "media/PlayerController.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/Colors.h"
#include "common/Utilities.h"
#include "media/VSegmentSlider.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace fs = std::filesystem;
using namespace platform::ui;
using platform::media::VideoPlayerEngine;

namespace {

// The fill modes the mode button steps through; the index is kept for the
// life of the process, across player screens.
constexpr int kFillModes[] = {1, 2, 3, 4};
// Cycled by switchVideoViewModeButtonAction; it indexes kFillModes.
int gFillModeIndex = 0;

// Shown on the play/pause button while paused.
constexpr const char* kPlayImage = "start_play";
// Shown on the play/pause button while playing.
constexpr const char* kStopImage = "btn_stop";

// Used for both the position label and the duration label.
std::shared_ptr<Label> makeTimeLabel(const Rect& frame) {
    auto label = std::make_shared<Label>(frame);
    label->text = "00:00:00";
    label->textColor = Color::white();
    label->font = Font::system(12);
    label->textAlignment = TextAlignment::Center;
    return label;
}

}  // namespace

int PlayerController::fillModeIndex() { return gFillModeIndex; }

PlayerController::PlayerController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      delegate(std::move(launch.delegate)),
      appname(std::move(launch.appname)),
      openAutoPlay(std::move(launch.openAutoPlay)),
      playerClosed(std::move(launch.playerClosed)) {}

PlayerController::~PlayerController() = default;

// Before viewDidLoad sets mMPayer, this falls back to the shared player. mMPayer is set to that
// same shared player, so both paths reach one engine.
VideoPlayerEngine& PlayerController::engine() const { return mMPayer ? *mMPayer : VideoPlayerEngine::sharedPlayer(); }

// False until a video has been opened and videoURL set.
bool PlayerController::isLocal() const { return videoURL && Utilities::isLocalMedia(*videoURL); }

// The nib: the carrier under everything, the title bar at the top, the
// controls at the bottom, the bubble in the middle.
void PlayerController::loadView() {
    Rect screen = Screen::mainBounds();
    const double w = screen.width(), h = screen.height();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(Color::black());
    // Only the carrier stretches in both directions; the bars follow the width.
    const std::uint32_t flexible = autoresizing::FlexibleWidth | autoresizing::FlexibleHeight;

    carrier = std::make_shared<View>(Rect(0, 0, w, h));
    carrier->setBackgroundColor(Color::black());
    carrier->setAutoresizingMask(flexible);
    root->addSubview(carrier);
    img = std::make_shared<View>(Rect(0, 0, w, h));
    img->setHidden(true);
    root->addSubview(img);

    headerView = std::make_shared<View>(Rect(0, 0, w, 44));
    headerView->setAutoresizingMask(autoresizing::FlexibleWidth);
    root->addSubview(headerView);
    exit = Button::withType(ButtonType::Custom);
    exit->setFrame(Rect(0, 0, 44, 44));
    exit->setBackgroundImage(Image::named("back1.png"));
    exit->addTarget("goBackButtonAction", [this] { goBackButtonAction(); });
    headerView->addSubview(exit);
    titleLabel = std::make_shared<Label>(Rect(50, 0, w - 100, 44));
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->textColor = Color::white();
    titleLabel->setAutoresizingMask(autoresizing::FlexibleWidth);
    headerView->addSubview(titleLabel);

    backView = std::make_shared<View>(Rect(0, h - 50, w, 50));
    backView->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleTopMargin);
    root->addSubview(backView);
    startPause = Button::withType(ButtonType::Custom);
    startPause->setFrame(Rect(5, 5, 40, 40));
    startPause->addTarget("startPauseButtonAction", [this] { startPauseButtonAction(); });
    backView->addSubview(startPause);
    prevBtn = Button::withType(ButtonType::Custom);
    prevBtn->setFrame(Rect(50, 5, 40, 40));
    prevBtn->addTarget("prevButtonAction", [this] { prevButtonAction(); });
    backView->addSubview(prevBtn);
    nextBtn = Button::withType(ButtonType::Custom);
    nextBtn->setFrame(Rect(95, 5, 40, 40));
    nextBtn->addTarget("nextButtonAction", [this] { nextButtonAction(); });
    backView->addSubview(nextBtn);
    curPosLbl = makeTimeLabel(Rect(50, 10, 60, 30));
    backView->addSubview(curPosLbl);
    // The slider fills the space between the position label and the duration label. On a 320-wide
    // screen it runs from 110 to 205.
    progressSld = std::make_shared<VSegmentSlider>(Rect(110, 10, w - 225, 30));
    progressSld->setAutoresizingMask(autoresizing::FlexibleWidth);
    // Touch down marks a drag, value change updates the position label, and touch up seeks.
    progressSld->addTarget("progressSliderDownAction", [this] { progressSliderDownAction(); }, ControlEvent::TouchDown);
    progressSld->addTarget("progressSliderUpAction", [this] { progressSliderUpAction(); }, ControlEvent::TouchUpInside);
    progressSld->addTarget("dragProgressSliderAction", [this] { dragProgressSliderAction(); },
                           ControlEvent::ValueChanged);
    backView->addSubview(progressSld);
    durationLbl = makeTimeLabel(Rect(w - 115, 10, 60, 30));
    durationLbl->setAutoresizingMask(autoresizing::FlexibleLeftMargin);
    backView->addSubview(durationLbl);
    modeBtn = Button::withType(ButtonType::Custom);
    modeBtn->setFrame(Rect(w - 50, 5, 40, 40));
    modeBtn->setAutoresizingMask(autoresizing::FlexibleLeftMargin);
    modeBtn->addTarget("switchVideoViewModeButtonAction", [this] { switchVideoViewModeButtonAction(); });
    backView->addSubview(modeBtn);
    reset = Button::withType(ButtonType::Custom);
    reset->setFrame(Rect(w - 95, 5, 40, 40));
    reset->setAutoresizingMask(autoresizing::FlexibleLeftMargin);
    reset->addTarget("resetButtonAction", [this] { resetButtonAction(); });
    backView->addSubview(reset);

    // The bubble sits just below the centre, under the activity indicator.
    bubbleMsgLbl = std::make_shared<Label>(Rect(w / 2 - 100, h / 2 + 30, 200, 30));
    bubbleMsgLbl->textAlignment = TextAlignment::Center;
    bubbleMsgLbl->textColor = Color::white();
    bubbleMsgLbl->setHidden(true);
    root->addSubview(bubbleMsgLbl);
    downloadRate = std::make_shared<Label>(Rect(w - 100, 50, 90, 20));
    downloadRate->textColor = Color::white();
    downloadRate->font = Font::system(12);
    root->addSubview(downloadRate);
    activityCarrier = std::make_shared<View>(Rect(w / 2 - 20, h / 2 - 20, 40, 40));
    activityCarrier->setHidden(true);
    root->addSubview(activityCarrier);
    setView(root);
}

void PlayerController::viewDidLoad() {
    titleLabel->text = appname;

    auto& defaults = platform::UserDefaults::standard();
    std::optional<std::string> barColor = defaults.stringForKey("barBackgroundColor");
    // "#fff" is replaced by a grey before parsing, and "none" makes the bar clear. Any other value
    // is used only when colorWithHexString yields a color.
    if (barColor && *barColor == "#fff") barColor = "#A4A4A4";
    if (barColor && *barColor == "none")
        headerView->setBackgroundColor(Color::clear());
    else if (auto color = colors::colorWithHexString(barColor, colors::HexForm::Full))
        headerView->setBackgroundColor(color);
    if (auto color = colors::colorWithHexString(defaults.stringForKey("barTextColor"), colors::HexForm::Full))
        titleLabel->textColor = color;

    // Every player screen starts with an empty video cache.
    fs::path caches = platform::Sandbox::current().caches() / "MediasCaches";
    std::error_code ec;
    // A missing cache folder is not an error. A failed removal is logged with errno's text, and
    // loading goes on.
    if (fs::exists(caches, ec) && !platform::files::removeAll(caches))
        platform::debugLog("The video cache could not be emptied: %s", std::strerror(errno));

    // These controls stay hidden; didTouch later changes only their alpha.
    prevBtn->setHidden(true);
    nextBtn->setHidden(true);
    downloadRate->setHidden(true);
    modeBtn->setHidden(true);
    reset->setHidden(true);

    // Only the size is reset to the screen's; the origin is kept.
    view()->setFrame(Rect(view()->frame().x(), view()->frame().y(), Screen::mainBounds().width(),
                          Screen::mainBounds().height()));

    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget("progressSliderTapped", [this](GestureRecognizer& r) {
        progressSliderTapped(static_cast<TapGestureRecognizer&>(r));
    });
    progressSld->addGestureRecognizer(tap);
    progressSld->thumbImage = Image::named("pb-seek-bar-btn");
    progressSld->minimumTrackImage = Image::named("pb-seek-bar-fr");
    progressSld->maximumTrackImage = Image::named("pb-seek-bar-bg");

    mMPayer = &VideoPlayerEngine::sharedPlayer();
    std::shared_ptr<PlayerController> self = std::static_pointer_cast<PlayerController>(shared_from_this());
    // The engine draws into the carrier and reports to this controller through a weak pointer.
    mMPayer->setupPlayerWithCarrierView(carrier, std::weak_ptr<platform::media::VideoPlayerDelegate>(self));
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observer tokens are kept in members; stopObserving drops them, which ends these
    // callbacks.
    becameActive_ = center.addObserver(kApplicationDidBecomeActiveNotification, [this](const platform::Notification&) {
        engine().showVideo(true);
        // Only a video that played when the app resigned goes on playing, and
        // only once the player is in front: a notice the user tapped to come
        // back may have come over it.
        if (playingAtResign_) whenInFront([this] { goOnPlaying(); });
        playingAtResign_ = false;
    });
    resignsActive_ = center.addObserver(kApplicationWillResignActiveNotification, [this](const platform::Notification&) {
        // Recorded before pausing, so the became-active handler knows whether to resume.
        playingAtResign_ = engine().isPlaying();
        if (playingAtResign_) {
            engine().pause();
            startPause->setImage(Image::named(kPlayImage));
        }
        engine().showVideo(false);
    });
}

std::string PlayerController::getCacheRootDirectory() {
    fs::path folder = platform::Sandbox::current().caches() / "MediasCaches";
    // The folder is created if needed; the path is returned whatever the outcome.
    platform::files::makeFolders(folder, 0777);
    return folder.string();
}

void PlayerController::viewDidAppear(bool) {
    // The recognizer is added only on the first appearance; later appearances reuse it.
    if (!viewTap_) {
        viewTap_ = std::make_shared<TapGestureRecognizer>();
        viewTap_->addTarget("didTouch", [this](GestureRecognizer&) {
            // The tap does not cancel the view's touches: the view sees the touch end too.
            touchesEnded();
            didTouch();
        });
        view()->addGestureRecognizer(viewTap_);
    }
    auto& app = Application::shared();
    app.setStatusBarHidden(true);
    // Remote events and first-responder status let remoteControlReceivedWithEvent receive the
    // lock-screen and headset controls. leaveScreen undoes all three settings.
    app.beginReceivingRemoteControlEvents();
    becomeFirstResponder();
    // Uncovered (a notice closed over it): the video goes on from where it was.
    if (appeared_) {
        if (playingWhenCovered_) {
            engine().start();
            startPause->setImage(Image::named(kStopImage));
        }
        playingWhenCovered_ = false;
        return;
    }
    appeared_ = true;
    // Zero means the play button has not started the video yet; startPauseButtonAction sets it to
    // 1.
    openVideo = 0;
    if (waitingMode()) {
        progressSld->setHidden(true);
        curPosLbl->setHidden(true);
        durationLbl->setHidden(true);
        startPause->setImage(Image::named(kPlayImage));
        return;
    }
    // The same steps as startVideo, which the play button uses in waiting mode.
    currButtonAction();
    showActivityIndicator();
    progressSld->setHidden(false);
    curPosLbl->setHidden(false);
    durationLbl->setHidden(false);
    startPause->setImage(Image::named(kStopImage));
}

void PlayerController::showActivityIndicator() {
    if (!activityView) activityView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    Rect bounds = view()->bounds();
    Rect own = activityView->frame();
    // Centres the indicator. For example, bounds 320×480 and a 37×37 indicator give the origin
    // (141.5, 221.5).
    activityView->setFrame(
        Rect(bounds.width() / 2 - own.width() / 2, bounds.height() / 2 - own.height() / 2, own.width(), own.height()));
    // The indicator is added only once and reused afterwards.
    if (!activityView->superview()) view()->addSubview(activityView);
    activityView->startAnimating();
}

void PlayerController::didRotateFromInterfaceOrientation(platform::Orientation) {
    if (!activityView) return;
    Rect bounds = view()->bounds();
    Rect own = activityView->frame();
    activityView->setFrame(
        Rect(bounds.width() / 2 - own.width() / 2, bounds.height() / 2 - own.height() / 2, own.width(), own.height()));
}

// ---- playing ------------------------------------------------------------------------

std::optional<platform::Url> PlayerController::askDelegate(MediaRequest request, const char* what,
                                                          std::string& title, std::int64_t& position) {
    auto d = delegate.lock();
    // Calls the chosen delegate method through a member pointer. With no delegate, or no URL
    // returned, the result is empty and is logged.
    std::optional<platform::Url> url = d ? ((*d).*request)(title, position) : std::nullopt;
    if (!url) platform::debugLog("The player has no %s media", what);
    return url;
}

void PlayerController::currButtonAction() {
    std::string title;
    std::int64_t position = 0;
    // The title and position start empty and zero for the delegate to fill in; quicklyPlayMovie
    // does not use them.
    if (auto url = askDelegate(&PlayerControllerDelegate::playCtrlGetCurrMediaTitle, "current", title, position))
        quicklyPlayMovie(*url, title, position);
}

void PlayerController::prevButtonAction() {
    std::string title;
    std::int64_t position = 0;
    if (auto url = askDelegate(&PlayerControllerDelegate::playCtrlGetPrevMediaTitle, "previous", title, position))
        quicklyReplayMovie(*url, title, position);
}

void PlayerController::nextButtonAction() {
    std::string title;
    std::int64_t position = 0;
    if (auto url = askDelegate(&PlayerControllerDelegate::playCtrlGetNextMediaTitle, "next", title, position))
        quicklyReplayMovie(*url, title, position);
}

void PlayerController::quicklyPlayMovie(const platform::Url& url, const std::string&, std::int64_t) {
    engine().reset();
    // The screen stays awake while a video is open; quicklyStopMovie allows sleep again.
    Application::shared().setIdleTimerDisabled(true);
    const std::string& text = url.absoluteString();
    // Text without a scheme is taken as a name under Documents. For example, "clip.mp4" makes
    // videoURL the file URL of Documents/clip.mp4.
    if (text.find("://") == std::string::npos)
        videoURL = platform::Url::fileUrl((platform::Sandbox::current().documents() / text).string());
    else
        videoURL = url;
    // The engine receives the URL text as given.
    engine().setDataSource(text);
    engine().prepareAsync();
    startActivityWithMsg("Loading...");
}

void PlayerController::quicklyReplayMovie(const platform::Url& url, const std::string& title, std::int64_t seekToPos) {
    // Stopping first cancels the sync timer and clears the slider and labels before the new media
    // opens.
    quicklyStopMovie();
    quicklyPlayMovie(url, title, seekToPos);
}

void PlayerController::quicklyStopMovie() {
    engine().reset();
    // Cancelled so the timer does not write positions into the labels just reset.
    mSyncSeekTimer.cancel();
    progressSld->value = 0;
    // nullopt removes any cached-range segments from the slider.
    progressSld->setSegments(std::nullopt);
    curPosLbl->text = "00:00:00";
    durationLbl->text = "00:00:00";
    downloadRate->text.clear();
    mDuration = 0;
    mCurPostion = 0;
    stopActivity();
    setBtnEnableStatus(true);
    Application::shared().setIdleTimerDisabled(false);
}

void PlayerController::startVideo() {
    currButtonAction();
    showActivityIndicator();
    progressSld->setHidden(false);
    curPosLbl->setHidden(false);
    durationLbl->setHidden(false);
    startPause->setImage(Image::named(kStopImage));
}

void PlayerController::startActivityWithMsg(const std::string& message) {
    bubbleMsgLbl->setHidden(false);
    bubbleMsgLbl->text = message;
    if (activityView) activityView->startAnimating();
}

void PlayerController::stopActivity() {
    bubbleMsgLbl->setHidden(true);
    bubbleMsgLbl->text.clear();
    if (activityView) activityView->stopAnimating();
}

void PlayerController::setBtnEnableStatus(bool enabled) {
    startPause->setEnabled(enabled);
    prevBtn->setEnabled(enabled);
    nextBtn->setEnabled(enabled);
    modeBtn->setEnabled(enabled);
}

void PlayerController::startPauseButtonAction() {
    // In waiting mode the first press opens the video instead of toggling play.
    if (waitingMode() && openVideo == 0) {
        openVideo = 1;
        startVideo();
        return;
    }
    if (engine().isPlaying()) {
        engine().pause();
        startPause->setImage(Image::named(kPlayImage));
    } else {
        engine().start();
        startPause->setImage(Image::named(kStopImage));
    }
}

void PlayerController::syncUIStatus() {
    // Skipped during a drag or while buffering, so the timer does not move the thumb under the
    // user.
    if (progressDragging) return;
    mCurPostion = engine().getCurrentPosition();
    // Without a duration the slider stays at the start.
    progressSld->value =
        mDuration > 0 ? static_cast<float>(mCurPostion) / static_cast<float>(mDuration) : 0.0f;
    // Negative values are clamped to zero before the unsigned cast.
    curPosLbl->text = Utilities::timeToHumanString(static_cast<std::uint64_t>(std::max<std::int64_t>(0, mCurPostion)));
    durationLbl->text = Utilities::timeToHumanString(static_cast<std::uint64_t>(std::max<std::int64_t>(0, mDuration)));
}

// ---- seeking ------------------------------------------------------------------------

void PlayerController::progressSliderDownAction() { progressDragging = true; }

void PlayerController::dragProgressSliderAction() {
    // Only the label follows the drag. For example, 0.5 × 120000 shows 60000.
    auto ms = static_cast<std::int64_t>(progressSld->value * static_cast<float>(mDuration));
    curPosLbl->text = Utilities::timeToHumanString(static_cast<std::uint64_t>(std::max<std::int64_t>(0, ms)));
}

void PlayerController::progressSliderUpAction() {
    startActivityWithMsg("Buffering");
    // Seeks to the released value in duration units. The bubble stays until the buffering or
    // preparation reports clear it.
    engine().seekTo(static_cast<std::int64_t>(progressSld->value * static_cast<float>(mDuration)));
}

void PlayerController::progressSliderTapped(TapGestureRecognizer& recognizer) {
    // A highlighted slider is being dragged, so a tap is ignored to leave the drag in charge.
    if (progressSld->highlighted()) return;
    double width = progressSld->bounds().width();
    // A zero-width slider would divide by zero, so the tap is ignored.
    if (width <= 0) return;
    double p = recognizer.locationInView(progressSld.get()).x / width;
    // Maps the tap to the slider's range. For example, x 50 on a 200-wide slider gives p 0.25,
    // which is 0.25 on a 0–1 range and 30000 of a 120000 duration.
    float value = progressSld->minimumValue + static_cast<float>(p) * (progressSld->maximumValue - progressSld->minimumValue);
    animate(0.3, [&] { progressSld->value = value; });
    auto ms = static_cast<std::int64_t>(p * static_cast<double>(mDuration));
    curPosLbl->text = Utilities::timeToHumanString(static_cast<std::uint64_t>(std::max<std::int64_t>(0, ms)));
    startActivityWithMsg("Buffering");
    engine().seekTo(ms);
}

// ---- the controls' visibility -------------------------------------------------------

void PlayerController::touchesEnded() {
    // Toggles on the slider's state: a hidden slider shows all four views again, and a shown one
    // hides them.
    bool show = progressSld->hidden();
    progressSld->setHidden(!show);
    curPosLbl->setHidden(!show);
    durationLbl->setHidden(!show);
    headerView->setHidden(!show);
}

void PlayerController::didTouch() {
    isToggle = !isToggle;
    // Copied so the animation uses the state at the time of the tap.
    const bool toggled = isToggle;
    animate(0.5, [this, toggled] {
        if (toggled) {
            modeBtn->setAlpha(0);
            reset->setAlpha(0);
        } else {
            startPause->setAlpha(1);
            modeBtn->setAlpha(1);
            reset->setAlpha(1);
        }
    });
}

void PlayerController::switchVideoViewModeButtonAction() {
    // The index cycles 0, 1, 2, 3 and back to 0. The first press of a process moves from 0 to 1
    // and sets mode 2.
    gFillModeIndex = (gFillModeIndex + 1) % 4;
    engine().setFillMode(kFillModes[gFillModeIndex]);
}

// ---- remote control and leaving ---------------------------------------------------

void PlayerController::remoteControlReceivedWithEvent(const RemoteControlEvent& event) {
    switch (event.subtype) {
        case remote_control::Play: engine().start(); break;
        case remote_control::Pause: engine().pause(); break;
        case remote_control::TogglePlayPause:
            if (engine().isPlaying())
                engine().pause();
            else
                engine().start();
            break;
        // Next and previous ask the delegate and replay, as the on-screen buttons do.
        case remote_control::NextTrack: nextButtonAction(); break;
        case remote_control::PreviousTrack: prevButtonAction(); break;
        default: break;
    }
}

void PlayerController::stopObserving() {
    // Dropping the tokens stops the notification handlers, which capture this controller without
    // owning it.
    becameActive_.reset();
    resignsActive_.reset();
}

void PlayerController::leaveScreen() {
    // Undoes the status-bar, remote-control and responder settings made in viewDidAppear.
    Application::shared().setStatusBarHidden(false);
    Application::shared().endReceivingRemoteControlEvents();
    resignFirstResponder();
}

void PlayerController::goBackButtonAction() {
    // Play stops and the timer is cancelled before the engine is unset. playerClosed runs before
    // the dismissal, so the launcher's viewWillAppear already sees the flag.
    quicklyStopMovie();
    stopObserving();
    engine().unSetupPlayer();
    leaveScreen();
    if (playerClosed) playerClosed();
    dismissViewController(true);
}

void PlayerController::viewWillDisappear(bool) {
    // Covered by a screen (a notice's detail screen): the video pauses where it
    // is, with the engine kept; only the screen's going stops it and lets the
    // engine go.
    if (!isBeingDismissed()) {
        playingWhenCovered_ = engine().isPlaying();
        if (playingWhenCovered_) {
            engine().pause();
            startPause->setImage(Image::named(kPlayImage));
        }
        leaveScreen();
        return;
    }
    quicklyStopMovie();
    stopObserving();
    engine().unSetupPlayer();
    leaveScreen();
}

// Runs after both paths of viewWillDisappear, repeating leaveScreen.
void PlayerController::viewDidDisappear(bool) { leaveScreen(); }

// ---- the engine's reports -----------------------------------------------------------

void PlayerController::managerPreferences(VideoPlayerEngine& e) {
    // The engine calls this to take its manager settings; the values are passed as they stand.
    e.setDecodingSchemeHint(1);
    e.setAutoSwitchDecodingScheme(false);
}

void PlayerController::playerPreferences(VideoPlayerEngine& e) {
    e.setBufferSize(524288);
    e.setVideoQuality(16);
    e.setUseCache(true);
    // getCacheRootDirectory recreates the cache folder that viewDidLoad emptied.
    e.setCacheDirectory(getCacheRootDirectory());
}

void PlayerController::goOnPlaying() {
    // Does nothing, and leaves the image as it is, when play is already running.
    if (engine().isPlaying()) return;
    engine().start();
    startPause->setImage(Image::named(kStopImage));
}

void PlayerController::prepared() {
    // The duration is read before the sync timer starts, so the first sync divides by it.
    mDuration = engine().getDuration();
    // A screen that came over the player while the video opened: it starts once the player is in front.
    whenInFront([this] { engine().start(); });
    setBtnEnableStatus(true);
    stopActivity();
    // Replaces any earlier timer held in mSyncSeekTimer.
    mSyncSeekTimer = platform::RunLoop::main().every(1.0 / 3, [this] { syncUIStatus(); });
}

void PlayerController::playbackComplete() {
    // The end of a video leaves the screen as the back button does, once the player is in front.
    whenInFront([this] { goBackButtonAction(); });
}

void PlayerController::failed(const Error&) {
    stopActivity();
    setBtnEnableStatus(true);
    // The buttons are re-enabled so the user can leave or try other media.
    AlertView::make("", "URL Not Supported.", {}, "OK")->show();
}

// Clearing the flag lets the sync timer move the slider again.
void PlayerController::notSeekable() { progressDragging = false; }

void PlayerController::bufferingStart() {
    // Set so the sync timer leaves the slider alone during buffering.
    progressDragging = true;
    // Local media is not paused, and no bubble is shown for it.
    if (isLocal()) return;
    engine().pause();
    startPause->setImage(Image::named(kPlayImage));
    startActivityWithMsg("Buffering... 0%");
}

void PlayerController::bufferingUpdate(double percent) {
    // Updated only while the bubble shows. The percentage is truncated, so 42.7 shows
    // "Buffering... 42%".
    if (!bubbleMsgLbl->hidden()) bubbleMsgLbl->text = "Buffering... " + std::to_string(static_cast<int>(percent)) + "%";
}

void PlayerController::bufferingEnd() {
    if (!isLocal()) {
        engine().start();
        startPause->setImage(Image::named(kStopImage));
        stopActivity();
    }
    progressDragging = false;
    // After buffering, the controls' fade is toggled as if the screen had been tapped.
    didTouch();
}

void PlayerController::downloadRateUpdate(int kilobytesPerSecond) {
    // Local media shows no rate.
    if (isLocal())
        downloadRate->text.clear();
    else
        downloadRate->text = std::to_string(kilobytesPerSecond) + "KB/s";
}

void PlayerController::cacheNotAvailable() { progressSld->setSegments(std::nullopt); }

void PlayerController::cacheUpdate(const std::vector<std::int64_t>& positions) {
    // Without a duration the segments are left as they are, to avoid dividing by zero.
    if (mDuration <= 0) return;
    std::vector<float> segments;
    // For example, duration 120000 and positions {0, 60000} give the segments {0, 0.5}.
    for (std::int64_t p : positions) segments.push_back(static_cast<float>(p) / static_cast<float>(mDuration));
    progressSld->setSegments(std::move(segments));
}

// A fully cached video is marked as one segment from start to end.
void PlayerController::cacheComplete() { progressSld->setSegments(std::vector<float>{0.0f, 1.0f}); }

}  // namespace tovimar
