/*
 * Builds the directions screen for one destination. viewDidLoad takes the title from the launch,
 * builds the map link, lays out the title bar, back button and title label for the portrait screen
 * and the bar theme, and then calls setWebView. setWebView first runs loadDataFromXML, whose
 * parser callbacks gather each element's text in currentStringValue and keep appName and layout.
 * It then loads the map link in a web view under the bar. The title label's text and the map link
 * are both fixed before the file is read.
 */
#include "maps/DirectionMap/directionViewController.h"

#include <filesystem>

#include "common/ArabicFrame.h"
#include "common/Colors.h"
#include "common/MapHosts.h"
#include "maps/MapScreenParts.h"
#include "photos/theme/ThemedTitleBar.h"
#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// True for the empty string too, so an empty annotationLat selects the address form.
bool onlyBlanks(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

directionViewController::directionViewController(Launch launch)
    : currentLat(std::move(launch.currentLat)),
      currentLong(std::move(launch.currentLong)),
      annotationAddress(std::move(launch.annotationAddress)),
      annotationLat(std::move(launch.annotationLat)),
      annotationLong(std::move(launch.annotationLong)),
      appName(std::move(launch.appName)) {}

std::string directionViewController::makeMapLink(const std::string& annotationAddress, const std::string& annotationLat,
                                                 const std::string& annotationLong) {
    const std::string base = "http://" + settings::mapsWebHost() + "/?q=";
    // Only annotationLat is tested; annotationLong is escaped and used as given, even when blank.
    if (!onlyBlanks(annotationLat))
        return base + platform::percentEscapeComponent(annotationLat) + "," +
               platform::percentEscapeComponent(annotationLong) + "&t=m&z=15";
    // Decoded once (an address whose escapes are broken is taken as the page wrote
    // it); then the page's "@@@###" marks the comma, also when the page escaped it.
    const std::string decoded = platform::percentDecodeUtf8(annotationAddress).value_or(annotationAddress);
    const std::string address = platform::replaceAll(decoded, "@@@###", ",");
    // Example: "Main%20St@@@###Paris" decodes to "Main St@@@###Paris", becomes "Main St,Paris",
    // and is then escaped as one whole query value.
    return base + platform::percentEscapeComponent(address) + "&t=m&z=15";
}

unsigned directionViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

void directionViewController::viewDidLoad() {
    // Only "%20" is turned back into spaces in the title; any other escape stays as written.
    appName = platform::replaceAll(appName, "%20", " ");
    mapLink = makeMapLink(annotationAddress, annotationLat, annotationLong);

    const auto& device = platform::Device::current();
    Rect screen = Screen::mainBounds();
    portraitWidth_ = screen.width();
    portraitHeight_ = screen.height();
    // In landscape on system version 8 or later the two measures are swapped, so the fields keep
    // the portrait width and height.
    if (platform::isLandscape(device.orientation()) && device.systemVersionNumber() >= 8.0)
        std::swap(portraitWidth_, portraitHeight_);
    const double W = portraitWidth_;
    // The tablet layout uses fixed 768-point widths and set label positions, while the phone
    // layout follows the portrait width.
    const bool tablet = maps::tabletLayout();

    titlebar = std::make_shared<View>(tablet ? Rect(0, 0, 768, 51) : Rect(0, 0, W, 45));
    titleImage = std::make_shared<ImageView>(tablet ? Rect(0, 0, 768, 51) : Rect(0, 0, W, 44));
    titleImage->setUserInteractionEnabled(true);
    titlebar->addSubview(titleImage);
    pbackButton = Button::withType(ButtonType::Custom);
    pbackButton->setFrame(tablet ? Rect(0, 0, 40, 51) : Rect(0, 0, 40, 44));
    pbackButton->setBackgroundImage(Image::named("back1.png"));
    // The button's action holds the controller only weakly, so the button does not keep a
    // dismissed controller alive, and the action does nothing once the controller is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    pbackButton->addTarget("backButtonClicked", [weak] {
        if (auto s = weak.lock()) static_cast<directionViewController&>(*s).backButtonClicked();
    });
    titleLabel = std::make_shared<Label>(tablet ? Rect(290, 5, 200, 40) : Rect(90, 5, 180, 35));
    titleLabel->text = appName;
    titleLabel->font = Font::system(20);
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->textColor = Color::white();
    titleLabel->setBackgroundColor(Color::clear());

    // Header image and bar colour, by the status bar's orientation now.
    const theme::BarTheme barTheme = theme::BarTheme::read();
    const std::optional<std::string>& image = barTheme.headerImage();
    const std::size_t imageLength = theme::characterCount(image);
    // A header image needs more than two characters. The label is hidden only when a picture
    // arrives without an error, so a failed load keeps the title visible.
    if (imageLength > 2) {
        // An arriving picture takes the title's place.
        std::weak_ptr<Label> weakTitle = titleLabel;
        ImageLoader::setImageWithURL(
            titleImage, *image, std::nullopt,
            [weakTitle](const std::optional<Image>& picture, const std::optional<Error>& error) {
                if (auto t = weakTitle.lock(); t && picture && !error) t->setHidden(true);
            });
    }
    if (barTheme.barBackgroundColor && !barTheme.barBackgroundColor->empty()) {
        // The image view is dropped only when the image text is shorter than two characters. A
        // length of exactly two keeps the view but loads nothing into it.
        if (imageLength < 2) titleImage->removeFromSuperview();
        // The value "none" gives a clear bar; any other value is read as a full hex colour string.
        titlebar->setBackgroundColor(
            *barTheme.barBackgroundColor == "none"
                ? OptColor(Color::clear())
                : colors::colorWithHexString(barTheme.barBackgroundColor, colors::HexForm::Full));
    }

    view()->addSubview(titlebar);
    view()->addSubview(pbackButton);
    view()->addSubview(titleLabel);
    setWebView();
    // This runs after the button has been added to the view, so superview() is set when the frame
    // is adjusted against the view's frame.
    pbackButton->setFrame(ArabicFrame::setSupportArabic(pbackButton->frame(), pbackButton->superview()->frame()));
}

