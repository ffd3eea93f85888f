/*
 * Builds the notice detail screen in code, themes it, then either fills in the notice or, when
 * opened from a pop-up's link, opens the link at once. Layout, theme and fill run in that order
 * from loadView and viewDidLoad. Every later step reaches the screen through weak targets or
 * through the timed steps of later(), which hold it alive. A web link loads in an inner web view
 * whose delegate callbacks drive its spinner. An internal page goes to the main web view as page
 * calls sent 6 and then 3 seconds apart, while the screen itself closes.
 */
#include "notifications/NotificationDetailsViewController.h"

#include "common/ArabicFrame.h"
#include "common/Colors.h"
#include "common/PageCall.h"
#include "common/ScreenTheme.h"
#include "notifications/NoticeHeader.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/services/KeepAlive.h"
#include "platform/text/Localization.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;
using platform::localized;

namespace {

const colors::HexForm kHexForm = colors::HexForm::Hex;

}  // namespace

// Worked example: a 320 by 568 phone in portrait gives side 568, which matches none of the listed
// sizes and so takes "_ip5"; a 667-high one gives "_ip6".
std::string NotificationDetailsViewController::layoutName() {
    const std::string base = "NotificationDetailsViewController";
    if (platform::Device::current().isPad()) return base + "_ipad";
    Rect bounds = Screen::mainBounds();
    bool landscape = platform::isLandscape(platform::Device::current().statusBarOrientation());
    double side = landscape ? bounds.width() : bounds.height();
    if (side == 480) return base;
    if (side == 667) return base + "_ip6";
    if (side == 736) return base + "_ip6P";
    return base + "_ip5";
}

NotificationDetailsViewController::NotificationDetailsViewController(Launch launch)
    : ViewController(launch.nibName.empty() ? layoutName() : launch.nibName), launch_(std::move(launch)) {}

unsigned NotificationDetailsViewController::supportedInterfaceOrientations() const {
    return orientation_mask::Portrait;
}

void NotificationDetailsViewController::loadView() {
    // The layout file: a header with its picture, title and back button over
    // the background, its colour and tint; the message, picture and link below.
    Rect bounds = Screen::mainBounds();
    // Worked example for a 667-point-high screen under a 45-point bar: the message starts at y 60
    // and is 166.75 high, and the notice picture starts at y 236.75 and is 200.1 high. The link
    // button sits at y 446.85, so each part lies 10 points below the one before.
    double w = bounds.width(), h = bounds.height();
    // The bar's height follows the layout name the controller was built with, so a tablet layout
    // gets the taller bar.
    double bar = NoticeHeader::height(nibName());
    auto root = std::make_shared<View>(Rect(0, 0, w, h));
    root->setBackgroundColor(Color::white());
    bgImage = std::make_shared<ImageView>(Rect(0, 0, w, h));
    bgColor = std::make_shared<View>(Rect(0, bar, w, h - bar));
    overlayView_ = std::make_shared<View>(Rect(0, bar, w, h - bar));
    auto header = NoticeHeader::make(w, bar);
    headerView_ = header.bar;
    titleFrameImage = header.picture;
    appName = header.title;
    backButton_ = header.back;
    message_ = std::make_shared<TextView>(Rect(20, bar + 15, w - 40, h * 0.25));
    message_->editable = false;
    imageUrl = std::make_shared<ImageView>(Rect(20, bar + 25 + h * 0.25, w - 40, h * 0.3));
    imageUrl->setContentMode(ContentMode::ScaleAspectFit);
    urlButton_ = Button::withType(ButtonType::Custom);
    urlButton_->setFrame(Rect(20, bar + 35 + h * 0.55, w - 40, 30));
    // The order sets the stacking: the background picture lies lowest, the tint overlay over the
    // background colour, and the header and the notice's parts over all of them.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             bgImage, bgColor, overlayView_, headerView_, message_, imageUrl, urlButton_})
        root->addSubview(v);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The target holds the screen only weakly; the screen owns the button through its view, so a
    // strong capture would keep both alive.
    backButton_->addTarget("back", [weak] {
        if (auto self = std::static_pointer_cast<NotificationDetailsViewController>(weak.lock())) self->back();
    });
    setView(root);
}

