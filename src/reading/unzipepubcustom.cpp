#include "reading/unzipepubcustom.h"

#include <stdlib.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Queues.h"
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

// A new empty folder beside `path`, named after it; no value when none can be made.
std::optional<fs::path> siblingFolder(const fs::path& path, const std::string& purpose) {
    std::string pattern = path.string() + "." + purpose + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return fs::path(pattern);
}

// Puts the extracted folder at the archive's path. The archive moves aside
// first and is deleted only once the folder is in place; on a failure it goes
// back where it was.
bool replaceArchiveByFolder(const fs::path& archive, const fs::path& folder) {
    auto aside = siblingFolder(archive, "replaced");
    if (!aside) return false;
    fs::path parked = *aside / archive.filename();
    std::error_code ec;
    fs::rename(archive, parked, ec);
    if (ec) {
        fs::remove(*aside, ec);
        return false;
    }
    fs::rename(folder, archive, ec);
    if (ec) {
        std::error_code ignored;
        fs::rename(parked, archive, ignored);
        fs::remove_all(*aside, ignored);
        return false;
    }
    fs::remove_all(*aside, ec);
    return true;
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
    auto folder = siblingFolder(archive, "unpacking");
    bool ok = folder && zip.extractTo(*folder);
    zip.close();
    if (ok) ok = replaceArchiveByFolder(archive, *folder);
    if (ok) return;
    std::error_code ec;
    if (folder) fs::remove_all(*folder, ec);
    showMessage(variantText(variant_, "Error"), variantText(variant_, "An unknown error occured"), variantText(variant_, "OK"));
}

void EpubUnpacker::foundRootPath(const std::string& rootPath) {
    auto package = reading::packagePath(bookFolder_, rootPath);
    std::error_code ec;
    if (package) _rootPath = reading::rootPathOf(*package);
    if (package && fs::is_regular_file(*package, ec)) {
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
