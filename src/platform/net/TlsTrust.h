#pragma once
// Which certificate authorities secure connections trust. Every TLS connection
// the app makes (the HTTP client, the media cache's range requests, FFmpeg's
// https) verifies its peer's certificate and that it names the host asked
// for; nothing turns that off. The authorities are the system's, unless the
// setting `net.testCaFile` names a PEM file: a setting made for tests that
// serve TLS on loopback with a certificate of their own. The authorities in
// that file are then trusted in place of the system's.

#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kTestCaFileKey = "net.testCaFile";

// The file the setting names; none: the system's authorities. Settings live on
// the main thread: callers read this there and hand the answer to their workers.
std::optional<std::string> testCertificateAuthorityFile();

// Sets up a libcurl handle (a CURL*) to verify its peer's certificate and name
// against `authorities` (none: the system's).
void verifyPeersOf(void* curl, const std::optional<std::string>& authorities);

}  // namespace platform
