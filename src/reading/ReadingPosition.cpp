/*
 * Keeps a book's reading position as two integers in the user-defaults store. Every write first
 * checks the name against the app's own keys, writes one integer and flushes the store at once.
 * The read returns both halves, or zeros for a refused name.
 */
#include "reading/ReadingPosition.h"

#include <algorithm>
#include <iterator>

#include "platform/core/UserDefaults.h"

namespace tovimar::reading {

namespace {

// Every key the app itself keeps in the user-defaults store: configuration and
// theme keys, launch flags, push history and token, beacon notices, the media
// players' keys, the PDF book's zoom flag, the checkout's origin and the
// pedometer's settings and history.
// clang-format off
constexpr std::string_view kAppKeys[] = {
    "AudioFromOffline", "AutoUpdate", "BgImgData", "Bgimage", "Date", "HasLaunchedOnce", "LastPlayAudioUrl",
    "Steps", "Unit", "Value", "appCategory", "appID", "appMobIdBannerIphone", "appMobIdInterstitialIphone",
    "appName", "barBackgroundColor", "barTextColor", "barType", "buttonTextColor", "codepage", "couponIndex",
    "date", "firsttime", "geofencetocreate", "headerBarFont", "headerimage", "image",
    "ipadcustomlandscapeheaderimage", "ipadcustomportraitheaderimage", "iphonecustomlandscapeheaderimage",
    "iphonecustomportraitheaderimage", "isAudioAutoPlay", "isPageScrolled", "lang", "lastArtistName",
    "lastSongName", "latitude", "layout", "local", "localnotifivcationoption", "longitude", "message",
    "orderfrom", "planType", "primaryButtonBgColor", "reseller", "savedDeviceTokenID", "secondaryButtonBgColor",
    "selectedPage", "servernamekulo", "status", "text", "textcolor", "themecolor", "title", "useragent", "web",
    "webLink", "internalLink", "imageLink",
};
// clang-format on

bool isAppKey(std::string_view key) {
    // A linear search for an exact, case-sensitive match.
    return std::find(std::begin(kAppKeys), std::end(kAppKeys), key) != std::end(kAppKeys);
}

}  // namespace

// Example: "Moby" gives "Moby###Check".
std::string pageKey(std::string_view bookName) { return std::string(bookName) + "###Check"; }

// Both keys are tested because both are written: the name holds the spine index, the page key the
// page within it.
bool isUsableBookName(std::string_view bookName) { return !isAppKey(bookName) && !isAppKey(pageKey(bookName)); }

ReadingPosition storedReadingPosition(std::string_view bookName) {
    if (!isUsableBookName(bookName)) return {};
    auto& defaults = platform::UserDefaults::standard();
    return {defaults.integerForKey(std::string(bookName)), defaults.integerForKey(pageKey(bookName))};
}

bool storeSpineIndex(std::string_view bookName, std::int64_t spineIndex) {
    if (!isUsableBookName(bookName)) return false;
    auto& defaults = platform::UserDefaults::standard();
    // Value first, key second. Only this half is written.
    defaults.setInteger(spineIndex, std::string(bookName));
    // Flushed after each half, so a stored half is kept even when the other half is never written.
    defaults.synchronize();
    return true;
}

bool storePageInSpine(std::string_view bookName, std::int64_t pageInSpine) {
    if (!isUsableBookName(bookName)) return false;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(pageInSpine, pageKey(bookName));
    defaults.synchronize();
    return true;
}

}  // namespace tovimar::reading
