/*
 * Shows one web page under a 44-point title bar. loadView builds the bar, back button, title
 * label, web view and loading indicator in code and mirrors them for right-to-left apps.
 * viewDidLoad themes the bar from user defaults. The first viewDidAppear calls setWebURL, which
 * makes this screen the web view's delegate before loading. As delegate, it refuses file and
 * javascript navigations and, when a load finishes, lays the web view over the indicator. Every
 * layout step takes its sizes from measures().
 */
#include "menu/Websites.h"

#include <algorithm>

#include "common/ArabicFrame.h"
#include "common/Colors.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/PictureReader.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// The screen's measures: its current size W x H, its short side S and long side
// L (older systems do not turn their bounds: S is the width, L the height), and
// whether the device reports a landscape orientation.
struct Measures {
    double W, H, S, L;
    bool landscape;
};

Measures measures() {
    const Rect bounds = Screen::mainBounds();
    const auto& device = platform::Device::current();
    const double W = bounds.width(), H = bounds.height();
    const bool turns = device.systemVersionNumber() >= 8.0;
    // From system 8 on, the bounds turn with the device, so the short and long sides come from min
    // and max: bounds of 568 x 320 give S 320 and L 568. Older systems take the width and height
    // as they are.
    return {W, H, turns ? std::min(W, H) : W, turns ? std::max(W, H) : H, platform::isLandscape(device.orientation())};
}

OptColor hexColor(const std::optional<std::string>& value) {
    return colors::colorWithHexString(value, colors::HexForm::Hex);
}

}  // namespace

Websites::Websites(Launch launch) : ViewController(launch.nibName), launch_(std::move(launch)) {}

std::weak_ptr<WebViewDelegate> Websites::asDelegate() {
    return std::shared_ptr<WebViewDelegate>(shared_from_this(), static_cast<WebViewDelegate*>(this));
}

void Websites::loadView() {
    ViewController::loadView();
    auto root = view();
    const double w = root->bounds().width(), h = root->bounds().height();
    // The web view starts 44 points down, just below the bar, and fills the rest of the root view.
    aWebView_ = std::make_shared<WebView>(Rect(0, 44, w, h - 44));
    aWebView_->setIdentifier("aWebView");
    root->addSubview(aWebView_);
    titelbar_ = std::make_shared<View>(Rect(0, 0, w, 44));
    titelbar_->setIdentifier("titelbar");
    titelbar_->setBackgroundColor(Color::black());
    root->addSubview(titelbar_);
    backButton_ = Button::withType(ButtonType::Custom);
    backButton_->setIdentifier("backButton");
    backButton_->setFrame(Rect(0, 0, 40, 44));
    backButton_->setImage(Image::named("back1.png"));
    std::weak_ptr<ViewController> weak = weak_from_this();
    backButton_->addTarget("Back", [weak] {
        if (auto self = weak.lock()) static_cast<Websites&>(*self).Back();
    });
    titelbar_->addSubview(backButton_);
    appNameLabel_ = std::make_shared<Label>(Rect(45, 5, w - 90, 35));
    appNameLabel_->setIdentifier("appNameLabel");
    appNameLabel_->textColor = Color::white();
    appNameLabel_->textAlignment = TextAlignment::Center;
    titelbar_->addSubview(appNameLabel_);
    Spiner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    Spiner->setCenter({w / 2, h / 2});
    root->addSubview(Spiner);
    // The indicator and the Loading label sit at the centre and stay visible until a finished load
    // brings the web view in front of them.
    Spiner->startAnimating();
    lodingLBL = std::make_shared<Label>(Rect(w / 2 - 60, h / 2 + 20, 120, 30));
    lodingLBL->setIdentifier("lodingLBL");
    lodingLBL->text = "Loading...";
    lodingLBL->textAlignment = TextAlignment::Center;
    root->addSubview(lodingLBL);

    // Right-to-left apps get the layout mirrored once, as it loads.
    for (View* v : {static_cast<View*>(backButton_.get()), titelbar_.get(), static_cast<View*>(lodingLBL.get()),
                    static_cast<View*>(appNameLabel_.get())})
        v->setFrame(ArabicFrame::setSupportArabic(v->frame(), v->superview()->frame()));
}

void Websites::viewDidLoad() {
    const Measures m = measures();
    Rect back = backButton_->frame();
    // Only the vertical position changes: the button keeps its x, width and height and moves to y
    // 100.
    backButton_->setFrame(Rect(back.x(), 100, back.width(), back.height()));
    Rect bar = titelbar_->frame();
    // The bar is widened to the long side, so it still spans the screen after a turn to landscape.
    titelbar_->setFrame(Rect(bar.x(), bar.y(), m.L, bar.height()));

    auto& defaults = platform::UserDefaults::standard();
    const auto barBackgroundColor = defaults.stringForKey("barBackgroundColor");
    const auto barTextColor = defaults.stringForKey("barTextColor");
    const std::string headerImage = defaults.stringForKey("iphonecustomportraitheaderimage").value_or("");
    const std::string barType = defaults.stringForKey("barType").value_or("");

    auto barColour = [&] {
        // The word "none" makes the bar clear; any other value is read as a hex colour.
        titelbar_->setBackgroundColor(barBackgroundColor == "none" ? OptColor(Color::clear())
                                                                   : hexColor(barBackgroundColor));
    };
    // Bar types shorter than three characters, and any type not named below, leave the bar black
    // as loadView made it.
    if (barType.size() > 2) {
        if (barType == "text" || barType == "none") {
            barColour();
        } else if (barType == "image") {
            appNameLabel_->setHidden(true);
            titleImage_ = std::make_shared<ImageView>(Rect(0, 0, m.S, 44));
            titleImage_->setIdentifier("titleImage");
            titleImage_->setContentMode(ContentMode::ScaleAspectFit);
            // A picture on the web fills in when it comes; one of the app's own
            // files is read at once.
            if (auto url = platform::Url::parse(headerImage); url && url->isWebUrl())
                ImageLoader::setImageWithURL(titleImage_, headerImage);
            else if (auto bytes = readPictureBytes(headerImage))
                titleImage_->setImage(Image::fromData(*bytes));
            titelbar_->addSubview(titleImage_);
            barColour();
        }
    }
    // The text colour is applied for every bar type, including one that is not recognised.
    appNameLabel_->textColor = hexColor(barTextColor);
    auto root = view();
    root->bringSubviewToFront(titelbar_.get());
    root->bringSubviewToFront(Spiner.get());
    root->bringSubviewToFront(lodingLBL.get());
}

