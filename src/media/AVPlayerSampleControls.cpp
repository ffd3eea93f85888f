// The audio player's controls: the play/pause toggle, the 0.1 s clock that keeps
// the time texts, the play button and the spinner in step with the shared
// player, next and previous, the play list's jump, seeking while a seek button
// is held, the position slider, volume and mute, and the lock-screen controls.

#include "media/AVPlayerSampleViewController.h"
#include "media/AudioPlayerRules.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Localization.h"

namespace tovimar {

using platform::PlayerStatus;
using platform::UserDefaults;
using platform::ui::ControlState;
using platform::ui::GestureRecognizerState;
using platform::ui::Image;

namespace {

// Read afresh on every call, so a change to "isAudioAutoPlay" counts at its next use.
bool autoPlay() { return UserDefaults::standard().boolForKey("isAudioAutoPlay"); }

// Empty when there is no image or it gives no PNG data. These bytes are what "muteImage" stores
// and what restoreVolumeAtLoad compares.
std::vector<std::uint8_t> pngBytes(const std::optional<Image>& image) {
    auto png = image ? image->pngData() : std::nullopt;
    if (!png) return {};
    return {png->begin(), png->end()};
}

// The remote-control notices and what each one does.
enum class RemoteAction { Play, Pause, Next, Previous, None };
struct RemoteNotice {
    const char* name;
    RemoteAction action;
};
// Both "pause pressed" and "stop pressed" pause. "other pressed" is observed but leads to nothing.
constexpr RemoteNotice kRemoteNotices[] = {
    {"play pressed", RemoteAction::Play},         {"pause pressed", RemoteAction::Pause},
    {"stop pressed", RemoteAction::Pause},        {"forward pressed", RemoteAction::Next},
    {"backward pressed", RemoteAction::Previous}, {"other pressed", RemoteAction::None},
};

}  // namespace

// TrackCount and the optional sendcontroller callback receive the same index, so track changes
// that pass through here keep both in step.
void AVPlayerSampleViewController::setTrack(std::int64_t index) {
    TrackCount = index;
    if (sendcontroller.setTrackCount) sendcontroller.setTrackCount(index);
}

// ---- play/pause ----

void AVPlayerSampleViewController::playButtonTapped() {
    if (!autoPlay()) playerInitialized();
    std::string title = audio::trackTitle(songArrayTitle, TrackCount);
    const auto& player = sharedPlayer();
    // The look decides the branch. From the play look the screen switches to the stop look; it
    // plays with auto-play on or isPlay set, and otherwise pauses and sets isPlay. From the stop
    // look it switches to the play look and pauses.
    if (showsPlayLook()) {
        setStopLook();
        if (audioType == audio::kCustomRadio && checkRadio == "Default")
            onAirLabel->text = platform::localized("On Air");
        if (autoPlay() || isPlay) {
            if (player) player->play();
        } else {
            if (player) player->pause();
            isPlay = true;
        }
        wasPlaying = true;
        m_pSpinner->stopAnimating();
    } else if (showsStopLook()) {
        setPlayLook();
        if (player) player->pause();
        isPlay = true;
        wasPlaying = false;
    }
    // Radio keeps its own labels; only tracks put the title in both the song and album labels.
    if (audioType != audio::kCustomRadio) {
        songNameLabel->text = title;
        albumLabel->text = title;
    }
    scheduleOfflineCheck();
}

// ---- the clock ----

void AVPlayerSampleViewController::updateAudioTime() {
    const auto& player = sharedPlayer();
    auto item = player ? player->currentItem() : nullptr;
    // For radio the clock moves only while the item can keep up or its buffer is full. Otherwise a
    // playing screen showing "Off Air" falls back to the play look, any other playing screen shows
    // the spinner, and a stopped one hides it.
    if (audioType == audio::kCustomRadio) {
        if (item && (item->isPlaybackLikelyToKeepUp() || item->isPlaybackBufferFull())) {
            updateTimerValue();
        } else if (wasPlaying) {
            if (onAirLabel->text == "Off Air")
                setPlayLook();
            else
                startSpinnerInFront();
        } else {
            m_pSpinner->stopAnimating();
        }
    } else {
        // For tracks, the spinner at "0:00" shows only while wasPlaying is set.
        if (currentTimeLabel->text == "0:00") {
            if (wasPlaying)
                m_pSpinner->startAnimating();
            else
                m_pSpinner->stopAnimating();
        }
        updateTimerValue();
    }
    // This runs after both branches. Any status but ReadyToPlay, including no player at all (read
    // as Unknown), therefore ends with "Off Air" and no spinner, whatever the branches did.
    PlayerStatus status = player ? player->status() : PlayerStatus::Unknown;
    if (status != PlayerStatus::ReadyToPlay) {
        onAirLabel->text = platform::localized("Off Air");
        m_pSpinner->stopAnimating();
    }
}

void AVPlayerSampleViewController::updateTimerValue() {
    const auto& player = sharedPlayer();
    // While scrubbing, the time texts and slider are left as the user set them, but the look below
    // still follows the player.
    if (!scrubbing) {
        auto item = player ? player->currentItem() : nullptr;
        // A duration that is not numeric counts as 0, which also leaves the slider untouched.
        double duration = item && item->duration().isNumeric() ? item->duration().toSeconds() : 0;
        durationTimeText = audio::durationText(duration);

        // The first step after a set-up.
        if (!temp) {
            temp = true;
            setPlayLook();
            if (autoPlay()) playButtonTapped();
        }

        std::int64_t now = player ? audio::wholeSeconds(player->currentTime()) : 0;
        currentTimeLabel->text = audio::clockText(now);

        // The end of the track (as the texts tell it) moves to the next one.
        if (currentTimeLabel->text == durationTimeText) {
            setTrack(audio::nextTrackIndex(TrackCount, songArray.size()));
            std::string title = audio::trackTitle(songArrayTitle, TrackCount);
            albumLabel->text = title;
            songNameLabel->text = title;
            loadRandomSong();
            if (wasPlaying) playButtonTapped();
        }
        // The slider takes the played share: 30 s into a 120 s track gives 0.25.
        if (duration > 0) barSlider->value = static_cast<float>(static_cast<double>(now) / duration);
    }

    // A stopped player at "0:00" is started here and marked as playing, even while scrubbing.
    if (currentTimeLabel->text == "0:00" && !wasPlaying) {
        m_pSpinner->stopAnimating();
        if (player) player->play();
        wasPlaying = true;
        setStopLook();
    }

    // The look follows the player's rate. Playing with rate 0, or with no player, shows the play
    // look. A moving player shows the stop look, and once past "0:00" it also stops the spinner;
    // for the custom radio with checkRadio "Default" it sets "On Air".
    if (wasPlaying) {
        if (!player || player->rate() == 0) {
            m_pSpinner->stopAnimating();
            setPlayLook();
        } else {
            if (currentTimeLabel->text != "0:00") {
                m_pSpinner->stopAnimating();
                if (audioType == audio::kCustomRadio && checkRadio == "Default")
                    onAirLabel->text = platform::localized("On Air");
            }
            setStopLook();
        }
    } else {
        setPlayLook();
    }
}

// ---- next, previous, jump ----

void AVPlayerSampleViewController::nextButtonTapped() {
    // Resetting the clock text first, and setting the play look right before playButtonTapped,
    // makes the toggle start from the play look for the new track.
    currentTimeLabel->text = "0:00";
    songNameLabel->text.clear();
    artistNameLabel->text.clear();
    setTrack(audio::nextTrackIndex(TrackCount, songArray.size()));
    albumLabel->text = audio::trackTitle(songArrayTitle, TrackCount);
    loadRandomSong();
    setPlayLook();
    playButtonTapped();
    nextButton->setImage(Image::named("img_btn_next.png"));
}

void AVPlayerSampleViewController::backButtonTapped() {
    songNameLabel->text.clear();
    artistNameLabel->text.clear();
    currentTimeLabel->text = "0:00";
    setTrack(audio::previousTrackIndex(TrackCount, songArray.size()));
    albumLabel->text = audio::trackTitle(songArrayTitle, TrackCount);
    loadRandomSong();
    setPlayLook();
    playButtonTapped();
    previousButton->setImage(Image::named("img_btn_previous.png"));
}

// An index below 0 or past the list is ignored. Unlike next and back, the chosen track plays only
// if the old one was playing.
void AVPlayerSampleViewController::tocReturn(std::int64_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= songArray.size()) return;
    std::string title = audio::trackTitle(songArrayTitle, index);
    albumLabel->text = title;
    songNameLabel->text = title;
    setTrack(index);
    loadRandomSong();
    setPlayLook();
    if (wasPlaying) playButtonTapped();
    m_pSpinner->stopAnimating();
}