void directionViewController::setWebView() {
    loadDataFromXML();
    // The view starts 47 points down and is pmodifiedSize (57) shorter than the portrait height.
    // On a 320×568 screen the frame is 0, 47, 320, 511.
    webView = std::make_shared<WebView>(Rect(0, 47, portraitWidth_, portraitHeight_ - pmodifiedSize));
    webView->setBackgroundColor(Color::clear());
    webView->scalesPageToFit = false;
    webView->opaque = false;
    // A link that does not parse leaves the web view without a request, but the view is still
    // added.
    if (auto url = platform::Url::parse(mapLink)) webView->loadRequest(URLRequest::withUrl(*url));
    view()->addSubview(webView);
}

void directionViewController::loadDataFromXML() {
    const std::filesystem::path file = platform::Environment::current().sandbox().documents() / "Tovimar.xml";
    std::error_code ec;
    // A missing file, or an error while checking for it, leaves appName and layout as they were.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    platform::XmlParser parser(platform::XmlFile{file});
    parser.setDelegate(this);
    parser.parse();
}

void directionViewController::didStartElement(platform::XmlParser&, const platform::XmlName&,
                                              const platform::XmlAttributes&) {
    // Cleared at every start tag, so an end tag sees only the text since the latest start tag,
    // including any nested element's text after that tag.
    currentStringValue.clear();
}

void directionViewController::foundCharacters(platform::XmlParser&, std::string_view text) {
    currentStringValue.append(text);
}

// Only elements named appName and layout keep their text; a later duplicate overwrites an earlier
// one.
void directionViewController::didEndElement(platform::XmlParser&, const platform::XmlName& element) {
    if (element.localName == "appName")
        appName = currentStringValue;
    else if (element.localName == "layout")
        layout = currentStringValue;
}

// Dismisses with animation; the back button's weak handler is the only caller shown.
void directionViewController::backButtonClicked() { dismissViewController(true); }

}  // namespace tovimar