void Websites::viewDidAppear(bool) {
    const Measures m = measures();
    // This frame only stays when there is no address. With an address, showTitle (called below, or
    // from setWebURL) moves the label to span the screen.
    appNameLabel_->setFrame(m.landscape ? Rect(m.L / 2, 5, m.L, 40) : Rect(m.S / 2, 5, m.S, 40));
    // The page loads on the first appearance only: a screen closed over it (a
    // notice, a sheet) leaves the user where they were in it.
    if (pageRequested_) {
        showTitle();
        return;
    }
    pageRequested_ = true;
    setWebURL();
}

std::string Websites::displayTitle(const std::string& appName) {
    // When the escapes do not decode, the text is used as sent. For example, "My%2520App" decodes
    // to "My%20App", and the loop then turns the remaining "%20" into a blank, giving "My App".
    std::string decoded = platform::percentDecodeUtf8(appName).value_or(appName);
    std::string out;
    for (std::size_t i = 0; i < decoded.size();) {
        if (decoded.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 3;
        } else {
            out += decoded[i++];
        }
    }
    return out;
}

void Websites::setWebURL() {
    // The delegate is set before any load, so the very first navigation is already checked.
    aWebView_->setDelegate(asDelegate());
    if (launch_.webURL.empty()) {
        // Without an address, the given HTML is loaded and the title is left as it was.
        aWebView_->loadHTMLString(launch_.websiteHTML);
        return;
    }
    showTitle();
    auto url = platform::Url::parse(launch_.webURL);
    if (url && url->isWebUrl()) {
        aWebView_->loadRequest(URLRequest::withUrl(*url));
    } else {
        // Only web pages are shown here: anything else gives the blank page.
        platform::debugLog("Websites: the address is not a web address; blank page shown");
        aWebView_->loadHTMLString("");
    }
}

void Websites::showTitle() {
    // Without an address the title keeps its text and its place.
    if (launch_.webURL.empty()) return;
    // The label spans the full current screen width from x 0, so its centred text sits in the
    // middle of the bar.
    appNameLabel_->setFrame(Rect(0, 5, Screen::mainBounds().width(), 40));
    appNameLabel_->textAlignment = TextAlignment::Center;
    appNameLabel_->textColor = Color::white();
    appNameLabel_->text = displayTitle(launch_.app_Name);
}

void Websites::Back() {
    aWebView_->loadRequest(URLRequest::withString(""));
    dismissViewController(true);
}

bool Websites::canPerformAction(const std::string& action) const {
    // Copy, cut and paste are answered by the flag, which starts false; every other action gets
    // the platform's own answer.
    if (action == "copy:" || action == "cut:" || action == "paste:") return acopyCutAndPasteEnabled;
    return ViewController::canPerformAction(action);
}

void Websites::didRotateFromInterfaceOrientation(platform::Orientation) {
    const Measures m = measures();
    // In landscape the label starts 100 points left of the long side's middle; in portrait it
    // starts 80 points left of the short side's middle. A landscape screen 568 wide gives x 184.
    appNameLabel_->setFrame(m.landscape ? Rect(m.L / 2 - 100, 5, m.L, 40) : Rect(m.S / 2 - 80, 5, m.S, 40));
}

bool Websites::shouldStartLoadWithRequest(WebView&, const URLRequest& request, NavigationType) {
    // A page inside the app may not reach the device's files or run script
    // addresses through navigation.
    const std::string scheme = request.url ? platform::asciiLower(request.url->scheme()) : "";
    if (scheme == "file" || scheme == "javascript") {
        platform::debugLog("Websites: a %s navigation was refused", scheme.c_str());
        return false;
    }
    return true;
}

void Websites::webViewDidStartLoad(WebView& webView) { webView.scalesPageToFit = true; }

void Websites::webViewDidFinishLoad(WebView& webView) {
    const Measures m = measures();
    const double h = titelbar_->frame().height();
    // The web view sits under the bar and is 40 points shorter than the long side. In portrait,
    // with S 320, L 568 and a 44-point bar, it becomes 320 x 528 at y 44.
    webView.setFrame(m.landscape ? Rect(0, h, m.L - 40, m.S) : Rect(0, h, m.S, m.L - 40));
    // Raising the web view hides the spinner and the Loading label behind it.
    view()->bringSubviewToFront(&webView);
}

}  // namespace tovimar
