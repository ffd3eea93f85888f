// The audio player's engine: what the screen does when it loads and appears,
// the set-up, the track loader with its re-attach rule, the observation of the
// shared player, the offline rules and closing.

#include "media/AVPlayerSampleViewController.h"

#include <cmath>

#include "common/SingletonClass.h"
#include "media/AudioPlayerRules.h"
#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/MediaInput.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "platform/services/AudioSession.h"
#include "platform/services/KeepAlive.h"
#include "platform/text/Localization.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Application.h"

namespace tovimar {

using platform::AudioPlayer;
using platform::AudioPlayerItem;
using platform::PlayerStatus;
using platform::UserDefaults;

namespace {

// Where downloaded editions keep their audio; an address naming it plays the file.
constexpr const char* kNewStandMarker = "Documents/newStandData/";

// The screen that follows the shared player now (one per app).
struct SharedPlayerFollower {
    // A weak pointer, so a closed screen that nothing holds drops out. takeOverSharedPlayer reads
    // it to stop the previous follower.
    std::weak_ptr<AVPlayerSampleViewController> screen;
    // Fetched from the current environment's services on each call, so every caller in that
    // environment sees the same record.
    static SharedPlayerFollower& current() { return platform::Environment::current().service<SharedPlayerFollower>(); }
};

// The item for a track: a downloaded edition's file (kept inside the editions'
// folder, else a dead stream), or the address as given (which the media layer's
// opening rule checks). An address that is no URL gives a dead stream too.
std::shared_ptr<AudioPlayerItem> itemForTrack(const std::string& address, const std::optional<platform::Url>& url) {
    // An address containing the marker anywhere, not only at its start, is handled as an edition
    // file.
    if (address.find(kNewStandMarker) != std::string::npos) {
        auto folder = platform::Sandbox::current().documents() / "newStandData";
        auto resolved = platform::resolveMediaFile(address, {folder});
        // When resolution fails, the raw address becomes the file URL. The item is still limited
        // to the editions folder.
        return AudioPlayerItem::itemWithURL(platform::Url::fileUrl(resolved ? resolved->string() : address), {folder});
    }
    if (url) return AudioPlayerItem::itemWithURL(*url);
    return AudioPlayerItem::itemWithURL(*platform::Url::parse(""));
}

}  // namespace

// Moves each launch field into the screen. viewDidLoad later sets TrackCount to 0, which replaces
// the launched value.
AVPlayerSampleViewController::AVPlayerSampleViewController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      songArray(std::move(launch.songArray)),
      songArrayTitle(std::move(launch.songArrayTitle)),
      audioType(std::move(launch.audioType)),
      audioSongType(std::move(launch.audioSongType)),
      imageUrl(std::move(launch.imageUrl)),
      appName(std::move(launch.appName)),
      disableAutoalbum(std::move(launch.disableAutoalbum)),
      pubDateArray(std::move(launch.pubDateArray)),
      sendcontroller(std::move(launch.sendcontroller)),
      ReadPage(std::move(launch.ReadPage)),
      TrackCount(launch.TrackCount) {}

AVPlayerSampleViewController::~AVPlayerSampleViewController() {
    // Cancelling both store requests means their callbacks do not run for this screen once it is
    // destroyed.
    storeLookup_.cancel();
    storeSearch_.cancel();
}

std::shared_ptr<AVPlayerSampleViewController> AVPlayerSampleViewController::self() {
    // Works only once the screen is owned by a shared_ptr. The cast narrows the pointer that
    // shared_from_this returns to this class.
    return std::static_pointer_cast<AVPlayerSampleViewController>(shared_from_this());
}

const std::shared_ptr<AudioPlayer>& AVPlayerSampleViewController::sharedPlayer() const {
    // singletonObj points at the same singleton, so both branches give the same player. Callers
    // get a reference to the singleton's pointer, so a later setAvPlayer shows through it.
    return (singletonObj ? *singletonObj : SingletonClass::singleton()).avPlayer();
}

bool AVPlayerSampleViewController::connected() {
    // Any status other than NotReachable counts as connected.
    return platform::Reachability::reachabilityForInternetConnection().currentReachabilityStatus() !=
           platform::NetworkStatus::NotReachable;
}

const std::string& AVPlayerSampleViewController::scrollingTitle() const {
    static const std::string none;
    // The static empty string keeps the returned reference valid when the label does not exist
    // yet.
    return albumLabel ? albumLabel->text : none;
}

const std::string& AVPlayerSampleViewController::currentTrackAddress() const {
    static const std::string none;
    // Bounds-checked: a negative TrackCount, or one at or past the end, gives the empty string.
    // For example, TrackCount 3 with three addresses gives "".
    if (TrackCount < 0 || static_cast<std::size_t>(TrackCount) >= songArray.size()) return none;
    return songArray[static_cast<std::size_t>(TrackCount)];
}

// ---- load and appearance ----

void AVPlayerSampleViewController::viewDidLoad() {
    // Every load starts at the first track, not playing.
    TrackCount = 0;
    isPlay = false;

    auto& session = platform::AudioSession::sharedInstance();
    session.setCategory(platform::AudioCategory::Playback, platform::kAudioCategoryOptionAllowBluetooth);
    session.setMode(platform::kAudioSessionModeDefault);
    session.setActive(true);
    auto& center = platform::NotificationCenter::defaultCenter();
    // This observer, like the volume and test observers below, is removed by stopFollowing and is
    // not added again by set-up.
    interruptionObservation_ =
        center.addObserver(platform::kAudioSessionInterruptionNotification,
                           [this](const platform::Notification& n) { handleAudioSessionInterruption(n); });

    // Must come before any outlet is touched; buyButton and everything after rely on it.
    buildLayout();
    buyButton->setHidden(true);
    singletonObj = &SingletonClass::singleton();

    layoutForKindAtLoad();
    restoreVolumeAtLoad();

    volumeObservation_ = center.addObserver(platform::kSystemVolumeDidChangeNotification,
                                            [this](const platform::Notification& n) { volumeChanged(n); });
    // The test notification forgets the stored address, so the following track load always builds
    // a new item.
    testObservation_ =
        center.addObserver("TestNotification", [this](const platform::Notification& n) { receiveTestNotification(n); });
}

void AVPlayerSampleViewController::viewDidAppear(bool) {
    // Mirroring runs on every appearance, before the first-appearance check.
    mirrorTitleBarForRightToLeft();
    // The start belongs to the first appearance: uncovered later (a notice or
    // the share dialog closed over it) the screen goes on with what it plays,
    // with no set-up run again over it.
    if (started_) return;
    started_ = true;
    auto& defaults = UserDefaults::standard();
    // With auto-play on, set-up runs at once, whatever the stored address is.
    if (defaults.boolForKey("isAudioAutoPlay")) {
        playerInitialized();
        return;
    }
    // Re-attach when this screen's track is the one still playing.
    auto url = platform::Url::parse(currentTrackAddress());
    auto last = defaults.stringForKey("LastPlayAudioUrl");
    // This compares the stored address with the absoluteString form that loadRandomSong stores.
    // With no stored address, or a track address that does not parse, nothing starts here.
    if (url && last && *last == url->absoluteString()) playerInitialized();
}

// ---- set-up ----

void AVPlayerSampleViewController::takeOverSharedPlayer() {
    auto& follower = SharedPlayerFollower::current();
    // Only one screen follows at a time. A different live follower loses its timers and observers
    // first, while a repeat call on the same screen only sets the flag again.
    if (auto previous = follower.screen.lock(); previous && previous.get() != this) previous->stopFollowing();
    follower.screen = self();
    following_ = true;
}

void AVPlayerSampleViewController::stopFollowing() {
    // Clearing the flag also makes a pending album-art reply ignored. Everything that calls back
    // into this screen is dropped.
    following_ = false;
    audioUpdateTimer.cancel();
    forwardTimer.cancel();
    backwardTimer.cancel();
    offlineChecks_.cancelAll();
    timeObserver.reset();
    statusObservation_.reset();
    timedMetadataObservation_.reset();
    remoteObservations_.clear();
    remoteObserved_ = false;
    interruptionObservation_.reset();
    volumeObservation_.reset();
    testObservation_.reset();
    // This releases the keep-alive that back() may have taken.
    hold_.end();
}

void AVPlayerSampleViewController::playerInitialized() {
    takeOverSharedPlayer();
    // While this is set, loadRandomSong does not start its own artwork pass, so the pass begun
    // here covers the whole set-up.
    inSetUp_ = true;
    artwork_.beginPass();

    UserDefaults::standard().setBool(false, "isFromMute");
    temp = false;

    addSeekRecognizers();
    durationTimeText = "-:-";
    buyButton->setEnabled(false);
    buyButton->setHidden(true);

    displayForKindAtSetUp();

    // One clock per screen, however often set-up runs.
    if (!audioUpdateTimer.active())
        audioUpdateTimer = platform::RunLoop::main().every(0.1, [this] { updateAudioTime(); });

    if (!isPlay) setStopLook();

    const auto& player = sharedPlayer();
    // The SetUp site reads names only, so the artwork chosen by displayForKindAtSetUp stays.
    if (player && player->status() == PlayerStatus::ReadyToPlay) readCommonMetadata(MetadataSite::SetUp);

    // A title of at most one character hides the share button. Otherwise the store is asked only
    // when connected, and a failed connection leaves the button as it is.
    if (platform::characterCount(songNameLabel->text) <= 1)
        btnShare->setHidden(true);
    else if (connected())
        checkshareavailable();

    wasPlaying = true;
    observeRemoteControlNotifications();
    // The track load runs with the set-up flag still set; the flag is cleared only afterwards.
    loadRandomSong();
    inSetUp_ = false;
}

// ---- the track loader ----

void AVPlayerSampleViewController::loadRandomSong() {
    // A track load outside a set-up chooses the artwork anew.
    if (!inSetUp_) artwork_.beginPass();
    auto& defaults = UserDefaults::standard();

    // An empty songArray creates no item and sets no end observer. The artwork, status and
    // now-playing steps below still run.
    if (!songArray.empty()) {
        // checkRadio becomes "Default" for a radio stream below. timedMetadataRule sets it to
        // "Radio".
        checkRadio.clear();
        const std::string& address = currentTrackAddress();
        auto addressUrl = platform::Url::parse(address);
        auto last = defaults.stringForKey("LastPlayAudioUrl");
        // Re-attaching needs an existing player and a stored address equal to this track's URL.
        // Only then does the running item go on.
        if (sharedPlayer() && addressUrl && last && *last == addressUrl->absoluteString()) {
            // The running item is this track: keep it, and show the names stored with it.
            m_pSpinner->stopAnimating();
            if (auto song = defaults.stringForKey("lastSongName"))
                songNameLabel->text = platform::percentDecodeUtf8(*song).value_or("");
            if (auto artist = defaults.stringForKey("lastArtistName"))
                artistNameLabel->text = platform::percentDecodeUtf8(*artist).value_or("");
        } else {
            // The address is stored before the item is replaced, so a later screen for the same
            // track re-attaches.
            if (addressUrl)
                defaults.setString(addressUrl->absoluteString(), "LastPlayAudioUrl");
            else
                defaults.removeObjectForKey("LastPlayAudioUrl");
            auto item = itemForTrack(address, addressUrl);
            singletonObj->setPlayerItem(item);
            if (!sharedPlayer())
                singletonObj->setAvPlayer(AudioPlayer::playerWithPlayerItem(item));
            else
                sharedPlayer()->replaceCurrentItemWithPlayerItem(item);

            // Any address containing .mp3 or .mp4 anywhere counts as a file, such as a stream
            // address with ?f=.mp3 in its query.
            bool file = address.find(".mp3") != std::string::npos || address.find(".mp4") != std::string::npos;
            if (!file && audioType == audio::kCustomRadio) {
                checkRadio = "Default";
                observeSharedItemTimedMetadata();
                onAirLabel->setHidden(false);
            } else {
                observeSharedPlayerStatus();
                onAirLabel->setHidden(true);
            }
        }

        // This runs on every path, including re-attach. On the radio path it replaces the
        // observation made just above.
        observeSharedItemTimedMetadata();
        // The player is non-null here: either the re-attach test checked it or it was just
        // created.
        const auto& player = sharedPlayer();
        double duration = 0;
        // A duration that is not numeric leaves 0, so the end boundary is at time 0. A numeric
        // 203.6 seconds rounds to 204.
        if (auto item = player->currentItem(); item && item->duration().isNumeric())
            duration = item->duration().toSeconds();
        // The end of the track (as it was known when it loaded) moves to the next one.
        timeObserver.reset();
        timeObserver =
            player->addBoundaryTimeObserverForTimes({platform::MediaTime::make(std::llround(duration), 1)}, [this] {
                // Reset before nextButtonTapped, so this observer is gone before a new track load
                // installs another.
                timeObserver.reset();
                nextButtonTapped();
            });
    }

    // Runs on every call, including when songArray is empty.
    artworkOfTrackLoader();

    const auto& player = sharedPlayer();
    // The status is read once. When it is not ready, the screen shows Off Air and stops the
    // spinner. When it is ready, it starts the spinner and reads the metadata.
    PlayerStatus status = player ? player->status() : PlayerStatus::Unknown;
    if (status != PlayerStatus::ReadyToPlay) {
        onAirLabel->text = platform::localized("Off Air");
        m_pSpinner->stopAnimating();
    }
    platform::ui::Application::shared().beginReceivingRemoteControlEvents();
    if (status == PlayerStatus::ReadyToPlay) {
        startSpinnerInFront();
        readCommonMetadata(MetadataSite::TrackLoader);
    }
    publishNowPlaying(NowPlayingSite::TrackLoader);
    // Each load adds another 20-second check. Earlier checks stay pending until stopFollowing
    // cancels all of them.
    scheduleOfflineCheck();
}

void AVPlayerSampleViewController::observeSharedPlayerStatus() {
    // One observation per key path: a new one replaces the one before.
    statusObservation_ = sharedPlayer()->addObserver(
        platform::kKeyPathStatus, [this](const platform::Notification&) { observeValueForKeyPath("status"); });
}

void AVPlayerSampleViewController::observeSharedItemTimedMetadata() {
    // The observation is tied to the current item, so it must be made after the item is replaced.
    // With no item, the previous observation stays.
    auto item = sharedPlayer() ? sharedPlayer()->currentItem() : nullptr;
    if (!item) return;
    timedMetadataObservation_ =
        item->addObserver(platform::kKeyPathTimedMetadata,
                          [this](const platform::Notification&) { observeValueForKeyPath("timedMetadata"); });
}

void AVPlayerSampleViewController::scheduleOfflineCheck() {
    offlineChecks_.add(platform::RunLoop::main().after(20.0, [this] { stopActivityIndicaterWhileOffline(); }));
}

// ---- observation ----

void AVPlayerSampleViewController::observeValueForKeyPath(const std::string& keyPath) {
    auto& defaults = UserDefaults::standard();
    // Offline, only the flag is stored: no labels, now-playing information or stored names change.
    if (!connected()) {
        defaults.setBool(true, "AudioFromOffline");
        return;
    }
    if (keyPath == platform::kKeyPathTimedMetadata) {
        timedMetadataRule();
    } else if (keyPath == platform::kKeyPathStatus) {
        const auto& player = sharedPlayer();
        if (player && player->status() == PlayerStatus::ReadyToPlay) {
            readCommonMetadata(MetadataSite::Observation);
        } else {
            onAirLabel->text = platform::localized("Off Air");
            m_pSpinner->stopAnimating();
        }
    }
    // Published after either key path, and also after any other key path.
    publishNowPlaying(NowPlayingSite::Observation);
    if (platform::characterCount(songNameLabel->text) > 1)
        checkshareavailable();
    else
        btnShare->setHidden(true);
    // These names are what a later re-attach in loadRandomSong shows.
    storeLastNames();
}

void AVPlayerSampleViewController::storeLastNames() {
    auto& defaults = UserDefaults::standard();
    defaults.setString(songNameLabel->text, "lastSongName");
    defaults.setString(artistNameLabel->text, "lastArtistName");
    defaults.synchronize();
}

// ---- offline rules and interruptions ----

void AVPlayerSampleViewController::stopActivityIndicaterWhileOffline() {
    // Only a custom radio gets the offline rule.
    if (audioType != audio::kCustomRadio) return;
    // Both texts must still hold their starting values, meaning nothing has played since the check
    // was scheduled.
    if (currentTimeLabel->text == "0:00" && onAirLabel->text == "On Air") {
        onAirLabel->text = platform::localized("Off Air");
        m_pSpinner->stopAnimating();
    }
}

void AVPlayerSampleViewController::receiveTestNotification(const platform::Notification&) {
    UserDefaults::standard().removeObjectForKey("LastPlayAudioUrl");
    loadRandomSong();
}

void AVPlayerSampleViewController::handleAudioSessionInterruption(const platform::Notification& notification) {
    const auto& info = notification.userInfo;
    if (!info.is_object()) return;
    auto number = [&info](const char* key) {
        auto it = info.find(key);
        // A missing or non-integer value reads as -1.
        return it != info.end() && it->is_number_integer() ? it->get<int>() : -1;
    };
    // Playback resumes only when the interruption has ended and the resume option is set.
    if (number(platform::kAudioSessionInterruptionTypeKey) == platform::kAudioSessionInterruptionEnded &&
        number(platform::kAudioSessionInterruptionOptionKey) == platform::kAudioSessionInterruptionOptionShouldResume)
        playButtonTapped();
}

// ---- closing ----

void AVPlayerSampleViewController::back() {
    // The player is handed back before the page is told, and both happen before dismissal.
    if (sendcontroller.handBackAudioPlayer) sendcontroller.handBackAudioPlayer(sharedPlayer());
    if (auto page = ReadPage.lock()) page->stringByEvaluatingJavaScriptFromString("backfromaudiopage()");
    // A screen that follows the shared player goes on doing so after it closes.
    if (following_) hold_ = platform::KeepAlive::current().keep(self(), "AVPlayerSampleViewController");
    dismissViewController(true);
}

}  // namespace tovimar
