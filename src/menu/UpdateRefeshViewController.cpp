/*
 * Runs the menu screen. viewDidLoad hands the header its texts and a set of actions, each wrapped
 * by weakAction so that a tap after the screen is gone does nothing. Rate and Share both go
 * through lookUpStorePage, which keeps the found store address in resultantTrackURL_ and then runs
 * the step that opens the store page or the share sheet. The account menu leads either to the
 * change-password screen or to the logout question, whose YES runs logOut; logOut's timer runs
 * Back 4 seconds later. Tapping the search field presents the page search instead of editing.
 */
#include "menu/UpdateRefeshViewController.h"

#include "common/AppStoreLookup.h"
#include "common/PageCall.h"
#include "menu/AppShareSheet.h"
#include "menu/ProfileChangePwdController.h"
#include "menu/SearchTableViewController.h"
#include "platform/net/Url.h"
#include "platform/services/KeepAlive.h"
#include "platform/text/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

UpdateRefeshViewController::UpdateRefeshViewController(Launch launch) : launch_(std::move(launch)) {}
// Cancelling the look-up that is on its way means its answer never reaches a screen that is going
// away.
UpdateRefeshViewController::~UpdateRefeshViewController() { storePageLookup_.cancel(); }

void UpdateRefeshViewController::viewDidLoad() {
    // Both words are reset on every load; isUpdate is the word Back later sends in firstPageCall.
    updateAvailable = "false";
    isUpdate = "false";

    // Every action reaches this screen only while it exists.
    auto on = [this](void (UpdateRefeshViewController::*method)()) { return weakAction(method); };
    MenuHeaderActions actions;
    actions.backButtonClicked = on(&UpdateRefeshViewController::backButtonClicked);
    actions.shareButtonClick = on(&UpdateRefeshViewController::shareButtonClick);
    actions.rateButtonClick = on(&UpdateRefeshViewController::rateButtonClick);
    actions.performApplicationMenu = on(&UpdateRefeshViewController::performApplicationMenu);
    // The update and bell buttons are never visible, so their actions never run.
    actions.addslideMenu = [this] { return addslideMenu(); };
    // The aliasing shared_ptr shares ownership of the whole screen while pointing at its
    // TextFieldDelegate base. shared_from_this needs the screen to be owned by a shared_ptr
    // already.
    actions.searchFieldDelegate =
        std::shared_ptr<TextFieldDelegate>(shared_from_this(), static_cast<TextFieldDelegate*>(this));

    const Launch& l = launch_;
    MenuHeaderTexts texts{l.appName,      l.appUpdate,         l.updateButton,      l.noUpdateAbailable,
                          l.rateAndShare, l.rateAndShareDesc,  l.rateNow,           l.shareNow,
                          l.enableShare,  l.m_pLoginAvailable, l.m_pAutoUpdateValue};
    header_.build(view(), texts, actions);
}

void UpdateRefeshViewController::viewDidAppear(bool) {
    // Without a dismissView the screen stays open; when it is set, a true answer closes this
    // screen as well.
    if (launch_.dismissView && launch_.dismissView()) dismissViewController(true);
}

unsigned UpdateRefeshViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

bool UpdateRefeshViewController::shouldAutorotateToInterfaceOrientation(platform::Orientation o) const {
    return o == platform::Orientation::Portrait;
}

void UpdateRefeshViewController::sendPageCall(const platform::MarkedText& call) {
    // When the main web view has gone, the call is dropped.
    if (auto web = launch_.webView.lock()) web->stringByEvaluatingJavaScriptFromString(call);
}

void UpdateRefeshViewController::backButtonClicked() {
    // The spinner only exists once logOut has run, so a plain Back skips this step.
    if (m_pSpinner_) m_pSpinner_->stopAnimating();
    accountMenu_.remove();
    sendPageCall(pageCall("firstPageCall('%@');", isUpdate));
    // Also run 4 seconds after a log-out: a screen that came over this one
    // meanwhile stays until the user closes it (a screen already closed
    // closes nothing).
    dismissWhenInFront(true);
}

void UpdateRefeshViewController::lookUpStorePage(std::function<void()> then) {
    // A second tap while a look-up is on its way is ignored, not queued.
    if (storePageLookup_.active()) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    storePageLookup_ = lookUpAppInStoreLater([weak, then](const AppStoreLookup& lookup) {
        auto screen = weak.lock();
        if (!screen) return;
        // What follows the answer waits until nothing covers the screen.
        screen->whenInFront([self = static_cast<UpdateRefeshViewController*>(screen.get()), lookup, then] {
            // The checks run in order. No reply says the store cannot be reached. A reply that is
            // not an object stops silently. Zero results says the app is not listed. A missing
            // address stops silently. Only after all of these is the address kept and `then` run.
            if (!lookup.replied) return sayStoreCannotBeReached();
            if (!lookup.isObject) return;
            if (lookup.resultCount == 0) return sayAppNotInStore("ok");
            if (!lookup.storeAddress) return;
            self->resultantTrackURL_ = *lookup.storeAddress;
            if (then) then();
        });
    });
}

