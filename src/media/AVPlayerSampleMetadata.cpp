// How the audio player learns what plays and shows it: the common metadata of
// a file or stream (title, artist, embedded cover), the timed titles a radio
// sends ("Artist - Song"), the station rule, the Last.fm album-art look-up for
// a radio song, and the lock screen's now-playing information.

#include "common/AppSettings.h"
#include "media/AVPlayerSampleViewController.h"
#include "media/AudioLookups.h"
#include "media/AudioPlayerRules.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/net/Http.h"
#include "platform/net/RequestRecord.h"
#include "platform/net/Url.h"
#include "platform/text/Localization.h"
#include "platform/text/TextEscape.h"

namespace tovimar {

using platform::MetadataItem;
using platform::ui::Image;

namespace {

// Percent-decoded as UTF-8; empty when the text is not valid percent-encoding.
std::string decoded(const std::string& text) { return platform::percentDecodeUtf8(text).value_or(""); }

// A Last.fm reply is a small JSON object; anything longer is not read.
constexpr std::size_t kLookupMaxBytes = 1u << 20;

}  // namespace

// ---- common metadata ----

void AVPlayerSampleViewController::readCommonMetadata(MetadataSite site) {
    const auto& player = sharedPlayer();
    auto item = player ? player->currentItem() : nullptr;
    if (!item) return;
    const bool readArtwork = site != MetadataSite::SetUp;
    bool artistFound = false;
    for (const MetadataItem& m : item->commonMetadata()) {
        if (m.commonKey == platform::kMetadataCommonKeyTitle) {
            songNameLabel->text = decoded(m.stringValue);
        } else if (m.commonKey == platform::kMetadataCommonKeyArtist) {
            artistNameLabel->text = m.stringValue;
            artistFound = true;
        } else if (m.commonKey == platform::kMetadataCommonKeyArtwork && readArtwork && m.dataValue) {
            // The embedded cover is this pass's choice of artwork.
            artwork_.beginPass();
            artwork_.show(Image::fromData(*m.dataValue));
        }
    }
    if (site == MetadataSite::TrackLoader && !artistFound) artistNameLabel->text.clear();
    if (site == MetadataSite::SetUpCustom) publishNowPlaying(NowPlayingSite::SetUp);
}

// ---- timed metadata of a radio stream ----

void AVPlayerSampleViewController::timedMetadataRule() {
    const auto& player = sharedPlayer();
    auto item = player ? player->currentItem() : nullptr;
    if (!item) return;
    artwork_.beginPass();
    std::string text;
    // A copy: a rule below may start work that changes the item's list.
    const std::vector<MetadataItem> items = item->timedMetadata();
    for (const MetadataItem& m : items) {
        checkRadio = "Radio";
        if (m.commonKey == platform::kMetadataCommonKeyTitle) text = m.stringValue;
        onAirLabel->text = platform::localized("On Air");
        auto title = audio::splitTimedTitle(text);
        if (!title) {
            stationRule(text);
            continue;
        }
        songNameLabel->text = decoded(title->song);
        artistNameLabel->text = decoded(title->artist);
        if (platform::characterCount(songNameLabel->text) > 1 && platform::characterCount(artistNameLabel->text) > 1) {
            buyButton->setEnabled(true);
            buyButton->setHidden(false);
        }
        if (!title->song.empty() && !title->artist.empty())
            albumArtLookup(title->artist, title->song);
        else
            stationRule(text);
    }
}

void AVPlayerSampleViewController::stationRule(const std::string& timedTitle) {
    songNameLabel->text =
        platform::characterCount(timedTitle) <= 1 ? audio::trackTitle(songArrayTitle, TrackCount) : decoded(timedTitle);
    artistNameLabel->text.clear();
    if (!imageUrl.empty())
        artwork_.download(imageUrl);
    else
        artwork_.showBundleImage("sound_Cradio_pls.png");
}

void AVPlayerSampleViewController::albumArtLookup(const std::string& artist, const std::string& song) {
    platform::HttpRequest request;
    const std::string key = settings::lastFmApiKey();
    platform::maskInRequestRecord(key);  // the key travels in the query string; the record never shows it
    request.url = audio::lastFmTrackInfoUrl(settings::lastFmUrl(), key, artist, song);
    request.timeout = settings::lastFmTimeout();
    request.maxBodyBytes = kLookupMaxBytes;
    std::weak_ptr<AVPlayerSampleViewController> weak = self();
    const std::uint64_t pass = artwork_.pass();
    platform::HttpClient::sendAsync(request, [weak, pass](const platform::HttpResponse& response) {
        auto screen = weak.lock();
        // The screen went, stopped following the player, or chose other artwork since.
        if (!screen || !screen->following_ || screen->artwork_.pass() != pass) return;
        screen->albumArtReply(response.error == platform::http_error::None ? response.body : std::string());
    });
}

void AVPlayerSampleViewController::albumArtReply(const std::string& body) {
    auto reply = audio::readAlbumArtReply(body);
    if (!reply.replied) return;
    if (reply.hasImages && disableAutoalbum != "1")
        artwork_.download(reply.address);
    else if (!imageUrl.empty())
        artwork_.download(imageUrl);
    else
        artwork_.showBundleImage("sound_Cradio_pls.png");
}

// ---- now playing ----

void AVPlayerSampleViewController::publishNowPlaying(NowPlayingSite site) {
    platform::NowPlayingInfo info;
    if (!artistNameLabel->text.empty()) info.artist = artistNameLabel->text;
    if (!songNameLabel->text.empty()) info.title = songNameLabel->text;
    if (artwork_.hasImage()) {
        info.artwork = albumArtView->image();
    } else if (audioType == audio::kCustom && site != NowPlayingSite::SetUp) {
        if (!imageUrl.empty())
            artwork_.download(imageUrl);
        else
            artwork_.showBundleImage("sound_custom.jpg");
    }
    platform::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
}

}  // namespace tovimar
