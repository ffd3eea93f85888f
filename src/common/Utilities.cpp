/*
 * Collects static helpers for the media screens; they keep no state of their own. Folder paths
 * come from VAppInfo, flags come from the standard user defaults, and device readings come from
 * platform::Device. The path helpers build on one another, from getMD5FilePathCreateIfNeed through
 * getFilePathCreateIfNeed to getDirPathCreateIfNeed, so asking for a file path can create its
 * folder. The version tests, human-readable strings and colour conversions share the private
 * helpers compareVersions, truncateToInt and percentText.
 */
#include "common/Utilities.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "common/AppSettings.h"
#include "common/VAppInfo.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/BackupExclusion.h"
#include "platform/services/Device.h"
#include "platform/text/Crypto.h"
#include "platform/text/Locale.h"
#include "platform/ui/Alert.h"

namespace tovimar {

namespace fs = std::filesystem;
using platform::ui::Color;

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Float to integer as the device's conversion does it: toward zero, saturating
// at the integer's limits, NaN as 0 (instead of undefined behaviour).
int truncateToInt(double value) {
    if (std::isnan(value)) return 0;
    // Saturation keeps a huge product such as 1e12 at the int maximum instead of overflowing the
    // cast.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::string percentText(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", value);
    return text;
}

// The platform's numeric string comparison: runs of digits compare by value,
// every other character by its code; when one string is a prefix of the other,
// the shorter comes first.
int compareVersions(std::string_view a, std::string_view b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs are compared as whole numbers: in "10.2" against "9.3" the runs 10 and 9
        // differ in length, so 10 wins and the result is 1.
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t si = i, sj = j;
            while (i < a.size() && isDigit(a[i])) ++i;
            while (j < b.size() && isDigit(b[j])) ++j;
            std::string_view ra = a.substr(si, i - si), rb = b.substr(sj, j - sj);
            while (ra.size() > 1 && ra.front() == '0') ra.remove_prefix(1);
            while (rb.size() > 1 && rb.front() == '0') rb.remove_prefix(1);
            if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
            if (int c = ra.compare(rb); c != 0) return c < 0 ? -1 : 1;
            continue;
        }
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // All compared characters matched: "5.0.1" against "5.0" ends here with the first one longer,
    // giving 1.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// The local item a URL names: the path of a file URL, or of a bare path.
std::optional<std::string> itemPath(const platform::Url& url) {
    // A URL with no scheme counts only when its text starts with '/', so a relative path yields no
    // item.
    if (url.isFileUrl() || (url.scheme().empty() && startsWith(url.absoluteString(), "/"))) return url.path();
    return std::nullopt;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

void appendRows(std::string& out, const std::uint8_t* plane, std::int64_t stride, std::int64_t rowBytes,
                std::int64_t rows) {
    for (std::int64_t row = 0; row < rows; ++row)
        out.append(reinterpret_cast<const char*>(plane + row * stride), static_cast<std::size_t>(rowBytes));
}

}  // namespace

// Paths

std::string Utilities::bundlePath(const std::string& name) {
    return VAppInfo::sharedInstance().bundlePath() + "/" + name;
}

std::string Utilities::localePath(const std::string& name) {
    const auto& languages = platform::Device::current().preferredLanguages();
    // With no preferred language, the folder "en.lproj" is used.
    std::string language = languages.empty() ? "en" : languages.front();
    return bundlePath(language + ".lproj") + "/" + name;
}

std::string Utilities::documentsPath(const std::string& name) {
    return VAppInfo::sharedInstance().docmentsPath() + "/" + name;
}

std::string Utilities::cachesPath(const std::string& name) {
    return VAppInfo::sharedInstance().cachesPath() + "/" + name;
}

std::string Utilities::cachesPathWithCString(const char* name) { return cachesPath(name ? name : ""); }

std::string Utilities::preferencesPath(const std::string& name) {
    return VAppInfo::sharedInstance().preferencesPath() + "/" + name;
}

bool Utilities::fileIsExist(const std::string& path) { return !path.empty() && exists(path); }

std::string Utilities::getDirPathCreateIfNeed(const std::string& dirPath) {
    // Folders are made only when nothing exists at the path; a file already there is left in
    // place, and the path is still returned.
    if (!dirPath.empty() && !exists(dirPath)) platform::files::makeFolders(dirPath, 0777);
    return dirPath;
}

std::string Utilities::getFilePathCreateIfNeed(const std::string& dirPath, const std::string& file) {
    return getDirPathCreateIfNeed(dirPath) + "/" + file;
}

std::string Utilities::getMD5FilePathCreateIfNeed(const std::string& dirPath, const std::string& key) {
    return getFilePathCreateIfNeed(dirPath, MD5StringWithKey(key));
}

std::string Utilities::MD5StringWithKey(std::string_view key) {
    // find gives npos when the key has no zero byte, and substr then keeps the whole key.
    return platform::crypto::md5Hex(key.substr(0, key.find('\0')));
}

// Human-readable strings

std::string Utilities::diskSizeToHumanString(std::uint64_t bytes) {
    // Each unit is taken from what the larger units leave: 1572864 bytes gives g 0, m 1, k 512 and
    // prints "2MB" because the megabyte count is raised by one; exactly 1048576 also prints "2MB".
    constexpr std::uint64_t kG = 1ull << 30, kM = 1ull << 20, kK = 1ull << 10;
    std::uint64_t g = bytes / kG;
    std::uint64_t m = (bytes - g * kG) / kM;
    std::uint64_t k = (bytes - g * kG - m * kM) / kK;
    std::uint64_t b = bytes - g * kG - m * kM - k * kK;
    char text[64];
    if (g > 0)
        std::snprintf(text, sizeof text, "%.2fGB", static_cast<double>(bytes) / 1073741824.0);
    else if (m > 0)
        std::snprintf(text, sizeof text, "%lluMB", static_cast<unsigned long long>(m + 1));
    else if (k > 0)
        std::snprintf(text, sizeof text, "%lluKB", static_cast<unsigned long long>(k + 1));
    else
        std::snprintf(text, sizeof text, "%lluB", static_cast<unsigned long long>(b));
    return text;
}

std::string Utilities::timeToHumanString(std::uint64_t milliseconds) {
    std::uint64_t s = milliseconds / 1000;
    // Hours are not wrapped at a day: 90061000 ms gives s 90061, h 25, m 1, sec 1 and "25:01:01".
    std::uint64_t h = s / 3600;
    std::uint64_t m = (s - 3600 * h) / 60;
    std::uint64_t sec = s - 3600 * h - 60 * m;
    char text[64];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(h),
                  static_cast<unsigned long long>(m), static_cast<unsigned long long>(sec));
    return text;
}

