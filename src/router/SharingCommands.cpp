// The sharing and social-network account commands. `coloringbooksu` saves the
// page's picture to the photo album, then offers it on the share sheet.
// `facebooklogin` and `social` sign the user in and hand the page the user
// (SocialAccount). `facebooklogout` signs the user out and forgets the token.

#include "router/SharingCommands.h"

#include "platform/core/Log.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Crypto.h"
#include "router/CommandContext.h"
#include "router/ShareSheet.h"
#include "router/SocialAccount.h"

namespace tovimar::router::sharing {

namespace {

constexpr std::string_view kPictureMarker = "booksu";

// ---- handlers ----

void coloringbooksu(CommandContext& main, const CommandRequest& command) {
    auto picture = sharedPicture(command.absolute);
    if (!picture) {
        platform::debugLog("coloringbooksu: the payload is no picture");
        return;
    }
    std::weak_ptr<ShareSheet> sheet = ShareSheet::of(main);
    std::weak_ptr<CommandContext> later = main.later();
    platform::PhotoAlbum::current().writeImageToSavedPhotosAlbum(
        *picture, 0, [sheet, picture, later](std::optional<std::string>, std::optional<std::string> error) {
            if (error) {
                platform::debugLog("coloringbooksu: %s", error->c_str());
                return;
            }
            // The album answers later: a screen that came over the main screen
            // meanwhile (a notice's detail screen) goes first, then the sheet comes.
            auto screen = later.lock();
            if (!screen) return;
            screen->whenInFront([sheet, picture] {
                if (auto shown = sheet.lock()) shown->socialShareimage(picture, "");
            });
        });
}

void facebooklogout(CommandContext&, const CommandRequest&) {
    auto& client = platform::SocialNetworkClient::shared();
    client.logOut();
    client.clearAccessToken();
}

void facebooklogin(CommandContext& main, const CommandRequest&) {
    SocialAccount::of(main)->logInAndLookUp(&SocialAccount::fetchUserInfo);
}

void social(CommandContext& main, const CommandRequest&) {
    SocialAccount::of(main)->logInAndLookUp(&SocialAccount::fetchUserInfo1);
}

}  // namespace

std::optional<platform::ui::Image> sharedPicture(std::string_view absolute) {
    auto at = absolute.find(kPictureMarker);
    if (at == std::string_view::npos) return std::nullopt;
    return platform::ui::Image::fromData(
        platform::crypto::base64DecodeLenient(absolute.substr(at + kPictureMarker.size())));
}

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"coloringbooksu", &coloringbooksu},
        {"facebooklogout", &facebooklogout},
        {"facebooklogin", &facebooklogin},
        {"social", &social},
    };
    return list;
}

}  // namespace tovimar::router::sharing
