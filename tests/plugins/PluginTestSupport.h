#pragma once
// Helpers of the plugin tests: a test app on the sample bundle (whose container
// configuration maps the three plugins), plugin calls as the page makes them,
// and files for the image picker.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/MainViewController.h"
#include "app/Plugins/BrowsePlugin.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePicker.h"
#include "support/TestApp.h"

namespace tovimar::test {

inline TestAppOptions pluginApp(const std::string& device = "iphone6") {
    TestAppOptions o;
    o.device = device;
    return o;
}

// The page calls `service`.`action` with `args`; the loop then runs until idle.
inline bool exec(TestApp& t, const std::string& service, const std::string& action,
                 const nlohmann::json& args = nlohmann::json::array()) {
    bool accepted = t.container().pageExec(service, action, args, service + "-callback");
    t.runUntilIdle();
    return accepted;
}

// The BrowsePlugin instance the container made for the page.
inline std::shared_ptr<BrowsePlugin> browsePlugin(TestApp& t) {
    return std::dynamic_pointer_cast<BrowsePlugin>(t.container().getCommandInstance("BrowsePlugin"));
}

// Alerts on screen as `"Title" | "Message" | ["OK"]`, oldest first.
inline std::vector<std::string> alertsShown(TestApp& t) {
    std::vector<std::string> out;
    for (const auto& a : t.application().visibleAlerts()) out.push_back(a->describe());
    return out;
}

// Taps `button` on the topmost alert (a menu included).
inline void tapAlert(TestApp& t, const std::string& button) {
    auto* alert = t.topAlert();
    ASSERT_NE(alert, nullptr) << "no alert to tap '" << button << "'";
    ASSERT_TRUE(alert->tapButton(button)) << alert->describe();
    t.runUntilIdle();
}

// The picker the user sees.
inline std::shared_ptr<platform::ui::ImagePickerController> picker() {
    return platform::ui::ImagePickerController::visiblePicker();
}

// A PNG file (the sample bundle's 30 x 30 back button) copied to `folder`/`name`.
inline std::filesystem::path pngFile(TestApp& t, const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    auto target = folder / name;
    std::filesystem::copy_file(t.bundle() / "back1.png", target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

// A movie file of exactly `bytes` bytes.
inline std::filesystem::path movieFile(const std::filesystem::path& folder, const std::string& name,
                                       std::uintmax_t bytes) {
    std::filesystem::create_directories(folder);
    auto target = folder / name;
    writeFile(target, std::string(bytes, 'm'));
    return target;
}

}  // namespace tovimar::test