// ---- seeking ----

void AVPlayerSampleViewController::addSeekRecognizers() {
    // Guarded so that repeated calls add the recognizers only once.
    if (recognizersAdded_) return;
    recognizersAdded_ = true;
    auto forward = std::make_shared<platform::ui::LongPressGestureRecognizer>();
    forward->addTarget("handleLongPressforward:", [this](platform::ui::GestureRecognizer& r) { handleLongPressforward(r); });
    forwardButton->addGestureRecognizer(forward);
    auto backward = std::make_shared<platform::ui::LongPressGestureRecognizer>();
    backward->addTarget("handleLongPressbackword:",
                        [this](platform::ui::GestureRecognizer& r) { handleLongPressbackword(r); });
    backwordButton->addGestureRecognizer(backward);
}

void AVPlayerSampleViewController::forwordButtonTappedDown() {
    forwardButton->setImage(Image::named("img_btn_forward_pressed.png"));
}

void AVPlayerSampleViewController::backwordButtonTappedDown() {
    backwordButton->setImage(Image::named("img_btn_backward_pressed.png"));
}

// Began starts a 0.1 s repeat of forwardcontinues, so a 2 s hold makes about 20 calls of
// stepSeek(1.0). Ended stops the repeat and restores the image. Cancelled stops it and steps once
// more, and any other state adds one step.
void AVPlayerSampleViewController::handleLongPressforward(platform::ui::GestureRecognizer& recognizer) {
    switch (recognizer.state()) {
        case GestureRecognizerState::Began:
            forwardTimer = platform::RunLoop::main().every(0.1, [this] { forwardcontinues(); });
            break;
        case GestureRecognizerState::Ended:
            forwardButton->setImage(Image::named("img_btn_forward.png"));
            forwardTimer.cancel();
            break;
        case GestureRecognizerState::Cancelled:
            forwardTimer.cancel();
            forwardcontinues();
            break;
        default:
            forwardcontinues();
            break;
    }
}

