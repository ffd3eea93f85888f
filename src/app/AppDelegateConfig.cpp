// The application delegate's launch parse of the configuration file (eight
// elements, once per launch, before any screen exists) and the copy step that
// puts the bundle copy into Documents.

#include "app/AppDelegate.h"
#include "app/LaunchParse.h"
#include "app/MainViewController.h"
#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"

namespace tovimar {

namespace {

// The bundle copy: the resource "tovimar" of type "xml" in the folder "www".
std::optional<std::filesystem::path> bundleCopyPath() {
    return platform::Environment::current().bundle().pathForResource("tovimar", "xml", "www");
}

std::filesystem::path documentsCopyPath() { return platform::Sandbox::current().documents() / "Tovimar.xml"; }

}  // namespace

bool AppDelegate::parseConfiguration(const std::filesystem::path& file) {
    LaunchParse parse(LaunchFields{&appID_, &reseller, &resellerInitial, &appLayout, &lang});
    return parse.parseFile(file, &launchRead_.emplace());
}

void AppDelegate::loadDataFromXML() {
    if (auto path = bundleCopyPath()) parseConfiguration(*path);
}

void AppDelegate::loadDataFromXMLAfterFirstLaunch() {
    auto file = documentsCopyPath();
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        parseConfiguration(file);
        return;
    }
    // The first launch ended before its copy step: the bundle copy holds the
    // same configuration, so this launch still gets its start page and host.
    platform::debugLog("Tovimar.xml is not in Documents yet; reading the bundle copy");
    loadDataFromXML();
}

void AppDelegate::updateXMLFileLocation() {
    platform::debugLog("Setup Local File . . . ");
    auto source = bundleCopyPath();
    std::optional<std::string> bytes = source ? platform::readFile(*source) : std::nullopt;
    std::string sourceText = source ? source->filename().string() : "www/tovimar.xml";
    auto destination = documentsCopyPath();
    std::error_code ec;
    // An existing Documents copy is never replaced.
    if (std::filesystem::exists(destination, ec)) return;
    if (!bytes || !platform::isValidUtf8(*bytes)) {
        platform::debugLog("%s: Failed to write atomically to path %s: %s", "AppDelegate::updateXMLFileLocation",
                           sourceText.c_str(), bytes ? "the file is not UTF-8 text" : "the file is missing");
        return;
    }
    if (!platform::writeFileAtomically(destination, *bytes)) {
        platform::debugLog("%s: Failed to write atomically to path %s: %s", "AppDelegate::updateXMLFileLocation",
                           sourceText.c_str(), "the copy cannot be written");
        // The main screen reads the configuration from the bundle until a
        // later launch makes the copy, rather than going without it.
        if (viewController_) viewController_->readBundleCopyWhileNoDocumentsCopy(*source);
        return;
    }
    platform::debugLog(" completed ");
}

}  // namespace tovimar