void UpdateRefeshViewController::rateButtonClick() {
    lookUpStorePage([this] { openStorePage(); });
}

void UpdateRefeshViewController::openStorePage() {
    // Only a web address is handed to the system: the store page is one.
    auto url = platform::Url::parse(resultantTrackURL_);
    if (url && url->isWebUrl()) Application::shared().openURL(*url);
}

AppShareSheet& UpdateRefeshViewController::shareSheet() {
    // The sheet is made once, on first use, and reused for every later share.
    if (!shareSheet_) shareSheet_ = std::make_shared<AppShareSheet>(*this);
    return *shareSheet_;
}

void UpdateRefeshViewController::shareButtonClick() {
    lookUpStorePage([this] { openShareSheet(); });
}

void UpdateRefeshViewController::openShareSheet() { shareSheet().OpenUAlertController(); }

std::vector<std::shared_ptr<View>> UpdateRefeshViewController::addslideMenu() {
    return accountMenu_.addslideMenu(*view(), weakAction(&UpdateRefeshViewController::profileButtonClick),
                                     weakAction(&UpdateRefeshViewController::logoutButtonClick));
}

std::function<void()> UpdateRefeshViewController::weakAction(void (UpdateRefeshViewController::*method)()) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    return [weak, method] {
        // Once the screen has been freed, the lock fails and the method is skipped.
        if (auto self = std::static_pointer_cast<UpdateRefeshViewController>(weak.lock())) (self.get()->*method)();
    };
}

void UpdateRefeshViewController::performApplicationMenu() { accountMenu_.toggle(); }

void UpdateRefeshViewController::profileButtonClick() {
    accountMenu_.toggle();
    ProfileChangePwdController::Launch launch;
    launch.page = launch_.webView;
    presentViewController(std::make_shared<ProfileChangePwdController>(std::move(launch)), true);
}

void UpdateRefeshViewController::logoutButtonClick() {
    accountMenu_.toggle();
    // This uses the same aliasing as the search field: the alert holds the whole screen through
    // its AlertViewDelegate base.
    auto delegate = std::shared_ptr<AlertViewDelegate>(shared_from_this(), static_cast<AlertViewDelegate*>(this));
    AlertView::make(platform::localized("Log Out"), platform::localized("Log out now"), delegate,
                    platform::localized("NO"), {platform::localized("YES")})
        ->show();
}

void UpdateRefeshViewController::alertViewClickedButtonAtIndex(AlertView&, int index) {
    // Index 0 is NO, so it does nothing.
    if (index == 1) logOut();
}

void UpdateRefeshViewController::logOut() {
    auto root = view();
    m_pSpinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    // The spinner is centred in the root view: a 320 x 568 view puts it at (160, 284).
    m_pSpinner_->setCenter({root->frame().width() / 2, root->frame().height() / 2});
    root->addSubview(m_pSpinner_);
    m_pSpinner_->startAnimating();

    // Back runs 4 seconds later, after this screen has closed: the step's hold
    // keeps it until then.
    auto hold = platform::KeepAlive::current().keep(shared_from_this(), "UpdateRefeshViewController logout");
    // The timer's closure also holds `hold`, so the screen outlives its own dismissal until Back
    // runs. The timer is kept in timers_.
    timers_.add(platform::RunLoop::main().after(4.0, [this, hold] { backButtonClicked(); }));

    // The screens over the main screen close, once nothing covers this one:
    // a notice's detail screen that came over it while the question was up
    // stays until the user closes it.
    whenInFront([] {
        if (Window* window = Application::shared().keyWindow())
            if (const auto& rootScreen = window->rootViewController()) rootScreen->dismissViewController(true);
    });
    // The call is sent at once, without waiting for the screens to close.
    sendPageCall(pageCall("logoutUser();"));
}

bool UpdateRefeshViewController::textFieldShouldBeginEditing(TextField& field) {
    // The field gives up focus at once, and the false return keeps it from ever editing on this
    // screen.
    field.resignFirstResponder();
    SearchTableViewController::Launch launch;
    launch.webView12 = launch_.webView;
    launch.appName = launch_.appName;
    launch.pageNameStr = pageName;
    launch.m_pAutoUpdateValue = launch_.m_pAutoUpdateValue;
    // Any value other than exactly "true" is handed on as "false".
    launch.m_pLoginAvailable = launch_.m_pLoginAvailable == "true" ? "true" : "false";
    auto search = std::make_shared<SearchTableViewController>(std::move(launch));
    search->modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    presentViewController(search, false);
    return false;
}

}  // namespace tovimar
