#pragma once
// Stateless helpers of the media screens: paths under the app's folders,
// MD5-based file names, human-readable sizes, times, dates and levels, tests on
// media URLs, file age, system-version tests, a first-time flag, colour
// conversions, volume and brightness, the backup-exclusion mark, an error alert
// and a raw video-frame dump. Everything runs on the caller's thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Url.h"
#include "platform/ui/Geometry.h"

namespace tovimar {

class Utilities {
public:
    using Date = std::chrono::system_clock::time_point;

    // Paths: the folder's path + "/" + name (folders from VAppInfo).
    static std::string bundlePath(const std::string& name);
    // In the bundle's folder for the first preferred language ("<lang>.lproj").
    static std::string localePath(const std::string& name);
    static std::string documentsPath(const std::string& name);
    static std::string cachesPath(const std::string& name);
    // cachesPath of a UTF-8 C string (none reads as empty).
    static std::string cachesPathWithCString(const char* name);
    static std::string preferencesPath(const std::string& name);

    // Whether a file or folder exists at the path.
    static bool fileIsExist(const std::string& path);
    // Makes the folder (and its parents) when nothing is at the path; errors are
    // ignored. Returns the path.
    static std::string getDirPathCreateIfNeed(const std::string& dirPath);
    static std::string getFilePathCreateIfNeed(const std::string& dirPath, const std::string& file);
    // The file named by the MD5 of `key` in the folder.
    static std::string getMD5FilePathCreateIfNeed(const std::string& dirPath, const std::string& key);
    // MD5 of the UTF-8 bytes up to the first zero byte, 32 lower-case hex digits.
    static std::string MD5StringWithKey(std::string_view key);

    // "1.50GB", "2MB", "2KB", "1023B": megabytes and kilobytes are rounded up by one.
    static std::string diskSizeToHumanString(std::uint64_t bytes);
    // "HH:MM:SS" of milliseconds; hours are not wrapped.
    static std::string timeToHumanString(std::uint64_t milliseconds);
    // The device's current time "HH:mm" in the device's time zone.
    static std::string getNowTimeForHumanString();
    // Short date and short time in the device's locale and time zone; no date
    // gives no string.
    static std::optional<std::string> dateTimeToHumanString(const std::optional<Date>& date);
    // Switches battery monitoring on; "80%" (-100% when the level is unknown).
    static std::string getBatteryLevelForHumanString();
    // "%d%%" of the fraction x 100, truncated.
    static std::string percentageToHumanString(float fraction);

    // Local media: a path, "file://localhost/", the media and photo libraries, or
    // the builder's service host over http.
    static bool isLocalMedia(const platform::Url& url);
    static bool isIPodOrCameraFile(const platform::Url& url);
    // Removes the item of a file URL; other URLs and errors are ignored.
    static void removeFileInSharingLibrary(const platform::Url& url);
    // Whether the item at `path` was modified at or before now - seconds; a
    // missing path or item counts as expired.
    static bool file(const std::string& path, std::int32_t isExpirationWithSeconds);

    // Numeric comparisons of the system version with `version`.
    static bool systemVersionIsHighOrEqualToIt(const std::string& version);
    static bool systemVersionIsEqualToIt(const std::string& version);
    // True (and remembered in the user defaults) the first time a key is asked
    // about; an empty key answers false and stores nothing.
    static bool isFirstTimeTouchHere(const std::string& key);
    // An alert with an "OK" button ("Unknown Error" / "Unknown Reason!" when not given).
    static void showErrorView(const std::optional<std::string>& title, const std::optional<std::string>& reason);
    // Marks the item of a file URL as excluded from backup; true when nothing is there.
    static bool addSkipBackupAttributeToItemAtURL(const platform::Url& url);

    // Colours from 0-255 components and from/to 0xRRGGBBAA numbers.
    static platform::ui::Color colorR(int r, int g, int b, int a);
    static platform::ui::Color colorWithRed(int r, int g, int b);
    static platform::ui::Color colorWithHexNumber(std::uint32_t hex);
    static std::uint32_t colorHexNumberWithUIColor(const platform::ui::Color& color);

    // The music player's volume and the screen's brightness (0 to 1).
    static float getCurSystemVolume();
    static void setCurSystemVolume(float volume);
    static float getCurSystemBright();
    static void setCurSystemBright(float brightness);

    // Writes a YUV 4:2:0 frame to `fileName` in the app's home folder: width and
    // height as 4-byte integers in the machine's byte order, then the Y plane
    // (w x h bytes) and the U and V planes ((w/2) x (h/2) bytes each), each copied
    // row by row from rows `linesize[i]` bytes apart. False when the file cannot
    // be written or the frame is not usable; a failed write leaves no partial file.
    static bool saveYUV420PDataToFile(const std::string& fileName, const std::uint8_t* y, const std::uint8_t* u,
                                      const std::uint8_t* v, const std::int32_t linesize[3], std::int32_t w,
                                      std::int32_t h);
};

}  // namespace tovimar