std::string Utilities::getNowTimeForHumanString() {
    return platform::formatDateWithPattern(platform::currentDate(), "HH:mm");
}

std::optional<std::string> Utilities::dateTimeToHumanString(const std::optional<Date>& date) {
    if (!date) return std::nullopt;
    double seconds = std::chrono::duration<double>(date->time_since_epoch()).count();
    return platform::formatDate(seconds, platform::DateStyle::Short, platform::DateStyle::Short);
}

std::string Utilities::getBatteryLevelForHumanString() {
    auto& device = platform::Device::current();
    // Monitoring is turned on before the read; a level of -1 becomes -100 and prints "-100%".
    device.setBatteryMonitoringEnabled(true);
    return percentText(truncateToInt(device.batteryLevel() * 100.0f));
}

// 0.456 gives 45.6, which is truncated to "45%".
std::string Utilities::percentageToHumanString(float fraction) { return percentText(truncateToInt(fraction * 100.0f)); }

// Media URLs and file age

bool Utilities::isLocalMedia(const platform::Url& url) {
    const std::string& text = url.absoluteString();
    return startsWith(text, "/") || startsWith(text, "file://localhost/") || isIPodOrCameraFile(url);
}

bool Utilities::isIPodOrCameraFile(const platform::Url& url) {
    const std::string& text = url.absoluteString();
    return startsWith(text, "ipod-library://") || startsWith(text, "assets-library://") ||
           startsWith(text, "http://" + settings::builderServiceHost() + "/");
}

void Utilities::removeFileInSharingLibrary(const platform::Url& url) {
    if (!url.isFileUrl()) return;
    platform::files::removeAll(url.path());
}

bool Utilities::file(const std::string& path, std::int32_t isExpirationWithSeconds) {
    if (path.empty()) return true;
    std::error_code ec;
    auto modified = fs::last_write_time(path, ec);
    // A time that cannot be read, as for a missing file, counts as expired.
    if (ec) return true;
    auto modifiedAt = std::chrono::file_clock::to_sys(modified);
    auto limit = std::chrono::system_clock::now() - std::chrono::seconds(isExpirationWithSeconds);
    // With 60 seconds, an item changed 90 seconds ago lies before now minus 60 and is expired; one
    // changed 30 seconds ago is not.
    return modifiedAt <= limit;
}

// System, flags and alerts

bool Utilities::systemVersionIsHighOrEqualToIt(const std::string& version) {
    return compareVersions(platform::Device::current().systemVersion(), version) >= 0;
}

bool Utilities::systemVersionIsEqualToIt(const std::string& version) {
    return compareVersions(platform::Device::current().systemVersion(), version) == 0;
}

bool Utilities::isFirstTimeTouchHere(const std::string& key) {
    // An empty key names no place to remember anything: not a first time, nothing stored.
    if (key.empty()) return false;
    auto& defaults = platform::UserDefaults::standard();
    // Any value stored under the key marks it as already seen; a new key is stored with itself as
    // its value.
    if (defaults.hasKey(key)) return false;
    defaults.setString(key, key);
    defaults.synchronize();
    return true;
}

void Utilities::showErrorView(const std::optional<std::string>& title, const std::optional<std::string>& reason) {
    auto alert =
        platform::ui::AlertView::make(title.value_or("Unknown Error"), reason.value_or("Unknown Reason!"), {}, "OK");
    alert->show();
}

