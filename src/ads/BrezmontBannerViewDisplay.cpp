// The banner view's display of a reply: the HTML ad in its web view under a
// cover button, swapped in over the shown one with a transition, the video ad
// with its tap area, and the reports to the host.

#include "ads/AdClick.h"
#include "ads/BrezmontBannerView.h"
#include "ads/ScreenSize.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/services/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace tovimar {

using ads::screenSize;
using platform::ui::Rect;

namespace {

// The largest image of a reply that is downloaded.
constexpr std::size_t kMaxImageBytes = 4u << 20;

// Maps the reply's refresh animation code to a transition. Codes 1 to 4 pick the flips and curls,
// and any other value gives no transition.
platform::ui::ViewTransition transitionFor(int code) {
    switch (code) {
        case 1: return platform::ui::ViewTransition::FlipFromLeft;
        case 2: return platform::ui::ViewTransition::FlipFromRight;
        case 3: return platform::ui::ViewTransition::CurlUp;
        case 4: return platform::ui::ViewTransition::CurlDown;
        default: return platform::ui::ViewTransition::None;
    }
}

}  // namespace

// Parses the reply and builds the ad. When the reply names a usable image, the ad is built only
// after that image download finishes, successfully or not.
void BrezmontBannerView::handleReply(const std::string& body) {
    auto keep = self();
    // The document sits in a shared_ptr so that the download callback can capture it and still
    // read it after this method returns.
    auto document = std::make_shared<std::optional<platform::XmlElement>>(platform::parseXmlDocument(body));
    const platform::XmlElement* root = *document ? &**document : nullptr;
    std::optional<std::string> image = root ? root->childText("imageurl") : std::nullopt;
    // A "vast" request, a body that did not parse (root is null, so image stays empty) or a reply
    // with an absent or empty imageurl skips the download and builds the ad at once.
    if (adtypeRequest() == "vast" || !image || image->empty()) {
        setupAdFromXml(root);
        return;
    }
    // The image a reply names is downloaded and kept before the ad is shown.
    if (auto url = platform::Url::parse(*image); !url || !url->isWebUrl() || url->host().empty()) {
        // The ad is still built, only without a new bannerImage_.
        platform::debugLog("an ad image address that is not a web address is not fetched");
        setupAdFromXml(root);
        return;
    }
    platform::HttpRequest request;
    request.url = *image;
    request.maxBodyBytes = kMaxImageBytes;
    // The callback holds the banner weakly: if the banner is destroyed during the download, the
    // answer is dropped and no ad is built.
    std::weak_ptr<View> weak = weak_from_this();
    platform::HttpClient::sendAsync(request, [weak, document](const platform::HttpResponse& answer) {
        auto view = weak.lock();
        if (!view) return;
        auto* banner = static_cast<BrezmontBannerView*>(view.get());
        // A failed download leaves bannerImage_ untouched, and the ad is built anyway.
        if (answer.ok()) banner->bannerImage_ = platform::ui::Image::fromData(answer.body);
        // On this path root was non-null before the download started, so the document holds a
        // parsed element.
        banner->setupAdFromXml(&**document);
    });
}

