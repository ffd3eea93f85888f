#include "common/Network.h"

#include <filesystem>
#include <system_error>

#include "common/AppSettings.h"
#include "platform/core/Environment.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Http.h"
#include "platform/services/BackupExclusion.h"

namespace tovimar {

namespace fs = std::filesystem;

namespace {

// Sets the backup-exclusion resource value of a file URL's item; a URL that names
// no local item fails like a missing item.
bool excludeFromBackup(const platform::Url& url, std::string* error) {
    if (!url.isFileUrl()) {
        if (error) *error = "not a file URL";
        return false;
    }
    return platform::setExcludedFromBackup(url.path(), true, error);
}

}  // namespace

platform::HttpClient::Handle Network::connectedToInternet(std::function<void(bool)> done) {
    platform::HttpRequest request;
    request.url = settings::connectivityCheckUrl();
    request.timeout = settings::connectivityTimeout();
    return platform::HttpClient::sendAsync(std::move(request), [done = std::move(done)](const platform::HttpResponse& r) {
        const bool text = r.error == platform::http_error::None && r.status != 0 && !r.body.empty() &&
                          platform::isValidUtf8(r.body);
        if (done) done(text);
    });
}

bool Network::addSkipBackupAttributeToItemAtURL0(const platform::Url& url) {
    std::string error;
    if (excludeFromBackup(url, &error)) return true;
    platform::debugLog("Error excluding %s from backup %s", url.lastPathComponent().c_str(), error.c_str());
    return false;
}

bool Network::addSkipBackupAttributeToItemAtURL9(const platform::Url& url) { return excludeFromBackup(url, nullptr); }

bool Network::addSkipBackupAttributeToItemAtURL2(const platform::Url& url) {
    // A missing item is not marked: the attribute needs something to sit on.
    if (!url.isFileUrl()) return false;
    std::error_code ec;
    std::string path = url.path();
    if (!fs::exists(path, ec)) return false;
    return platform::setExtendedAttribute(path, "com.apple.MobileBackup", std::string(1, '\1'));
}

bool Network::addSkipBackupAttributeToItemAtURL99(const platform::Url& url) {
    platform::debugLog("in Network : %s", url.absoluteString().c_str());
    fs::path documents = platform::Sandbox::current().documents();
    std::error_code ec;
    if (!fs::is_directory(documents, ec)) return false;
    std::string error;
    if (platform::setExcludedFromBackup(documents, true, &error)) return true;
    platform::debugLog("Error excluding %s from backup %s", documents.filename().c_str(), error.c_str());
    return false;
}

bool Network::addSkipBackupAttributeToItemAtURL(const platform::Url& url) {
    // Marks nothing; answers NO so that no caller takes it for a mark that was set.
    return false;
}

}  // namespace tovimar
