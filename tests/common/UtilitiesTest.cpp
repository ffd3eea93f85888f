/*
 * Tests the Utilities helpers and VAppInfo folders inside an AppWorld, whose home folder,
 * defaults, device and run-loop clock are what the helpers read. Covered areas are folder and path
 * building, MD5 keys, size, time and percentage texts, clock and date texts in the device's time
 * zone, and media URL classification. Also covered are file removal and expiry, system version
 * comparison, first-touch flags, error alerts, colour packing, volume and brightness, backup
 * marking by system version, and writing YUV 4:2:0 frames to a file. The helpers reach app state
 * through shared instances, so each test that needs state builds its own AppWorld before calling
 * them.
 */
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppWorld.h"
#include "common/AppSettings.h"
#include "common/Utilities.h"
#include "common/VAppInfo.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/services/BackupExclusion.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"

using platform::Url;
using platform::ui::Color;
using tovimar::Utilities;
using tovimar::VAppInfo;
using tovimar::test::AppWorld;
namespace fs = std::filesystem;

namespace {

// Parses a URL for a test case. A text that does not parse fails the test and yields a file URL
// for "/", so the remaining checks still run.
Url url(const std::string& text) {
    auto u = Url::parse(text);
    EXPECT_TRUE(u) << text;
    return u ? *u : Url::fileUrl("/");
}

// --- Folders and paths ---

TEST(VAppInfo, GivesTheAppFoldersAndMakesThemOnFirstUse) {
    AppWorld world;
    // Documents is removed first, so the final loop shows that VAppInfo recreates its folders when
    // they are asked for.
    fs::remove_all(world.home() / "Documents");
    auto& info = VAppInfo::sharedInstance();
    EXPECT_EQ(&VAppInfo::sharedInstance(), &info);
    EXPECT_EQ(info.homePath(), world.home().string());
    EXPECT_EQ(info.docmentsPath(), (world.home() / "Documents").string());
    // Caches and preferences each get their own kPlayerFolder subfolder; home and Documents do
    // not.
    EXPECT_EQ(info.cachesPath(), (world.home() / "Library/Caches" / VAppInfo::kPlayerFolder).string());
    EXPECT_EQ(info.preferencesPath(), (world.home() / "Library/Preferences" / VAppInfo::kPlayerFolder).string());
    EXPECT_EQ(info.bundlePath(), fs::absolute(world.bundle()).string());
    for (const auto& folder : {info.homePath(), info.docmentsPath(), info.cachesPath(), info.preferencesPath()})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST(Utilities, PathsJoinTheAppFoldersAndTheName) {
    AppWorld world;
    auto& info = VAppInfo::sharedInstance();
    // Each helper joins its folder and the name with a single "/".
    EXPECT_EQ(Utilities::bundlePath("www/index.html"), info.bundlePath() + "/www/index.html");
    EXPECT_EQ(Utilities::documentsPath("a.mp3"), info.docmentsPath() + "/a.mp3");
    EXPECT_EQ(Utilities::cachesPath("seg"), info.cachesPath() + "/seg");
    EXPECT_EQ(Utilities::cachesPathWithCString("s\xc3\xa9g"), info.cachesPath() + "/s\xc3\xa9g");
    // A null C string is treated as empty, which leaves the caches folder with a trailing slash.
    EXPECT_EQ(Utilities::cachesPathWithCString(nullptr), info.cachesPath() + "/");
    EXPECT_EQ(Utilities::preferencesPath("p.plist"), info.preferencesPath() + "/p.plist");
    world.env().device().setPreferredLanguages({"fr", "en"});
    // The first preferred language chooses the .lproj folder in the bundle; here that is "fr".
    EXPECT_EQ(Utilities::localePath("Localizable.strings"), info.bundlePath() + "/fr.lproj/Localizable.strings");
}

TEST(Utilities, CreatesMissingFoldersForFilePaths) {
    AppWorld world;
    std::string dir = (world.home() / "tmp/a/b").string();
    EXPECT_FALSE(Utilities::fileIsExist(dir));
    // The folder is created but the file is not. fileIsExist is true for the new folder, false for
    // the missing file and false for an empty path.
    EXPECT_EQ(Utilities::getFilePathCreateIfNeed(dir, "x.bin"), dir + "/x.bin");
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(Utilities::fileIsExist(dir));
    EXPECT_FALSE(Utilities::fileIsExist(dir + "/x.bin"));
    // The MD5 form names the file by the MD5 hex digest of the key.
    EXPECT_EQ(Utilities::getMD5FilePathCreateIfNeed(dir, "key"), dir + "/" + Utilities::MD5StringWithKey("key"));
    EXPECT_FALSE(Utilities::fileIsExist(""));

    // Something other than a folder already at the path is left alone.
    std::string file = (world.home() / "tmp/plain").string();
    // When a regular file already sits at the folder path, its path is returned unchanged and the
    // file is neither replaced nor turned into a folder.
    tovimar::test::writeFile(file, "data");
    EXPECT_EQ(Utilities::getDirPathCreateIfNeed(file), file);
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(Utilities, MD5MatchesKnownVectorsAndStopsAtAZeroByte) {
    struct Case {
        std::string in, md5;
    };
    // Digests are lower-case hex. The last case shows that hashing stops at the first zero byte,
    // so the seven bytes "abc\0def" hash like "abc".
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utilities::MD5StringWithKey(c.in), c.md5) << c.in;
}

// --- Human-readable strings ---

TEST(Utilities, SizeTextsAtTheirBoundaries) {
    // Below 1024 the size is exact bytes. KB and MB use integer division plus one, so 1024 gives 1
    // + 1 = 2KB and 1048575 gives 1023 + 1 = 1024KB. From 1 GB up, two decimals are shown:
    // 1610612736 / 1073741824 = 1.50GB.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0B"},
        {1023, "1023B"},
        {1024, "2KB"},
        {1025, "2KB"},
        {2047, "2KB"},
        {2048, "3KB"},
        {1048575, "1024KB"},
        {1048576, "2MB"},
        {1073741823, "1024MB"},
        {1073741824, "1.00GB"},
        {1610612736, "1.50GB"},
        {5ull * 1073741824ull + 1, "5.00GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Utilities::diskSizeToHumanString(bytes), text) << bytes;
}

TEST(Utilities, TimeTextsAtTheirBoundaries) {
    // Milliseconds are cut down to whole seconds, and hours do not wrap at 24. For example,
    // 3723000 ms = 3723 s = 1 h 2 min 3 s, and 360000000 ms shows as 100 hours.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00:00:00"},       {999, "00:00:00"},     {1000, "00:00:01"},     {59999, "00:00:59"},
        {60000, "00:01:00"},   {65000, "00:01:05"},   {3599999, "00:59:59"},  {3600000, "01:00:00"},
        {3723000, "01:02:03"}, {3725000, "01:02:05"}, {86400000, "24:00:00"}, {360000000, "100:00:00"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(Utilities::timeToHumanString(ms), text) << ms;
}

TEST(Utilities, PercentagesAreTruncated) {
    // The fraction times 100 is truncated toward zero: 0.999 gives 99 and -0.015 gives -1. NaN
    // prints 0, and a value too large for an int prints the largest int.
    const std::pair<float, const char*> cases[] = {
        {0.999f, "99%"},
        {0.5f, "50%"},
        {0.0f, "0%"},
        {1.0f, "100%"},
        {-0.015f, "-1%"},
        // Values no integer holds do not fail.
        {std::numeric_limits<float>::quiet_NaN(), "0%"},
        {1e30f, "2147483647%"},
    };
    for (const auto& [fraction, text] : cases)
        EXPECT_EQ(Utilities::percentageToHumanString(fraction), text) << fraction;
}

TEST(Utilities, BatteryLevelSwitchesMonitoringOn) {
    AppWorld world;
    auto& device = world.env().device();
    // Monitoring starts off, and reading the level turns it on. The unknown level -1 gets no
    // special case and is formatted like any other fraction.
    device.setBatteryLevel(0.8f);
    EXPECT_FALSE(device.batteryMonitoringEnabled());
    EXPECT_EQ(Utilities::getBatteryLevelForHumanString(), "80%");
    EXPECT_TRUE(device.batteryMonitoringEnabled());
    device.setBatteryLevel(-1.0f);  // the level cannot be told
    EXPECT_EQ(Utilities::getBatteryLevelForHumanString(), "-100%");
}

// The device's calendar clock and time zone, never the machine's: the virtual
// clock's calendar starts at 2015-06-01 12:00 UTC.
TEST(Utilities, TimesAreTheDevicesClockInTheDevicesTimeZone) {
    // For each zone, a fresh AppWorld's clock reads as that zone's local time. Advancing the run
    // loop 10.5 hours moves the clock, and in Tokyo it crosses midnight: 21:00 + 10:30 = 07:30.
    struct Case {
        const char* zone;
        const char* now;
        const char* nowLater;  // 10 hours 30 minutes on
        const char* date;      // 2015-06-01 20:00 UTC
    };
    const Case cases[] = {
        {"UTC", "12:00", "22:30", "6/1/15, 8:00 PM"},
        {"Asia/Tokyo", "21:00", "07:30", "6/2/15, 5:00 AM"},
        {"America/Los_Angeles", "05:00", "15:30", "6/1/15, 1:00 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        AppWorld world;
        world.env().device().setTimeZone(c.zone);
        EXPECT_EQ(Utilities::getNowTimeForHumanString(), c.now);
        world.env().runLoop().advance(10.5 * 3600);
        EXPECT_EQ(Utilities::getNowTimeForHumanString(), c.nowLater);
        // One instant is formatted as a short date and 12-hour time in each device zone, so the
        // date as well as the hour can change. An absent date gives no text.
        auto date = std::chrono::system_clock::from_time_t(1433188800);
        EXPECT_EQ(Utilities::dateTimeToHumanString(date), c.date);
        EXPECT_FALSE(Utilities::dateTimeToHumanString(std::nullopt));
    }
}

// --- Media URLs and files ---

TEST(Utilities, LocalMediaByTheStartOfTheUrl) {
    AppWorld world;
    // Setting the builder service host makes http URLs on exactly that host, with a path, count as
    // both local and library-or-camera media.
    world.env().settings().set(tovimar::settings::kBuilderServiceHost, "media.example.test");
    struct Case {
        const char* url;
        bool local;
        bool libraryOrCamera;
    };
    const Case cases[] = {
        {"/var/mobile/a.mp4", true, false},
        {"file://localhost/var/a.mp4", true, false},
        {"file:///var/a.mp4", false, false},
        {"ipod-library://item/item.mp3?id=1", true, true},
        {"assets-library://asset/asset.MOV?id=1", true, true},
        {"http://media.example.test/v/a.mp4", true, true},
        {"http://media.example.test.evil.test/a.mp4", false, false},
        {"https://media.example.test/a.mp4", false, false},
        {"http://media.example.test", false, false},
        {"http://other.test/a.mp4", false, false},
        {"rtmp://media.example.test/live", false, false},
        {"a.mp4", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utilities::isLocalMedia(url(c.url)), c.local) << c.url;
        EXPECT_EQ(Utilities::isIPodOrCameraFile(url(c.url)), c.libraryOrCamera) << c.url;
    }
}

TEST(Utilities, RemovesOnlyItemsOfFileUrls) {
    AppWorld world;
    fs::path file = world.home() / "Documents/shared/a.txt";
    tovimar::test::writeFile(file, "x");
    // An http URL carrying the file's path removes nothing; only a file URL removes the item.
    // Removing an item that is already gone does nothing, and a file URL for a folder removes that
    // folder.
    Utilities::removeFileInSharingLibrary(url("http://localhost" + file.string()));
    EXPECT_TRUE(fs::exists(file));
    Utilities::removeFileInSharingLibrary(Url::fileUrl(file.string()));
    EXPECT_FALSE(fs::exists(file));
    Utilities::removeFileInSharingLibrary(Url::fileUrl(file.string()));  // already gone: nothing happens
    Utilities::removeFileInSharingLibrary(Url::fileUrl((world.home() / "Documents/shared").string()));
    EXPECT_FALSE(fs::exists(world.home() / "Documents/shared"));
}

TEST(Utilities, FileExpiry) {
    AppWorld world;
    // A missing file or an empty path counts as expired for every limit, including 0, negative
    // limits and both int extremes.
    for (int seconds : {0, 60, -60, 2147483647, -2147483647 - 1}) {
        EXPECT_TRUE(Utilities::file((world.home() / "missing.bin").string(), seconds)) << seconds;
        EXPECT_TRUE(Utilities::file("", seconds)) << seconds;
    }

    fs::path file = world.home() / "cached.bin";
    tovimar::test::writeFile(file, "x");
    auto now = fs::file_time_type::clock::now();
    fs::last_write_time(file, now - std::chrono::hours(2));
    // The file is two hours old, so it is past a one-hour limit (true) but within a three-hour one
    // (false). With its time set an hour ahead, its age is −1 hour: that is not past 0 (false) but
    // is past −2 hours (true).
    EXPECT_TRUE(Utilities::file(file.string(), 3600));       // modified before the limit
    EXPECT_FALSE(Utilities::file(file.string(), 3 * 3600));  // younger than the limit
    fs::last_write_time(file, now + std::chrono::hours(1));
    EXPECT_FALSE(Utilities::file(file.string(), 0));
    EXPECT_TRUE(Utilities::file(file.string(), -2 * 3600));
}

// --- System version, flags, alerts ---

TEST(Utilities, SystemVersionsCompareNumerically) {
    AppWorld world;
    auto& device = world.env().device();
    struct Case {
        const char* system;
        const char* given;
        bool highOrEqual;
        bool equal;
    };
    // Versions compare part by part as numbers, so 8.10 is above 8.9 and 10.0 is above 9.2. A
    // missing part does not count as zero: 8.4 is below 8.4.0 and not equal to it, while 8.4.1 is
    // above 8.4. Any system version is at or above an empty one.
    const Case cases[] = {
        {"5.0.1", "5.1", false, false}, {"5.1", "5.1", true, true},    {"5.1", "5.0.1", true, false},
        {"10.0", "9.2", true, false},   {"9.2", "10.0", false, false}, {"8.4", "8.4.0", false, false},
        {"8.4.1", "8.4", true, false},  {"8.10", "8.9", true, false},  {"8.4", "", true, false},
    };
    for (const auto& c : cases) {
        device.setSystemVersion(c.system);
        EXPECT_EQ(Utilities::systemVersionIsHighOrEqualToIt(c.given), c.highOrEqual) << c.system << " vs " << c.given;
        EXPECT_EQ(Utilities::systemVersionIsEqualToIt(c.given), c.equal) << c.system << " vs " << c.given;
    }
}

TEST(Utilities, FirstTimeTouchIsRememberedPerKey) {
    AppWorld world;
    // The first touch of a key stores the key as its own value and answers true. Later touches,
    // including those after the defaults are reloaded, answer false, and each key is tracked on
    // its own.
    EXPECT_TRUE(Utilities::isFirstTimeTouchHere("intro"));
    EXPECT_EQ(world.defaults().stringForKey("intro"), "intro");
    EXPECT_FALSE(Utilities::isFirstTimeTouchHere("intro"));
    EXPECT_TRUE(Utilities::isFirstTimeTouchHere("other"));
    world.defaults().reload();  // kept across launches
    EXPECT_FALSE(Utilities::isFirstTimeTouchHere("intro"));

    world.defaults().setBool(false, "flag");  // any value counts as seen
    EXPECT_FALSE(Utilities::isFirstTimeTouchHere("flag"));
}

TEST(Utilities, FirstTimeTouchWithAnEmptyKeyAnswersNoAndStoresNothing) {
    AppWorld world;
    // The defaults file is read before and after to show that an empty key writes nothing and is
    // never marked as seen.
    auto before = platform::readFile(world.defaults().file());
    EXPECT_FALSE(Utilities::isFirstTimeTouchHere(""));
    EXPECT_FALSE(Utilities::isFirstTimeTouchHere(""));
    EXPECT_FALSE(world.defaults().hasKey(""));
    EXPECT_EQ(platform::readFile(world.defaults().file()), before);
}

TEST(Utilities, ErrorAlertWithDefaultTexts) {
    AppWorld world;
    auto& app = platform::ui::Application::shared();
    // Shows an alert with the given title and message and a single OK button, placed on top.
    Utilities::showErrorView("Download failed", "The server did not answer.");
    auto alert = app.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Download failed");
    EXPECT_EQ(alert->message, "The server did not answer.");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK"}));

    // An absent title and message fall back to default texts. Tapping OK dismisses this alert and
    // leaves one alert visible.
    Utilities::showErrorView(std::nullopt, std::nullopt);
    alert = app.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Unknown Error");
    EXPECT_EQ(alert->message, "Unknown Reason!");
    EXPECT_TRUE(alert->tapButton("OK"));
    EXPECT_EQ(app.visibleAlerts().size(), 1u);
}

// --- Colours, volume, brightness ---

TEST(Utilities, ColoursFromComponentsAndNumbers) {
    // Components given in 0–255 are divided by 255, so 51 gives 0.2 and 102 gives 0.4.
    // colorWithRed sets alpha to 1. colorWithHexNumber reads 0xRRGGBBAA, so 0xCC gives alpha 0.8
    // and 0 gives a fully transparent black.
    const std::pair<Color, Color> cases[] = {
        {Utilities::colorR(255, 0, 51, 102), Color::rgba(1.0, 0.0, 0.2, 0.4)},
        {Utilities::colorWithRed(255, 0, 51), Color::rgba(1.0, 0.0, 0.2, 1.0)},
        {Utilities::colorWithHexNumber(0xFF0033CCu), Color::rgba(1.0, 0.0, 0.2, 0.8)},
        {Utilities::colorWithHexNumber(0u), Color::rgba(0, 0, 0, 0)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

TEST(Utilities, ColourToNumber) {
    // Each component is multiplied by 255, truncated into a byte and packed red first, alpha last:
    // 0.5 × 255 = 127.5 gives 0x7F, and 0.25 × 255 = 63.75 gives 0x3F. Color::white(0.5) and
    // Color::clear() both pack to 255, and 300 & 0xFF = 44 = 0x2C.
    const std::pair<Color, std::uint32_t> cases[] = {
        {Color::rgba(1, 0, 0, 1), 0xFF0000FFu},
        {Color{1, 0, 0, 0.25, 3}, 0xFF0000FFu},  // alpha stays 1 with three components
        {Color::rgba(0.5, 0.25, 1, 0.5), 0x7F3FFF7Fu},
        {Color::white(0.5), 255u},  // a grey level
        {Color::clear(), 255u},
        // Out-of-range components keep their low 8 bits.
        {Color::rgba(300 / 255.0, 0, 0, 1), 0x2C0000FFu},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Utilities::colorHexNumberWithUIColor(cases[i].first), cases[i].second) << "case " << i;
    // Unpacking each number and packing it again gives back the same number, including the
    // all-zero and all-ones patterns.
    for (std::uint32_t n : {0x12345678u, 0xFFFFFFFFu, 0x00000000u, 0x80FF01FEu})
        EXPECT_EQ(Utilities::colorHexNumberWithUIColor(Utilities::colorWithHexNumber(n)), n) << std::hex << n;
}

TEST(Utilities, VolumeAndBrightnessOfTheDevice) {
    AppWorld world;
    // Values set through Utilities reach the device, and the Utilities getters read them back.
    Utilities::setCurSystemVolume(0.25f);
    EXPECT_FLOAT_EQ(Utilities::getCurSystemVolume(), 0.25f);
    EXPECT_FLOAT_EQ(world.env().device().volume(), 0.25f);
    Utilities::setCurSystemBright(0.75f);
    EXPECT_FLOAT_EQ(Utilities::getCurSystemBright(), 0.75f);
    EXPECT_FLOAT_EQ(world.env().device().brightness(), 0.75f);
}

// --- Backup exclusion ---

TEST(Utilities, BackupExclusionSetsTheResourceValueOnCurrentSystems) {
    AppWorld world;
    fs::path file = world.home() / "Documents/book.epub";
    tovimar::test::writeFile(file, "x");
    // On system 8.4, only the resource value is set; the extended attribute stays absent.
    world.env().device().setSystemVersion("8.4");
    EXPECT_TRUE(Utilities::addSkipBackupAttributeToItemAtURL(Url::fileUrl(file.string())));
    EXPECT_TRUE(platform::isExcludedFromBackup(file));
    EXPECT_FALSE(platform::extendedAttribute(file, "com.apple.MobileBackup"));
}

TEST(Utilities, BackupExclusionOnOlderSystems) {
    AppWorld world;
    auto& device = world.env().device();
    fs::path older = world.home() / "Documents/old.epub";
    tovimar::test::writeFile(older, "x");
    if (!platform::setExtendedAttribute(older, "probe", "1"))
        GTEST_SKIP() << "the temporary folder keeps no extended attributes";
    // On 5.0.1, the single byte 1 is written as the extended attribute, and the resource value
    // stays unset.
    device.setSystemVersion("5.0.1");
    EXPECT_TRUE(Utilities::addSkipBackupAttributeToItemAtURL(Url::fileUrl(older.string())));
    EXPECT_EQ(platform::extendedAttribute(older, "com.apple.MobileBackup"), std::string(1, '\1'));
    EXPECT_FALSE(platform::isExcludedFromBackup(older));

    // Before that, nothing is marked and the answer is still YES.
    fs::path oldest = world.home() / "Documents/oldest.epub";
    tovimar::test::writeFile(oldest, "x");
    device.setSystemVersion("4.3");
    EXPECT_TRUE(Utilities::addSkipBackupAttributeToItemAtURL(Url::fileUrl(oldest.string())));
    EXPECT_FALSE(platform::isExcludedFromBackup(oldest));
    EXPECT_FALSE(platform::extendedAttribute(oldest, "com.apple.MobileBackup"));
}

TEST(Utilities, BackupExclusionOfAMissingItemIsYes) {
    AppWorld world;
    // A missing item answers true and the call does not create the file.
    EXPECT_TRUE(Utilities::addSkipBackupAttributeToItemAtURL(Url::fileUrl((world.home() / "none").string())));
    EXPECT_FALSE(fs::exists(world.home() / "none"));
}

// --- Frame dump ---

struct Frame {
    // linesize holds the row stride in bytes for Y, U and V. The chroma planes have half the width
    // and half the rows, rounded down.
    std::int32_t w, h;
    std::int32_t linesize[3];
    std::vector<std::uint8_t> y, u, v;
};

// A frame whose visible pixels hold their coordinates and whose padding holds 0xEE.
Frame makeFrame(std::int32_t w, std::int32_t h, std::int32_t padLuma, std::int32_t padChroma) {
    // Each stride is the visible width plus padding. With w = 6, padLuma 10 and padChroma 5, Y
    // rows are 16 bytes and U and V rows are 8 bytes, of which 6 and 3 are visible.
    Frame f{w, h, {w + padLuma, w / 2 + padChroma, w / 2 + padChroma}, {}, {}, {}};
    f.y.assign(static_cast<std::size_t>(f.linesize[0] * h), 0xEE);
    f.u.assign(static_cast<std::size_t>(f.linesize[1] * (h / 2)), 0xEE);
    f.v.assign(static_cast<std::size_t>(f.linesize[2] * (h / 2)), 0xEE);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            f.y[static_cast<std::size_t>(r * f.linesize[0] + c)] = static_cast<std::uint8_t>(r * 16 + c);
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            // U starts at 0x80 and V at 0xC0, so the planes cannot be mistaken for each other.
            // Every visible value in these frames stays below 0xEE, so any 0xEE found in the file
            // can only be copied padding.
            f.u[static_cast<std::size_t>(r * f.linesize[1] + c)] = static_cast<std::uint8_t>(0x80 + r * 8 + c);
            f.v[static_cast<std::size_t>(r * f.linesize[2] + c)] = static_cast<std::uint8_t>(0xC0 + r * 8 + c);
        }
    return f;
}

std::string expectedDump(const Frame& f) {
    // The expected file starts with width and height as 4-byte integers in the machine's byte
    // order. The visible bytes of Y, then U, then V follow, with no padding.
    std::string out(reinterpret_cast<const char*>(&f.w), 4);
    out.append(reinterpret_cast<const char*>(&f.h), 4);
    for (int r = 0; r < f.h; ++r)
        for (int c = 0; c < f.w; ++c) out += static_cast<char>(r * 16 + c);
    for (int r = 0; r < f.h / 2; ++r)
        for (int c = 0; c < f.w / 2; ++c) out += static_cast<char>(0x80 + r * 8 + c);
    for (int r = 0; r < f.h / 2; ++r)
        for (int c = 0; c < f.w / 2; ++c) out += static_cast<char>(0xC0 + r * 8 + c);
    return out;
}

struct FrameCase {
    const char* name;
    std::int32_t w, h, padLuma, padChroma;
    std::size_t size;  // of the file: the two sizes, then Y, U and V without padding
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameDump : public ::testing::TestWithParam<FrameCase> {};

// Rows are copied by their line size, so padding never reaches the file.
TEST_P(FrameDump, WritesTheSizesAndEveryPlaneRowByRow) {
    const auto& c = GetParam();
    AppWorld world;
    Frame f = makeFrame(c.w, c.h, c.padLuma, c.padChroma);
    // The file name is relative to the app's home folder, which is where the result is read back
    // from.
    ASSERT_TRUE(
        Utilities::saveYUV420PDataToFile("frame.yuv", f.y.data(), f.u.data(), f.v.data(), f.linesize, f.w, f.h));
    auto written = platform::readFile(world.home() / "frame.yuv");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), c.size);
    EXPECT_EQ(*written, expectedDump(f));
    EXPECT_EQ(written->find('\xEE'), std::string::npos);
}

// Expected size is 8 header bytes plus w × h luma plus two chroma planes of (w/2) × (h/2) bytes.
// 6×4 gives 8 + 24 + 6 + 6 = 44, and 5×3 gives 8 + 15 + 2 + 2 = 27, with the odd sizes rounding
// the chroma planes down.
INSTANTIATE_TEST_SUITE_P(Frames, FrameDump,
                         ::testing::Values(FrameCase{"Packed", 6, 4, 0, 0, 8u + 24u + 6u + 6u},
                                           FrameCase{"PaddedIsNotSkewed", 6, 4, 10, 5, 8u + 24u + 6u + 6u},
                                           FrameCase{"OddSizesTruncateTheChromaPlanes", 5, 3, 3, 1,
                                                     8u + 15u + 2u + 2u}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utilities, FrameDumpRefusesWhatItCannotWriteAndKeepsTheOldFile) {
    AppWorld world;
    Frame f = makeFrame(6, 4, 0, 0);
    tovimar::test::writeFile(world.home() / "kept.yuv", "old");
    // Strides shorter than the visible widths of 6 and 3.
    std::int32_t shortLines[3] = {5, 3, 3};
    struct Refused {
        const char* what;
        const char* file;
        const std::uint8_t* y;
        std::int32_t* lines;
        std::int32_t w;
    };
    // Each of these calls returns false without writing, so kept.yuv still holds its old text
    // afterwards.
    const Refused cases[] = {
        {"lines shorter than a row", "kept.yuv", f.y.data(), shortLines, f.w},
        {"a missing plane", "kept.yuv", nullptr, f.linesize, f.w},
        {"no line sizes", "kept.yuv", f.y.data(), nullptr, f.w},
        {"a negative width", "kept.yuv", f.y.data(), f.linesize, -6},
        // A file in a folder that does not exist cannot be opened.
        {"a folder that does not exist", "no/such/dir/f.yuv", f.y.data(), f.linesize, f.w},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Utilities::saveYUV420PDataToFile(c.file, c.y, f.u.data(), f.v.data(), c.lines, c.w, f.h))
            << c.what;
    EXPECT_EQ(platform::readFile(world.home() / "kept.yuv"), "old");
    // An empty frame is just its size.
    ASSERT_TRUE(Utilities::saveYUV420PDataToFile("empty.yuv", nullptr, nullptr, nullptr, nullptr, 0, 0));
    // With zero width and height, null planes and strides are accepted, and the file holds only
    // the two zero sizes: eight zero bytes.
    EXPECT_EQ(platform::readFile(world.home() / "empty.yuv"), std::string(8, '\0'));
}

}  // namespace
