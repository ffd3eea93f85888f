#include "app/MainViewController.h"

#include "app/AppDelegate.h"
#include "common/PageCall.h"
#include "platform/AudioSession.h"
#include "platform/CrossAppIdentifier.h"
#include "platform/Log.h"
#include "platform/ui/WebView.h"

namespace tovimar {

MainViewController::MainViewController() {
    std::string error;
    if (!platform::AudioSession::sharedInstance().setCategory(platform::AudioCategory::Playback, &error))
        platform::debugLog("%s setCategoryError=%s", "MainViewController::MainViewController", error.c_str());
}

MainViewController::~MainViewController() = default;

void MainViewController::viewDidLoad() {
    brezmontflag = false;
    brezmontflagparsecheck = false;
    timers_.add(platform::RunLoop::main().after(6.0, [this] { getToken(); }));
    flagcalenderloginpage = false;
    titleFlag = true;
    bottomhide = false;

    // The container makes the page web view and starts loading the start page.
    WebContainerViewController::viewDidLoad();

    checkvalue = "No";
    beaconUUID.clear();
    beaconarray.clear();
    resellerInitial = "";
    changeOrientation = false;
    bottomSize = 0;
    m_bCodePageEnable = false;
    websitePageClicked = false;
    isWebsitePageClicked = false;
    isNavigationNeeded = true;
    authVisitWebsite = 1;
    checkFristTimeClick = false;
}

void MainViewController::viewDidAppear(bool animated) {
    WebContainerViewController::viewDidAppear(animated);
    timers_.add(platform::RunLoop::main().after(20.0, [this] { PerformGoogleAnalytics(); }));
    clearFenceLists();
    evaluatePageCall("callOnOrientation()");
}

void MainViewController::evaluatePageCall(const std::string& script) {
    if (auto& web = webView()) web->stringByEvaluatingJavaScriptFromString(script);
}

void MainViewController::getToken() {
    evaluatePageCall(pageCall("uniqueToken(\"%@\");", {platform::CrossAppIdentifier::shared().value()}));
}

void MainViewController::PerformGoogleAnalytics() {
    try {
        loadDataFromXML();
        if (trakingid.empty()) return;
        performAnalyticsWithTrackingId();
    } catch (const std::exception& e) {
        platform::debugLog("analytics step failed: %s", e.what());
    } catch (...) {
        platform::debugLog("analytics step failed");
    }
}

void MainViewController::performAnalyticsWithTrackingId() {
    // The analytics client is set up by the main screen's analytics code.
}

void MainViewController::torchtest() { evaluatePageCall("TorchONOFF()"); }

std::string MainViewController::getUniqueDeviceIdentifierAsString() { return keychainDeviceIdentifier(); }

}  // namespace tovimar
