/*
 * Shows a PayPal checkout from given HTML on a portrait-only screen with a themed header and back
 * button. It turns the first recognised return address into a page call on the opener's main web
 * view. shouldStartLoadWithRequest classifies each navigation with decideReturn, using hosts from
 * settings and user defaults. The first match sets answered_ and schedules runHandler, which makes
 * the page call and then closes the screen through backButtonClicked. later runs each deferred
 * step a run-loop turn on with a weak self, so a released controller is skipped.
 */
#include "payments/PaypalWebViewViewController.h"

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace ui = platform::ui;
using paypal::ReturnHandler;

PaypalWebViewViewController::PaypalWebViewViewController(Launch launch) : launch_(std::move(launch)) {}

unsigned PaypalWebViewViewController::supportedInterfaceOrientations() const {
    return ui::orientation_mask::Portrait;
}

template <class F>
void PaypalWebViewViewController::later(F f) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    timers_.add(platform::RunLoop::main().after(0, [weak, f] {
        // The weak pointer was taken from this object, so the downcast restores its own type.
        if (auto self = std::static_pointer_cast<PaypalWebViewViewController>(weak.lock())) f(*self);
    }));
}

void PaypalWebViewViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const ui::Rect screen = ui::Screen::mainBounds();
    const double w = screen.width(), h = screen.height();
    // Screens up to 480 points tall get a fixed 320 by 480 root; taller screens get their full
    // size.
    auto root = std::make_shared<ui::View>(h > 480 ? ui::Rect(0, 0, w, h) : ui::Rect(0, 0, 320, 480));
    root->setBackgroundColor(ui::Color::black());
    setView(root);

    const std::string& model = platform::Device::current().model();
    // Tablets get a 51-point back button and a 52-point top band; other devices get 44 for both.
    const bool tablet = model == "iPad" || model == "iPad Simulator";
    pbackButton = ui::Button::withType(ui::ButtonType::Custom);
    pbackButton->setFrame(tablet ? ui::Rect(0, 0, 40, 51) : ui::Rect(0, 0, 40, 44));
    pbackButton->setBackgroundImage(ui::Image::named("back1.png"), ui::ControlState::Normal);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    pbackButton->addTarget("backButtonClicked", [weak] {
        if (auto self = std::static_pointer_cast<PaypalWebViewViewController>(weak.lock())) self->backButtonClicked();
    });

    // The web view fills the screen below the top band, e.g. a 568-point-tall phone gives y 44 and
    // height 524.
    const double top = tablet ? 52 : 44;
    webview = std::make_shared<ui::WebView>(ui::Rect(0, top, w, h - top));
    root->addSubview(webview);

    theme::SettingsHeader::Options options;
    options.screen = theme::HeaderScreen::Checkout;
    options.settings.appName = launch_.appname;
    // The header is added before the back button, so the button sits above it.
    header.build(*root, options);
    titlebar = header.titlebar;
    titleImage = header.titleImage;
    root->addSubview(pbackButton);
    setWebURL(launch_.htmlString);
}

void PaypalWebViewViewController::setWebURL(const std::string& html) {
    webview->scalesPageToFit = true;
    webview->loadHTMLString(html);
    // The delegate is attached only a run-loop turn after the load begins; until then navigation
    // callbacks don't reach this controller.
    later([](PaypalWebViewViewController& self) { self.MakeDelegateAvailable(); });
}

void PaypalWebViewViewController::MakeDelegateAvailable() {
    webview->setDelegate(std::static_pointer_cast<PaypalWebViewViewController>(shared_from_this()));
}

// A closed checkout says nothing more: what its page still loads (the return
// address that closed it, say) stops with it, so no end of it reaches the app.
void PaypalWebViewViewController::backButtonClicked() {
    if (webview) webview->stopLoading();
    dismissViewController(true);
}

// Read again on every navigation, so changed user defaults apply to the next address; O is set
// only when both keys hold strings, e.g. "shop" and "example.com" give "shop.example.com".
paypal::ReturnHosts PaypalWebViewViewController::currentHosts() {
    paypal::ReturnHosts hosts{settings::paypalServiceHost(), settings::paypalAppsHost(),
                              settings::builderDevelopmentHost(), std::nullopt};
    auto& defaults = platform::UserDefaults::standard();
    auto sub = defaults.stringForKey("servernamekulo");
    auto domain = defaults.stringForKey("reseller");
    if (sub && domain) hosts.app = *sub + "." + *domain;
    return hosts;
}

bool PaypalWebViewViewController::shouldStartLoadWithRequest(ui::WebView&, const ui::URLRequest& request,
                                                             ui::NavigationType) {
    // The address is recorded even after an outcome has been found.
    urlString = request.urlString;
    if (answered_) return true;  // one outcome per checkout
    // Every load is allowed; a match only schedules the handler for a later turn instead of
    // running it inside the navigation callback.
    ReturnHandler handler = paypal::decideReturn(urlString, currentHosts());
    if (handler != ReturnHandler::None) {
        answered_ = true;
        later([handler](PaypalWebViewViewController& self) { self.runHandler(handler); });
    }
    return true;
}

platform::MarkedText PaypalWebViewViewController::pageCallFor(ReturnHandler handler) const {
    switch (handler) {
        case ReturnHandler::successformbuilder: return pageCall("paypalFormbuilderReturn('Success');");
        case ReturnHandler::cancelformbuilder: return pageCall("paypalFormbuilderReturn('decline');");
        case ReturnHandler::handleSuccessRequest: return pageCall("paypalExpressReturn('Success');");
        case ReturnHandler::handleCancelRequest: return pageCall("paypalExpressReturn('decline');");
        case ReturnHandler::handleSuccessRequestForSignUp: return pageCall("paypalExpressReturnSignUp('Success');");
        case ReturnHandler::handleCancelRequestForSignUp: return pageCall("paypalExpressReturnSignUp('decline');");
        case ReturnHandler::handleSuccessRequestNewsstand:
            // The newsstand id, or empty text when absent, fills the call's placeholder.
            return pageCall("inappSuccess('%@');", launch_.newsstandID.value_or(""));
        case ReturnHandler::handleCancelRequestNewsstand: return pageCall("inappSuccess('decline');");
        case ReturnHandler::None: break;
    }
    // None yields an empty page call.
    return {};
}

void PaypalWebViewViewController::runHandler(ReturnHandler handler) {
    if (auto page = launch_.mainWebView.lock()) page->stringByEvaluatingJavaScriptFromString(pageCallFor(handler));
    // The checkout closes once nothing covers it (a notice's detail screen
    // that came over it stays until the user closes it).
    later([](PaypalWebViewViewController& self) {
        // Waits until this screen is frontmost, then stops the web view's loading and dismisses
        // with animation.
        self.whenInFront([&self] { self.backButtonClicked(); });
    });
}

}  // namespace tovimar