void NotificationDetailsViewController::viewDidLoad() {
    // Theme first, then content; with viewCheck set, the notice's text, picture and link button
    // stay as loadView made them, and only the link opens.
    applyTheme();
    if (launch_.viewCheck) {
        urlClicked();
    } else {
        fillNotice();
    }
    for (View* v : std::initializer_list<View*>{appName.get(), imageUrl.get(), urlButton_.get(), message_.get()})
        ArabicFrame::mirrorInSuperview(*v);
}

void NotificationDetailsViewController::applyTheme() {
    const auto& defaults = platform::UserDefaults::standard();
    auto keys = theme::ThemeKeys::read();
    std::string headerimage = defaults.stringForKey("headerimage").value_or("");
    appName->text = launch_.nameApp;
    appName->textColor = theme::keyColor(keys.barTextColor, kHexForm);

    // The header's picture and the background fill in when they come: the
    // screen shows at once, and nothing waits for them.
    if (!headerimage.empty()) ImageLoader::setImageWithURL(titleFrameImage, headerimage);
    // An empty bar colour leaves the bar as loadView made it; "none" makes it clear instead of
    // reading it as a colour.
    if (!keys.barBackgroundColor.empty())
        headerView_->setBackgroundColor(keys.barBackgroundColor == "none"
                                            ? OptColor(Color::clear())
                                            : theme::keyColor(keys.barBackgroundColor, kHexForm));
    theme::ThemedViews views{bgImage, bgColor, nullptr, overlayView_, headerView_, titleFrameImage, appName};
    theme::applyBackground(views, keys, kHexForm, theme::BackgroundSource::Fetched);
    message_->textColor = theme::keyColor(keys.textcolor, kHexForm);

    // The tint: the overlay itself takes the theme colour.
    if (platform::characterCount(keys.themecolor) > 2) {
        // Only a theme colour longer than 2 characters tints the overlay, at alpha 0.6;
        // "Transparent" keeps the colour but sets alpha 0, so nothing shows.
        overlayView_->setBackgroundColor(colors::getThemeColor(keys.themecolor, colors::ThemeTable::Capitalised));
        overlayView_->setAlpha(keys.themecolor == "Transparent" ? 0 : 0.6);
    }
    theme::applyTitleType(views, keys.barType, true);
    // Runs after applyTitleType so that it sees the bar where the bar type left it; if the bar is
    // no longer in a view, the back button moves onto the root view.
    NoticeHeader::keepBackWithoutBar(*view(), *headerView_, backButton_);
}

void NotificationDetailsViewController::fillNotice() {
    auto keys = theme::ThemeKeys::read();
    message_->text = "Message:" + launch_.msg;
    message_->textColor = theme::keyColor(keys.textcolor, kHexForm);
    message_->setBackgroundColor(theme::keyColor(keys.Bgimage, kHexForm));
    message_->textAlignment =
        platform::characterCount(message_->text) < 30 ? TextAlignment::Center : TextAlignment::Natural;

    // A web link wins over an internal page, and its address becomes the button's title. With
    // neither, the button gets no title and no target, so tapping it does nothing.
    std::string title = !launch_.webUrl.empty()        ? launch_.webUrl
                        : !launch_.internalUrl.empty() ? "openInternalPage"
                                                       : "";
    if (!title.empty()) {
        urlButton_->setTitle(title);
        urlButton_->titleUnderlined = true;
        std::weak_ptr<ViewController> weak = weak_from_this();
        urlButton_->addTarget("urlClicked", [weak] {
            if (auto self = std::static_pointer_cast<NotificationDetailsViewController>(weak.lock()))
                self->urlClicked();
        });
    }
    // The notice's picture fills in when it comes (nothing when it does not).
    if (!launch_.urlImage.empty()) ImageLoader::setImageWithURL(imageUrl, launch_.urlImage);
}

void NotificationDetailsViewController::viewWillDisappear(bool) {
    // A closed screen takes no more pictures.
    if (isBeingDismissed()) NoticeHeader::stopPictures({titleFrameImage, bgImage, imageUrl});
}