void AVPlayerSampleViewController::handleLongPressbackword(platform::ui::GestureRecognizer& recognizer) {
    switch (recognizer.state()) {
        case GestureRecognizerState::Began:
            backwardTimer = platform::RunLoop::main().every(0.1, [this] { backwardcontinues(); });
            break;
        case GestureRecognizerState::Ended:
            backwordButton->setImage(Image::named("img_btn_backward.png"));
            backwardTimer.cancel();
            break;
        case GestureRecognizerState::Cancelled:
            backwardTimer.cancel();
            backwardcontinues();
            break;
        default:
            backwardcontinues();
            break;
    }
}

void AVPlayerSampleViewController::forwardcontinues() { stepSeek(1.0); }

void AVPlayerSampleViewController::backwardcontinues() { stepSeek(-1.0); }

// Pauses, seeks to audio::seekStep of the current time and delta with both MediaTime arguments
// zero, then plays again. Without a player it does nothing.
void AVPlayerSampleViewController::stepSeek(double delta) {
    const auto& player = sharedPlayer();
    if (!player) return;
    player->pause();
    player->seekToTime(audio::seekStep(player->currentTime(), delta), platform::MediaTime::zero(),
                       platform::MediaTime::zero());
    player->play();
}

// scrubbing stops updateTimerValue from touching the texts and slider; nothing in this file clears
// it.
void AVPlayerSampleViewController::userIsScrubbing() {
    setStopLook();
    scrubbing = true;
}

// ---- volume and mute ----

