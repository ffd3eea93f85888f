// The audio player's ways out of the app: sharing what the user listens to on
// Facebook with the app's store page as the link, and opening the current
// song's page in the music store. The App Store is asked without waiting, each
// request with a time-out: the screen and the player go on meanwhile, and what
// follows an answer waits until nothing covers the screen. A share or a buy
// the store gives no reply to says so; store pages are handed on only when
// they are web addresses.

#include <utility>

#include "common/AppSettings.h"
#include "media/AVPlayerSampleViewController.h"
#include "media/AudioLookups.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Locale.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/FacebookComposer.h"

namespace tovimar {

using platform::localized;
using platform::ui::AlertView;

namespace {

// A post id as text (the network answers with a string, sometimes a number).
std::string postId(const nlohmann::json& result) {
    if (!result.is_object()) return "";
    auto it = result.find("id");
    if (it == result.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return "";
}

}  // namespace

void AVPlayerSampleViewController::withAppInStore(std::function<void(const AppStoreLookup&)> then) {
    // A reply does not change while the screen lives: it is asked for once.
    if (appInStore_) return then(*appInStore_);
    storeWaiters_.push_back(std::move(then));
    if (storeLookup_.active()) return;
    std::weak_ptr<AVPlayerSampleViewController> weak = self();
    storeLookup_ = lookUpAppInStoreLater([weak](const AppStoreLookup& lookup) {
        auto screen = weak.lock();
        if (!screen) return;
        // No reply is no answer: the next need asks again.
        if (lookup.replied) screen->appInStore_ = lookup;
        for (auto& waiter : std::exchange(screen->storeWaiters_, {})) waiter(lookup);
    });
}

// ---- share ----

void AVPlayerSampleViewController::checkshareavailable() {
    withAppInStore([this](const AppStoreLookup& store) {
        if (store.replied && btnShare) btnShare->setHidden(store.resultCount == 0);
    });
}

void AVPlayerSampleViewController::shareBtnClick() {
    withAppInStore([this](const AppStoreLookup& store) { whenInFront([this, store] { shareWith(store); }); });
}

void AVPlayerSampleViewController::shareWith(const AppStoreLookup& store) {
    // The user asked: a store that gave no reply is said.
    if (!store.replied) return sayStoreCannotBeReached();
    if (store.resultCount == 0) return sayAppNotInStore(localized("ok"));
    if (!store.storeAddress) return;
    // A store page the app hands on: http or https only.
    if (auto url = platform::Url::parse(*store.storeAddress); !url || !url->isWebUrl()) return;
    resultantTrackURL = *store.storeAddress;
    postPhotoClick();
}

void AVPlayerSampleViewController::postPhotoClick() {
    if (platform::ui::FacebookComposer::presentShareDialog(*this, "", std::nullopt,
                                                           platform::Url::parse(resultantTrackURL), {}))
        return;
    std::weak_ptr<AVPlayerSampleViewController> weak = self();
    performPublishAction([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        platform::SocialNetworkClient::shared().postStatusUpdate(
            audio::shareText(screen->songNameLabel->text, screen->appName),
            [weak](const nlohmann::json& result, std::optional<std::string> error) {
                if (auto s = weak.lock()) s->showAlert(localized("Photo Post"), result, error);
            });
    });
}

void AVPlayerSampleViewController::performPublishAction(std::function<void()> action) {
    auto& client = platform::SocialNetworkClient::shared();
    if (client.sessionPermissions().contains("publish_actions")) {
        action();
        return;
    }
    try {
        client.requestNewPublishPermissions({"publish_actions"}, "friends",
                                            [action](std::optional<std::string> error) {
                                                if (!error) action();
                                            });
    } catch (const platform::SocialNetworkError&) {
        // No one is logged in: there is nobody to post for, and nothing is shown.
    }
}

void AVPlayerSampleViewController::showAlert(const std::string& message, const nlohmann::json& result,
                                             const std::optional<std::string>& error) {
    std::string title, text;
    if (error) {
        title = localized("Error");
        text = *error;
    } else {
        title = localized("Success");
        text = "Successfully posted '" + message + "'.\nPost ID: " + postId(result);
    }
    AlertView::make(title, text, {}, localized("OK"))->show();
}

// ---- buy ----

void AVPlayerSampleViewController::buy() {
    // One search at a time: a tap while one is on its way asks nothing more.
    if (storeSearch_.active()) return;
    auto root = view();
    auto indicator = std::make_shared<platform::ui::ActivityIndicatorView>(
        platform::ui::ActivityIndicatorStyle::WhiteLarge);
    indicator->setCenter(root->center());
    indicator->hidesWhenStopped = true;
    indicator->startAnimating();
    root->addSubview(indicator);

    platform::HttpRequest request;
    request.url = audio::storeSearchUrl(settings::appStoreSearchUrl(), platform::currentCountryCode(),
                                        songNameLabel->text, artistNameLabel->text);
    request.timeout = settings::appStoreSearchTimeout();
    // The indicator turns while the search is on its way; the player goes on.
    std::weak_ptr<AVPlayerSampleViewController> weak = self();
    std::weak_ptr<platform::ui::ActivityIndicatorView> weakIndicator = indicator;
    storeSearch_ = platform::HttpClient::sendAsync(
        std::move(request), [weak, weakIndicator](const platform::HttpResponse& response) {
            if (auto i = weakIndicator.lock()) i->stopAnimating();
            auto screen = weak.lock();
            if (!screen) return;
            AppStoreLookup reply = readAppStoreReply(response.body);
            screen->whenInFront([s = screen.get(), reply] { s->songFound(reply); });
        });
}

void AVPlayerSampleViewController::songFound(const AppStoreLookup& reply) {
    // The user asked: a store that gave no reply is said.
    if (!reply.replied) return sayStoreCannotBeReached();
    if (reply.resultCount == 0) {
        AlertView::make(localized("Message"), localized("Song has been removed from iTunes "), {}, localized("OK"))
            ->show();
        return;
    }
    std::string page = platform::percentEscapeUrl(reply.storeAddress.value_or(""));
    auto url = platform::Url::parse(page);
    if (!page.empty() && url && url->isWebUrl()) platform::ui::Application::shared().openURL(*url);
}

}  // namespace tovimar
