/*
 * Builds a sandbox home and an app bundle in two temporary folders, starts a platform Environment
 * on them with a virtual clock, and launches the real app through launchApp. The constructor fills
 * the bundle, writes the option files, makes the environment, stores the defaults and only then
 * launches, so the app finds everything in place at its start. Screens are reached through the
 * shared Application and its key window. What the app did is read from the environment's recorder,
 * one list per kind. relaunch swaps the environment but keeps both folders.
 */
#include "support/TestApp.h"

#include <fstream>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "app/main.h"
#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/ui/Window.h"

namespace tovimar::test {

// home_ and bundleDir_ are declared before env_, so they are destroyed after it: the folders
// outlive the environment that uses them.
TestApp::TestApp(TestAppOptions options)
    : home_("tovimar-home"), bundleDir_("tovimar-bundle"), options_(std::move(options)) {
    bundleRoot_ = bundleDir_.path() / "App.bundle";
    if (options_.sampleBundle) {
        // An empty sampleBundleFolder means examples/bundle in the source tree. The copy target
        // does not exist yet, so the copy becomes App.bundle itself.
        const fs::path from = options_.sampleBundleFolder.empty() ? fs::path(TOVIMAR_SOURCE_DIR) / "examples" / "bundle"
                                                                  : options_.sampleBundleFolder;
        fs::copy(from, bundleRoot_, fs::copy_options::recursive);
    } else {
        writeFile(
            bundleRoot_ / "Info.json",
            R"({"CFBundleName":"TestApp","CFBundleIdentifier":"com.tovimar.testapp","CFBundleVersion":"1.0","CFBundleShortVersionString":"1.0"})");
        writeFile(bundleRoot_ / "www" / "index.html", "<html><head><title>Test</title></head><body></body></html>");
    }
    // These are written after the base bundle, so a file of the same path replaces the sample's;
    // writeFile makes any missing folders.
    for (const auto& [rel, content] : options_.bundleFiles) writeFile(bundleRoot_ / rel, content);
    for (const auto& [rel, content] : options_.homeFiles) writeFile(home_.path() / rel, content);

    makeEnvironment();
    // Each top-level key of the defaults object is stored under that key. This needs env_, hence
    // it comes after makeEnvironment.
    for (auto it = options_.defaults.begin(); it != options_.defaults.end(); ++it)
        env_->defaults().setObject(it.value(), it.key());
    if (options_.launch) launch();
}

// Runs for every environment, including the one relaunch makes, so the settings overrides of the
// options hold again after a relaunch.
void TestApp::makeEnvironment() {
    platform::EnvironmentOptions envOptions;
    envOptions.home = home_.path();
    envOptions.bundle = bundleRoot_;
    envOptions.clock = platform::RunLoop::ClockKind::Virtual;
    envOptions.device = options_.device;
    env_ = std::make_unique<platform::Environment>(envOptions);
    for (const auto& [k, v] : options_.settings) env_->settings().set(k, v);
    // An exception that reaches the run loop fails the test instead of ending the process.
    platform::setTerminationAction([] { ADD_FAILURE_AT(__FILE__, __LINE__) << "uncaught exception in the app"; });
}

// The old environment is destroyed before the new one is made. home_ and bundleDir_ are left as
// they are, so the new environment reads what the old one wrote.
void TestApp::relaunch(const nlohmann::json& options) {
    platform::setUncaughtExceptionHandler(nullptr);
    env_.reset();
    makeEnvironment();
    launch(options);
}

AppDelegate& TestApp::appDelegate() {
    auto* delegate = dynamic_cast<AppDelegate*>(application().delegate().get());
    if (!delegate) throw std::runtime_error("the app has no AppDelegate");
    return *delegate;
}

MainViewController& TestApp::mainScreen() {
    auto& delegate = appDelegate();
    if (!delegate.viewController()) throw std::runtime_error("the app has no main screen");
    return *delegate.viewController();
}

// Both process-wide hooks are cleared before the environment is destroyed, so no later test
// inherits them.
TestApp::~TestApp() {
    platform::setTerminationAction(nullptr);
    platform::setUncaughtExceptionHandler(nullptr);
    env_.reset();
}

void TestApp::writeBundleFile(const std::string& relative, const std::string& content) {
    writeFile(bundleRoot_ / relative, content);
}

void TestApp::writeHomeFile(const std::string& relative, const std::string& content) {
    writeFile(home_.path() / relative, content);
}

platform::UserDefaults& TestApp::defaults() { return env_->defaults(); }
platform::Settings& TestApp::settings() { return env_->settings(); }

void TestApp::advance(double seconds) { env_->runLoop().advance(seconds); }
void TestApp::runUntilIdle() { env_->runLoop().runUntilIdle(); }

void TestApp::launch(const nlohmann::json& options) {
    tovimar::launchApp(options);
    runUntilIdle();
}

platform::ui::Application& TestApp::application() { return platform::ui::Application::shared(); }

platform::ui::WebContainerViewController& TestApp::container() {
    auto* window = application().keyWindow();
    if (!window || !window->rootViewController()) throw std::runtime_error("the app has no root screen");
    auto* c = dynamic_cast<platform::ui::WebContainerViewController*>(window->rootViewController().get());
    if (!c) throw std::runtime_error("the root screen is not a web container");
    return *c;
}

// The container's view is asked for, and the answer dropped, so that the view exists before
// webView() is read.
platform::ui::WebView& TestApp::pageWebView() {
    auto& c = container();
    c.view();
    if (!c.webView()) throw std::runtime_error("the container has no page web view");
    return *c.webView();
}

// The decision is taken before the loop runs, so any work the navigation posts has finished by the
// time the answer is returned.
bool TestApp::navigate(const std::string& url, platform::ui::NavigationType type) {
    bool answer = pageWebView().navigate(url, type);
    runUntilIdle();
    return answer;
}

std::vector<std::string> TestApp::pageCalls() const { return env_->recorder().texts("call"); }

// Keeps the order of pageCalls; an empty head matches every call.
std::vector<std::string> callsStartingWith(const TestApp& t, const std::string& head) {
    std::vector<std::string> out;
    for (const auto& c : t.pageCalls())
        if (c.starts_with(head)) out.push_back(c);
    return out;
}

std::vector<std::string> TestApp::events(const std::string& kind) const { return env_->recorder().texts(kind); }

std::vector<std::string> TestApp::presentedScreens() const { return env_->recorder().texts("present"); }

// Unlike container(), this returns null instead of throwing when no window or root screen is
// shown.
platform::ui::ViewController* TestApp::topScreen() {
    auto* window = application().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    return window->rootViewController()->topmostViewController();
}

platform::ui::AlertView* TestApp::topAlert() { return application().topAlert().get(); }

std::vector<std::string> TestApp::openedURLs() { return application().openedURLs(); }

std::vector<std::string> TestApp::requests() const { return env_->recorder().texts("request"); }

// Empties the recorder, so pageCalls, events, presentedScreens and requests start over. openedURLs
// comes from the application and is not cleared here.
void TestApp::clearEvents() { env_->recorder().clear(); }

}  // namespace tovimar::test