void AVPlayerSampleViewController::setMuteImage(const std::string& name) {
    // The image is stored as PNG under "muteImage" so that the next load can tell mute from
    // unmute.
    muteUnmuteBtn->setImage(Image::named(name));
    UserDefaults::standard().setData(pngBytes(muteUnmuteBtn->image()), "muteImage");
}

void AVPlayerSampleViewController::restoreVolumeAtLoad() {
    auto& defaults = UserDefaults::standard();
    volumeValue = defaults.floatForKey("volume");
    checkMute = defaults.boolForKey("checkMute");
    if (!checkMute) return;
    // A stored volume of 0.7 restores 0.7, and a stored 0 restores 0.4.
    float restored = volumeValue > 0 ? defaults.floatForKey("volume") : 0.4f;
    auto stored = defaults.dataForKey("muteImage");
    if (!stored) {
        volumeSlider->setValue(restored);
    } else if (*stored == pngBytes(Image::named("mute.png"))) {
        volumeSlider->setValue(0);
        muteUnmuteBtn->setImage(Image::named("mute.png"));
    } else {
        volumeSlider->setValue(restored);
        muteUnmuteBtn->setImage(Image::named("unmute.png"));
    }
}

void AVPlayerSampleViewController::muteUnmuteVolume() {
    auto& defaults = UserDefaults::standard();
    // The flag is written and synchronized before the volume changes, so volumeChanged skips the
    // next notice and clears the flag.
    defaults.setBool(true, "isFromMute");
    defaults.synchronize();
    checkMute = !checkMute;
    defaults.setBool(checkMute, "checkMute");
    const auto& player = sharedPlayer();
    if (checkMute) {
        // Muting remembers the slider value under "volume" and in volumeValue, then silences the
        // player and zeroes the slider.
        defaults.setFloat(volumeSlider->value(), "volume");
        volumeValue = volumeSlider->value();
        if (player) player->setVolume(0.0f);
        volumeSlider->setValue(0);
        setMuteImage("mute.png");
    } else {
        if (player) player->setVolume(1.0f);
        volumeSlider->setValue(volumeSlider->value() > 0 ? defaults.floatForKey("volume") : 0.4f);
        setMuteImage("unmute.png");
    }
}

void AVPlayerSampleViewController::volumeChanged(const platform::Notification&) {
    auto& defaults = UserDefaults::standard();
    if (defaults.boolForKey("isFromMute")) {
        // The change the mute button itself made.
        defaults.setBool(false, "isFromMute");
        return;
    }
    auto image = muteUnmuteBtn->image();
    if (image && image->name == "unmute.png") return;
    // From the mute look, a volume change unmutes: the slider value is stored, the player goes to
    // full volume and the unmute image is set.
    defaults.setFloat(volumeSlider->value(), "volume");
    if (const auto& player = sharedPlayer()) player->setVolume(1.0f);
    volumeSlider->setValue(defaults.floatForKey("volume"));
    setMuteImage("unmute.png");
    defaults.setFloat(volumeSlider->value(), "volume");
}

// ---- lock-screen controls ----

void AVPlayerSampleViewController::observeRemoteControlNotifications() {
    // Guarded so each notice is observed once; the tokens stay in remoteObservations_.
    if (remoteObserved_) return;
    remoteObserved_ = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto& notice : kRemoteNotices)
        remoteObservations_.push_back(
            center.addObserver(notice.name, [this](const platform::Notification& n) { handleNotification(n); }));
}

void AVPlayerSampleViewController::handleNotification(const platform::Notification& notification) {
    // The first entry with a matching name acts and ends the loop, and an unlisted name does
    // nothing.
    for (const auto& notice : kRemoteNotices) {
        if (notification.name != notice.name) continue;
        const auto& player = sharedPlayer();
        switch (notice.action) {
            case RemoteAction::Play:
                if (player) player->play();
                break;
            case RemoteAction::Pause:
                if (player) player->pause();
                break;
            case RemoteAction::Next:
                nextButtonTapped();
                break;
            case RemoteAction::Previous:
                backButtonTapped();
                break;
            case RemoteAction::None:
                break;
        }
        return;
    }
}

}  // namespace tovimar