bool Utilities::addSkipBackupAttributeToItemAtURL(const platform::Url& url) {
    auto path = itemPath(url);
    // A URL naming no local item, or an item that does not exist, reports success without marking
    // anything.
    if (!path || !exists(*path)) return true;
    // The mark depends on the system version: 5.1 or later uses the backup-exclusion flag, exactly
    // 5.0.1 uses an extended attribute holding one byte of value 1, and any other version gets no
    // mark but still returns true.
    if (systemVersionIsHighOrEqualToIt("5.1")) return platform::setExcludedFromBackup(*path, true);
    if (systemVersionIsEqualToIt("5.0.1"))
        return platform::setExtendedAttribute(*path, "com.apple.MobileBackup", std::string(1, '\1'));
    return true;
}

// Colours, volume and brightness

Color Utilities::colorR(int r, int g, int b, int a) { return Color::rgba(r / 255.0, g / 255.0, b / 255.0, a / 255.0); }

Color Utilities::colorWithRed(int r, int g, int b) { return Color::rgba(r / 255.0, g / 255.0, b / 255.0, 1.0); }

Color Utilities::colorWithHexNumber(std::uint32_t hex) {
    // The number is read as 0xRRGGBBAA, so 0xFF000080 is red at alpha 128/255.
    return Color::rgba(((hex >> 24) & 0xFF) / 255.0, ((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0,
                       (hex & 0xFF) / 255.0);
}

std::uint32_t Utilities::colorHexNumberWithUIColor(const Color& color) {
    double red = 0, green = 0, blue = 0, alpha = 1;
    // Colours with 4 components keep their alpha, 3-component ones take alpha 1, and any other
    // count reads as opaque black, 0x000000FF.
    if (color.componentCount == 4) {
        red = color.red;
        green = color.green;
        blue = color.blue;
        alpha = color.alpha;
    } else if (color.componentCount == 3) {
        red = color.red;
        green = color.green;
        blue = color.blue;
    }
    // Each component is scaled to 0-255 and truncated: opaque red gives 0xFF0000FF, and a
    // component of 0.5 gives 127.
    auto byte = [](double v) { return static_cast<std::uint32_t>(truncateToInt(v * 255.0)) & 0xFFu; };
    return (byte(red) << 24) | (byte(green) << 16) | (byte(blue) << 8) | byte(alpha);
}

float Utilities::getCurSystemVolume() { return platform::Device::current().volume(); }

void Utilities::setCurSystemVolume(float volume) { platform::Device::current().setVolume(volume); }

float Utilities::getCurSystemBright() { return platform::Device::current().brightness(); }

void Utilities::setCurSystemBright(float brightness) { platform::Device::current().setBrightness(brightness); }

// Frame dump

bool Utilities::saveYUV420PDataToFile(const std::string& fileName, const std::uint8_t* y, const std::uint8_t* u,
                                      const std::uint8_t* v, const std::int32_t linesize[3], std::int32_t w,
                                      std::int32_t h) {
    // A zero width or height is allowed and writes only the 8-byte header; negative sizes are
    // refused.
    if (w < 0 || h < 0) return false;
    const std::int64_t width = w, height = h, halfWidth = w / 2, halfHeight = h / 2;
    const bool hasLuma = width > 0 && height > 0;
    // A width or height of 1 leaves no chroma planes, so u, v and their line sizes are then not
    // checked.
    const bool hasChroma = halfWidth > 0 && halfHeight > 0;
    // Rows are read `linesize` bytes apart, so a padded frame is copied straight;
    // a line size shorter than a row cannot describe the frame.
    if (hasLuma && (!y || !linesize || linesize[0] < width)) return false;
    if (hasChroma && (!u || !v || !linesize || linesize[1] < halfWidth || linesize[2] < halfWidth)) return false;

    std::string data;
    try {
        // Odd sizes round the chroma planes down: w 5, h 3 gives 2 x 1 chroma bytes per plane, and
        // the file holds 8 + 15 + 2 x 2 = 27 bytes.
        data.reserve(static_cast<std::size_t>(8 + width * height + 2 * halfWidth * halfHeight));
        data.append(reinterpret_cast<const char*>(&w), sizeof w);
        data.append(reinterpret_cast<const char*>(&h), sizeof h);
        if (hasLuma) appendRows(data, y, linesize[0], width, height);
        if (hasChroma) {
            appendRows(data, u, linesize[1], halfWidth, halfHeight);
            appendRows(data, v, linesize[2], halfWidth, halfHeight);
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    // The file goes into an existing folder only, as opening it for writing would.
    fs::path path = VAppInfo::sharedInstance().homePath() + "/" + fileName;
    std::error_code ec;
    // A folder named in fileName that does not exist is not created; the write is refused.
    if (!fs::is_directory(path.parent_path(), ec)) return false;
    // Written whole or not at all: a failed write leaves no partial frame.
    return platform::writeFileAtomically(path, data);
}

}  // namespace tovimar
