// The application delegate's launch parse of the configuration file (eight
// elements, once per launch, before any screen exists) and the copy step that
// puts the bundle copy into Documents.

#include "app/AppDelegate.h"
#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/core/UserDefaults.h"

namespace tovimar {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

void storeDefault(const std::string& key, const std::string& value) {
    defaults().setString(value, key);
    defaults().synchronize();
}

// The bundle copy: the resource "tovimar" of type "xml" in the folder "www".
std::optional<std::filesystem::path> bundleCopyPath() {
    return platform::Environment::current().bundle().pathForResource("tovimar", "xml", "www");
}

std::filesystem::path documentsCopyPath() { return platform::Sandbox::current().documents() / "Tovimar.xml"; }

}  // namespace

void AppDelegate::parseConfiguration(std::string bytes) {
    platform::XmlParser parser(std::move(bytes));
    parser.setDelegate(this);
    parser.parse();
}

void AppDelegate::loadDataFromXML() {
    auto path = bundleCopyPath();
    if (!path) return;
    if (auto bytes = platform::readFile(*path)) parseConfiguration(std::move(*bytes));
}

void AppDelegate::loadDataFromXMLAfterFirstLaunch() {
    if (auto bytes = platform::readFile(documentsCopyPath())) {
        parseConfiguration(std::move(*bytes));
        return;
    }
    // The first launch ended before its copy step: the bundle copy holds the
    // same configuration, so this launch still gets its start page and host.
    platform::debugLog("Tovimar.xml is not in Documents yet; reading the bundle copy");
    loadDataFromXML();
}

void AppDelegate::didStartElement(platform::XmlParser&, const std::string&, const std::string&, const std::string&,
                                  const std::map<std::string, std::string>&) {
    currentElementValue.clear();
}

void AppDelegate::foundCharacters(platform::XmlParser&, std::string_view text) { currentElementValue.append(text); }

void AppDelegate::didEndElement(platform::XmlParser&, const std::string& element, const std::string&,
                                const std::string&) {
    const std::string& v = currentElementValue;
    if (element == "headerBarBackgroundColor") {
        storeDefault("barBackgroundColor", v);
    } else if (element == "appId") {
        appID = v;
        storeDefault("appID", v);
    } else if (element == "appCategory") {
        storeDefault("appCategory", v);
    } else if (element == "reseller") {
        reseller = v;
        storeDefault("reseller", v);
    } else if (element == "servernamekulo") {
        resellerInitial = v + ".";
        storeDefault("servernamekulo", v);
    } else if (element == "layout") {
        appLayout = v;
    } else if (element == "lang") {
        lang = v;
        defaults().setString(v, "lang");
    } else if (element == "version") {
        // Read; nothing depends on it.
    }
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
        return;
    }
    platform::debugLog(" completed ");
}

}  // namespace tovimar
