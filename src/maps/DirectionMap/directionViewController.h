#pragma once
// The directions screen: the web maps service's map page for one destination,
// in a web view under the themed title bar (its own frames; the title always
// white and hidden when a header image arrives; the bar colour at once, in
// both orientations). It reads the app's name and layout from the Documents
// copy of the configuration with a parser of its own. The address header, the
// directions footer and the transit-directions action are not placed.

#include <memory>
#include <string>

#include "platform/text/XmlParser.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class directionViewController : public platform::ui::ViewController, public platform::XmlParserDelegate {
public:
    // What the opener gives: the start's latitude and longitude texts, the
    // destination's address (with "%20", "%23" and "@@@###" escapes) and the
    // title. The destination's latitude and longitude are optional: when
    // `annotationLat` holds more than blanks the map shows them instead of the
    // address (the directions command leaves both empty).
    struct Launch {
        std::string currentLat, currentLong, annotationAddress, annotationLat, annotationLong, appName;
    };

    explicit directionViewController(Launch launch);
    std::string className() const override { return "directionViewController"; }

    // The map page's address: the destination's coordinates when `annotationLat`
    // holds more than blanks, else the address, decoded once and sent as one
    // query value (so "#" and "&" in it stay part of the address).
    static std::string makeMapLink(const std::string& annotationAddress, const std::string& annotationLat,
                                   const std::string& annotationLong);

    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;
    void setWebView();
    void loadDataFromXML();
    void backButtonClicked();

    void didStartElement(platform::XmlParser& parser, const platform::XmlName& element,
                         const platform::XmlAttributes& attributes) override;
    void foundCharacters(platform::XmlParser& parser, std::string_view text) override;
    void didEndElement(platform::XmlParser& parser, const platform::XmlName& element) override;

private:
    std::string currentLat, currentLong, annotationAddress, annotationLat, annotationLong, appName;
    std::string mapLink;
    std::shared_ptr<platform::ui::WebView> webView;
    std::shared_ptr<platform::ui::ImageView> titleImage;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::string layout;
    std::string currentStringValue;
    int pmodifiedSize = 57;
    double portraitWidth_ = 0, portraitHeight_ = 0;
};

}  // namespace tovimar