// chooseReply decides everything from the parsed reply, the requested type, the screen size and
// whether the device is a pad. A video reply stores its addresses, then plays or reports the
// error. A banner reply stores its click settings and restarts refresh, then either fails or
// builds a web view under a cover button and swaps it in.
void BrezmontBannerView::setupAdFromXml(const platform::XmlElement* root) {
    auto keep = self();
    const std::string adType = adtypeRequest();
    ads::ReplyChoice choice = ads::chooseReply(root, adType, screenSize(), platform::Device::current().isPad());
    // One error is built from the choice's code and failure text, so both failure branches report
    // the same value.
    platform::ui::Error error{ads::reply_error::Domain, choice.code, choice.failure, ""};
    if (adType == "vast") {
        // The addresses are stored even on failure, and are empty strings when the choice has
        // none.
        ClickThrough_ = choice.videoClickAddress.value_or("");
        videoUrlString_ = choice.videoAddress.value_or("");
        if (choice.action == ads::ReplyAction::Fail)
            reportError(error);
        else
            playVideoAd();
        return;
    }
    // The ads on show now: the new one replaces them all.
    auto onShow = subviews();
    // Click settings change only when the reply carries them; a click without a url keeps the
    // previous tapThroughURL_ while the other three fields are overwritten.
    if (choice.click) {
        tapThroughLeavesApp_ = choice.click->leavesApp;
        if (choice.click->url) tapThroughURL_ = choice.click->url;
        shouldScaleWebView_ = choice.click->scalesPageToFit;
        shouldSkipLinkPreflight_ = choice.click->skipPreflight;
    }
    // The refresh restarts before the failure check, so a failed reply that asks for refresh still
    // schedules the next request.
    if (choice.refresh) {
        refreshInterval_ = ads::kRefreshInterval;
        setRefreshTimerActive(true);
    }
    if (choice.action == ads::ReplyAction::Fail) {
        reportError(error);
        return;
    }

    // An ad size of 320 by 50 gives a frame at the origin, 320 by 50, which the cover button
    // copies.
    Rect adFrame(0, 0, choice.adSize.width, choice.adSize.height);
    auto web = std::make_shared<platform::ui::WebView>(adFrame);
    web->setIdentifier("ad page");
    web->setDelegate(selfAs<platform::ui::WebViewDelegate>());
    // The page takes no touches, so taps land on the cover button above it.
    web->setUserInteractionEnabled(false);
    web->loadHTMLString(choice.html);
    web->setBackgroundColor(platform::ui::Color::clear());
    web->opaque = false;

    auto cover = platform::ui::Button::withType(platform::ui::ButtonType::Custom);
    cover->setIdentifier("ad");
    cover->setFrame(web->bounds());
    // The image is shown only while the button is pressed and is sized to the ad.
    cover->setImage(ads::darkeningImageOfSize(choice.adSize), platform::ui::ControlState::Highlighted);
    cover->setAlpha(0.47);
    Rect b = bounds();
    // Centres the cover in the banner, rounded to whole points: bounds of 320 by 50 give (160,
    // 25), and a width of 321 gives 160.5, which rounds to 161.
    cover->setCenter(
        {std::round(static_cast<float>(b.width()) / 2.0f), std::round(static_cast<float>(b.height()) / 2.0f)});
    using namespace platform::ui::autoresizing;
    // Flexible margins on all four sides keep the cover centred, at its own size, when the
    // banner's bounds change.
    cover->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    std::weak_ptr<View> weak = weak_from_this();
    platform::ui::Button* coverButton = cover.get();
    // The button holds the banner weakly, so a tap after the banner is gone does nothing.
    cover->addTarget("tapThrough", [weak, coverButton] {
        if (auto view = weak.lock()) static_cast<BrezmontBannerView*>(view.get())->tapThrough(coverButton);
    });
    addSubview(cover);

    // A banner with zero bounds takes the ad's size.
    if (bounds().isZero()) setBounds(web->bounds());
    // onShow was taken before the cover was added, so place removes only the earlier views and
    // keeps the new cover.
    const bool replacing = !onShow.empty();
    auto place = [&] {
        // Index 0 puts the web view behind every other subview, including the new cover.
        insertSubview(web, 0);
        for (auto& old : onShow) old->removeFromSuperview();
    };
    platform::record("ad", "shown: " + root->attribute("type").value_or("") + " ad");
    // A first ad is placed and reported at once, while a replacement is placed inside the
    // transition and reportSuccess is not called.
    if (replacing) {
        // A later ad flips in over the one on show.
        platform::ui::Size screen = screenSize();
        platform::ui::animate(1.5, [&] {
            // With a 320 by 480 screen and an ad 320 wide, the frame becomes (0, 430, 320, 50).
            setFrame(Rect(screen.width / 2 - adFrame.width() / 2, screen.height - 50, screen.width, 50));
            platform::ui::transitionWithView(*this, 1.5, transitionFor(refreshAnimation), place);
        });
    } else {
        place();
        reportSuccess();
    }
}

// bannerLoaded_ is always set, but the delegate hears of the ad only in the Unknown, Portrait or
// LandscapeRight orientation.
void BrezmontBannerView::reportSuccess() {
    auto keep = self();
    bannerLoaded_ = true;
    platform::Orientation o = platform::Device::current().orientation();
    if (o != platform::Orientation::Unknown && o != platform::Orientation::Portrait &&
        o != platform::Orientation::LandscapeRight)
        return;
    std::string word = stringFromDeviceOrientation(o);
    if (auto d = delegate_.lock()) d->BrezmontBannerViewDidLoadMadServeAd(this, word);
}

// The ad is marked as not loaded, the failure is recorded, and the delegate is told if it still
// exists.
void BrezmontBannerView::reportError(const platform::ui::Error& error) {
    auto keep = self();
    bannerLoaded_ = false;
    platform::record("ad", "failed: " + error.description);
    if (auto d = delegate_.lock()) d->didFailToReceiveAdWithError(*this, error);
}

// ---- video ad ----