void NotificationDetailsViewController::sendPageCall(const platform::MarkedText& call) {
    if (auto web = launch_.webView.lock()) web->stringByEvaluatingJavaScriptFromString(call);
}

void NotificationDetailsViewController::later(double seconds,
                                              std::function<void(NotificationDetailsViewController&)> step) {
    // The screen has closed by then: the step's hold keeps it until the step has run.
    auto hold = platform::KeepAlive::current().keep(shared_from_this(), "NotificationDetailsViewController");
    // The timer's lambda captures the raw this next to the hold; the hold is what keeps this valid
    // until the step runs.
    timers_.add(platform::RunLoop::main().after(seconds, [this, hold, step] { step(*this); }));
}

void NotificationDetailsViewController::urlClicked() {
    auto root = view();
    if (!launch_.webUrl.empty()) {
        // Only web pages open inside the screen.
        auto url = platform::Url::parse(launch_.webUrl);
        // A web link that is not a web address stops here, without falling back to the internal
        // page.
        if (!url || !url->isWebUrl()) return;
        innerWebView_ =
            std::make_shared<WebView>(Rect(0, 46, overlayView_->frame().width(), overlayView_->frame().height() + 90));
        // The aliasing constructor gives the web view a delegate pointer that shares ownership
        // with the screen itself while pointing at its WebViewDelegate part.
        innerWebView_->setDelegate(std::shared_ptr<WebViewDelegate>(shared_from_this(), this));
        root->addSubview(innerWebView_);
        webSpinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
        webSpinner_->color = Color::black();
        webSpinner_->setHidden(true);
        webSpinner_->setCenter({root->frame().width() / 2, root->frame().height() / 2});
        innerWebView_->addSubview(webSpinner_);
        check_ = true;
        innerWebView_->loadRequest(URLRequest::withString(launch_.webUrl));
        return;
    }
    if (launch_.internalUrl.empty()) return;
    // The screen closes first; the loader call and the timed getPage still reach it through
    // later()'s hold.
    dismissViewController(true);
    sendPageCall(pageCall("$('.tovimar-loader').show()"));
    later(6.0, [page = launch_.internalUrl](NotificationDetailsViewController& screen) { screen.getPage(page); });
}

void NotificationDetailsViewController::getPage(const std::string& page) {
    sendPageCall(pageCall("openpagefromnotification('%@');", page));
    auto root = view();
    pageSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    pageSpinner->color = Color::white();
    pageSpinner->setCenter({root->frame().width() / 2, root->frame().height() / 2});
    root->addSubview(pageSpinner);
    pageSpinner->startAnimating();
    // Both delays come from later(), so the screen outlives its dismissal by about 9 seconds in
    // all: 6 before getPage, then 3 more before dismiss.
    later(3.0, [](NotificationDetailsViewController& screen) { screen.dismiss(); });
}

void NotificationDetailsViewController::dismiss() {
    if (pageSpinner) pageSpinner->stopAnimating();
    // Nothing happens when the screen has closed already; a screen that came
    // over this one stays until the user closes it.
    if (presentingViewController()) dismissWhenInFront(false);
}

void NotificationDetailsViewController::back() { dismissViewController(true); }

void NotificationDetailsViewController::webViewDidStartLoad(WebView&) {
    if (!webSpinner_) return;
    webSpinner_->setHidden(false);
    webSpinner_->startAnimating();
}

void NotificationDetailsViewController::webViewDidFinishLoad(WebView&) {
    if (webSpinner_) webSpinner_->setHidden(true);
}

void NotificationDetailsViewController::webViewDidFailLoadWithError(WebView&, const Error& error) {
    // The load is over, so is its spinner; a load cut short by a newer one leaves
    // it to that one.
    if (webSpinner_ && error.code != platform::http_error::Cancelled) webSpinner_->setHidden(true);
    // Only a lost connection raises an alert; every other failure just ends the spinner.
    if (error.code != platform::http_error::NotConnectedToInternet) return;
    AlertView::make(localized("Error"), localized("You are not coonected to internet"), {}, localized("Ok"))->show();
}

}  // namespace tovimar
