/*
 * Reads the test certificate-authority setting and sets up peer and host verification on a libcurl
 * handle; the answer from the first is what callers pass to the second.
 */
#include "platform/net/TlsTrust.h"

#include <curl/curl.h>

#include "platform/core/Environment.h"
#include "platform/core/Settings.h"

namespace platform {

std::optional<std::string> testCertificateAuthorityFile() {
    // With no current environment there are no settings to read, so the system's authorities
    // apply.
    if (!Environment::hasCurrent()) return std::nullopt;
    auto file = Settings::current().find(kTestCaFileKey);
    if (!file || file->empty()) return std::nullopt;
    return file;
}

void verifyPeersOf(void* curl, const std::optional<std::string>& authorities) {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authorities) return;
    curl_easy_setopt(curl, CURLOPT_CAINFO, authorities->c_str());
    // CAPATH is cleared so that a directory of authorities is not consulted alongside the named
    // file.
    curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
}

}  // namespace platform