void BrezmontBannerView::playVideoAd() {
    auto url = platform::Url::parse(videoUrlString_);
    // Only web addresses play: an ad never plays the app's own files.
    if (!url || !url->isWebUrl() || url->host().empty()) {
        // The error carries the reply domain with UnplayableVideo, so the host sees it as a reply
        // failure.
        reportError({ads::reply_error::Domain, ads::reply_error::UnplayableVideo, "Unsupported video address", ""});
        return;
    }
    platform::ui::Size screen = screenSize();
    Rect full(0, 0, screen.width, screen.height);
    auto movie = std::make_shared<platform::media::MoviePlayerController>(url);
    movie->movieSourceType = platform::media::MovieSourceType::File;
    movie->view()->setFrame(full);
    movie->controlStyle = platform::media::MovieControlStyle::None;
    movie->fullscreen = false;
    movie->shouldAutoplay = true;
    movie->scalingMode = platform::media::MovieScalingMode::AspectFit;
    // The stored player is what didMoveToWindow, checkRotation, receiveCloseVideoAd and the finish
    // notification act on.
    moviePlayController_ = movie;
    std::weak_ptr<View> weak = weak_from_this();
    // The observer fires for any player's finish, and moviePlayBackDidFinish filters out other
    // senders.
    movieObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::media::kPlaybackDidFinishNotification, [weak](const platform::Notification& n) {
            if (auto view = weak.lock()) static_cast<BrezmontBannerView*>(view.get())->moviePlayBackDidFinish(n);
        });
    addSubview(movie->view());
    // A banner outside a window starts paused, and didMoveToWindow resumes it once the banner
    // enters one.
    if (!window()) movie->pauseWhileCovered();
    movie->prepareToPlay();

    auto button = platform::ui::Button::withType(platform::ui::ButtonType::Custom);
    // The clear full-screen button sits above the movie, so every tap goes to openLinkClicked.
    button->setFrame(full);
    button->setBackgroundColor(platform::ui::Color::clear());
    button->setTag(102);
    button->setIdentifier("ad");
    button->addTarget("openLinkClicked", [weak] {
        if (auto view = weak.lock()) static_cast<BrezmontBannerView*>(view.get())->openLinkClicked();
    });
    addSubview(button);
    ClickThroughButton_ = button;
}

// Without a video this does nothing; otherwise the video pauses when the banner leaves a window
// and resumes when it enters one.
void BrezmontBannerView::didMoveToWindow() {
    if (!moviePlayController_) return;
    if (window())
        moviePlayController_->goOnUncovered();
    else
        moviePlayController_->pauseWhileCovered();
}

void BrezmontBannerView::moviePlayBackDidFinish(const platform::Notification& notification) {
    auto* sender = std::any_cast<platform::media::MoviePlayerController*>(&notification.object);
    // The notification must carry exactly this player's MoviePlayerController pointer; any other
    // notification is ignored.
    if (!sender || !moviePlayController_ || *sender != moviePlayController_.get()) return;
    // A reason that is missing, or userInfo that is not an object, gives -1, which falls to the
    // last branch.
    int reason = notification.userInfo.is_object()
                     ? notification.userInfo.value(platform::media::kPlaybackDidFinishReasonKey, -1)
                     : -1;
    // Only a normal end removes the movie view; the full-screen tap button stays in place.
    if (reason == static_cast<int>(platform::media::MovieFinishReason::PlaybackEnded)) {
        moviePlayController_->view()->removeFromSuperview();
        moviePlayController_->stop();
    } else if (reason == static_cast<int>(platform::media::MovieFinishReason::UserExited)) {
        platform::debugLog("the video ad's user exited");
    } else {
        platform::debugLog("the video ad could not be played");
    }
}

// Opens the video's click address stored by setupAdFromXml in the system.
void BrezmontBannerView::openLinkClicked() { ads::openInSystem(ClickThrough_); }

void BrezmontBannerView::receiveCloseVideoAd() {
    if (moviePlayController_) moviePlayController_->stop();
}

// Resizes the movie and its tap button to the main screen's current bounds at the origin, for
// example 480 by 320 after a turn to landscape.
void BrezmontBannerView::checkRotation() {
    Rect b = platform::ui::Screen::mainBounds();
    Rect full(0, 0, b.width(), b.height());
    if (moviePlayController_) moviePlayController_->view()->setFrame(full);
    if (ClickThroughButton_) ClickThroughButton_->setFrame(full);
}

// A clicked link never loads in the ad's page; it goes through the click-through flow instead. Any
// other load proceeds only when its url parsed and mayLoadInAdView accepts it.
bool BrezmontBannerView::shouldStartLoadWithRequest(platform::ui::WebView&, const platform::ui::URLRequest& request,
                                                    platform::ui::NavigationType type) {
    if (type == platform::ui::NavigationType::LinkClicked) {
        // A link the ad's page follows is the ad's click-through; the ad view stays.
        auto keep = self();
        // Overwriting the click address means a later tap on the cover also opens this link.
        tapThroughURL_ = request.urlString;
        tapThrough(nullptr);
        return false;
    }
    return request.url && ads::mayLoadInAdView(*request.url);
}

}  // namespace tovimar
