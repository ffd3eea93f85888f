#include "reading/unzipepubcustom.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <stdlib.h>

#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "reading/BookPaths.h"
#include "reading/ZipArchive.h"

namespace tovimar {

namespace fs = std::filesystem;

namespace {

void showMessage(const std::string& title, const std::string& message, const std::string& button) {
    platform::ui::AlertView::make(title, message, {}, button)->show();
}

// A new empty folder that can take the archive's place; no value when none can be made.
std::optional<fs::path> extractionFolder(const fs::path& archive) {
    std::string pattern = platform::temporaryPattern(archive);
    if (!platform::files::createTemporaryFolder(pattern, archive)) return std::nullopt;
    return fs::path(pattern);
}

// Puts the extracted folder at the archive's path: the two swap places in one
// step, and the archive, now at the folder's name, is deleted. A kill at any
// moment leaves the archive or the whole book at the path.
bool replaceArchiveByFolder(const fs::path& archive, const fs::path& folder) {
    if (platform::files::exchange(folder, archive)) {
        platform::files::remove(folder);
        return true;
    }
    if (errno != EINVAL) return false;
    // A file system that cannot swap: the archive is moved aside first (a kill
    // before the folder takes its place loses it), and back when the folder
    // cannot take its place.
    auto parked = platform::moveToTemporary(archive, archive);
    if (!parked) return false;
    if (!platform::files::rename(folder, archive)) {
        std::error_code ignored;
        if (!fs::exists(archive, ignored)) platform::files::rename(*parked, archive);
        platform::files::remove(*parked);
        return false;
    }
    platform::files::remove(*parked);
    return true;
}

reading::ZipLimits unpackLimits() {
    using platform::Settings;
    return {static_cast<std::uint64_t>(Settings::number(EpubUnpacker::kMaxUnpackedBytesKey)),
            Settings::number(EpubUnpacker::kMaxEntryRatioKey)};
}

}  // namespace

std::string EpubUnpacker::variantText(const Variant& variant, const std::string& english) {
    return variant.localised ? platform::localized(english) : english;
}

void EpubUnpacker::test() {
    if (_strFileName.empty()) return;
    readingPointer = std::count(_strFileName.begin(), _strFileName.end(), ',');
    auto archive = reading::archivePath(_strFileName);
    if (!archive) {
        platform::debugLog("unzipepubcustom: the archive path is refused");
        return;
    }
    unpack(*archive);

    // The check reads the folder that unpacking made (or found) at the path.
    bookFolder_ = *archive;
    _xmlHandler = std::make_unique<XMLHandler>();
    _xmlHandler->delegate = this;
    if (auto container = reading::insideFolder(bookFolder_, "META-INF/container.xml"))
        _xmlHandler->parseXMLFileAt(container->string());
}

void EpubUnpacker::unpack(const fs::path& archive) {
    reading::ZipArchive zip;
    if (!zip.open(archive)) return;  // no archive there (a book unpacked before, a file of another kind)
    auto folder = extractionFolder(archive);
    bool ok = folder && zip.extractTo(*folder, unpackLimits());
    zip.close();
    if (ok && replaceArchiveByFolder(archive, *folder)) return;
    if (folder) platform::files::removeAll(*folder);
    showMessage(variantText(variant_, "Error"), variantText(variant_, "An unknown error occured"),
                variantText(variant_, "OK"));
}

void EpubUnpacker::foundRootPath(const std::string& rootPath) {
    if (auto package = reading::existingPackage(bookFolder_, rootPath, _rootPath)) {
        _xmlHandler->parseXMLFileAt(package->string());
        return;
    }
    // On the parser's queue: the message goes to the main thread, without waiting.
    platform::dispatchMain([variant = variant_] {
        showMessage(variantText(variant, variant.missingPackageTitle), variantText(variant, "OPF File not found"),
                    variantText(variant, "OK"));
    });
}

}  // namespace tovimar
