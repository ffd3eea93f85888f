#pragma once
// A test app: a temporary sandbox and bundle, a virtual clock, a chosen device,
// and the real app launched on them. Helpers navigate command URLs through the
// page web view and read what the app did: page calls, screens, alerts, opened
// URLs and recorded events.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/WebContainer.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar {
class AppDelegate;
class MainViewController;
}  // namespace tovimar

namespace tovimar::test {

namespace fs = std::filesystem;

struct TestAppOptions {
    std::string device = "iphone6";
    // Start from a copy of the sample bundle (examples/bundle); otherwise from an
    // almost empty bundle (Info.json and www/index.html).
    bool sampleBundle = true;
    // With sampleBundle, the bundle folder copied in its place (another of examples/).
    fs::path sampleBundleFolder;
    // Files written into the bundle (relative path -> content) before launch.
    std::map<std::string, std::string> bundleFiles;
    // Files written into the sandbox (relative to its home) before launch.
    std::map<std::string, std::string> homeFiles;
    // User-defaults values set before launch.
    nlohmann::json defaults = nlohmann::json::object();
    // Settings overrides set before launch.
    std::map<std::string, std::string> settings;
    // Launch the app in the constructor.
    bool launch = true;
};

class TestApp {
public:
    explicit TestApp(TestAppOptions options = {});
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    platform::Environment& env() { return *env_; }
    const fs::path& home() const { return home_.path(); }
    const fs::path& bundle() const { return bundleRoot_; }
    void writeBundleFile(const std::string& relative, const std::string& content);
    void writeHomeFile(const std::string& relative, const std::string& content);
    platform::UserDefaults& defaults();
    platform::Settings& settings();

    // The clock.
    void advance(double seconds);
    void runUntilIdle();

    // Launches the app (the constructor does unless told not to).
    void launch(const nlohmann::json& options = nlohmann::json::object());
    // The process ends without warning and the app is launched again on the same
    // sandbox and bundle: a fresh environment (clock at 0, settings overrides of
    // the options applied again), the stored files and user defaults kept.
    void relaunch(const nlohmann::json& options = nlohmann::json::object());
    // The app's delegate and main screen (they exist once the app is launched).
    AppDelegate& appDelegate();
    MainViewController& mainScreen();
    platform::ui::Application& application();
    // The root screen (the web container the app shows its pages in).
    platform::ui::WebContainerViewController& container();
    platform::ui::WebView& pageWebView();

    // A navigation the page starts (a link, or script setting the location):
    // the answer of the navigation decision. Runs the loop until idle afterwards.
    bool navigate(const std::string& url,
                  platform::ui::NavigationType type = platform::ui::NavigationType::LinkClicked);

    // What the app did.
    std::vector<std::string> pageCalls() const;  // scripts evaluated in the page
    std::vector<std::string> events(const std::string& kind) const;
    std::vector<std::string> presentedScreens() const;  // class names, in order presented
    platform::ui::ViewController* topScreen();
    platform::ui::AlertView* topAlert();
    std::vector<std::string> openedURLs();
    std::vector<std::string> requests() const;  // "METHOD url"
    void clearEvents();

private:
    void makeEnvironment();
    TempDir home_;
    TempDir bundleDir_;
    fs::path bundleRoot_;
    TestAppOptions options_;
    std::unique_ptr<platform::Environment> env_;
};

// The scripts evaluated in the page that start with `head`, in order.
std::vector<std::string> callsStartingWith(const TestApp& t, const std::string& head);

}  // namespace tovimar::test
