/*
 * Implements the open-in menu that hands a local file to another app. DocumentApps filters the
 * device's apps by type and by whether the app's scheme can be opened. A per-environment list of
 * shared pointers keeps each shown controller alive while its menu is up.
 * presentOpenInMenuFromRect adds the controller to that list, and close removes it and notifies
 * the delegate. close is reached through cancel, dismissMenuAnimated and chooseApp.
 */
#include "platform/ui/DocumentInteraction.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Describe.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {

// Strong references to the controllers whose menus are shown, in the order they were presented.
struct VisibleMenus {
    std::vector<std::shared_ptr<DocumentInteractionController>> list;
    static VisibleMenus& current() { return Environment::current().service<VisibleMenus>(); }
};

}  // namespace

// ---- DocumentApps ---------------------------------------------------------------

DocumentApps::DocumentApps() {
    // The default device knows one app, which takes WhatsApp's image, video and audio types.
    apps.push_back({"WhatsApp", "whatsapp", {"net.whatsapp.image", "net.whatsapp.video", "net.whatsapp.audio"}});
}

DocumentApps& DocumentApps::current() { return Environment::current().service<DocumentApps>(); }

std::vector<std::string> DocumentApps::appsFor(const std::string& type) const {
    std::vector<std::string> out;
    for (const auto& app : apps) {
        if (std::find(app.types.begin(), app.types.end(), type) == app.types.end()) continue;
        auto probe = Url::parse(app.scheme + "://");
        if (probe && Application::shared().canOpenURL(*probe)) out.push_back(app.name);
    }
    return out;
}

// ---- DocumentInteractionController ----------------------------------------------

DocumentInteractionController::DocumentInteractionController(Url fileUrl) : url_(std::move(fileUrl)) {}

std::filesystem::path DocumentInteractionController::handOverFile(const std::string& name) {
    return Sandbox::current().tmp() / name;
}

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(
    const Url& fileUrl) {
    // Any URL that is not a file URL yields nullptr.
    if (!fileUrl.isFileUrl()) return nullptr;
    return std::make_shared<DocumentInteractionController>(fileUrl);
}

std::string DocumentInteractionController::name() const {
    return std::filesystem::path(url_.path()).filename().string();
}

bool DocumentInteractionController::presentOpenInMenuFromRect(const Rect&, View& view, bool) {
    // Presenting twice, or from a view that is not in a window, fails. The error_code overload
    // makes a missing file return false instead of throwing.
    if (visible_ || !view.window()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(url_.path(), ec)) return false;
    // The offered list is fixed at presentation and is not cleared on close, so describe still
    // shows it afterwards.
    offered_ = DocumentApps::current().appsFor(UTI);
    if (offered_.empty()) return false;
    visible_ = true;
    // shared_from_this requires the controller to be owned by a shared_ptr at this point.
    VisibleMenus::current().list.push_back(shared_from_this());
    record("open-in", "menu for " + name() + " (" + UTI + ")");
    return true;
}

void DocumentInteractionController::close() {
    // Repeated closes are ignored, so the delegate hears at most one dismissal per presentation.
    if (!visible_) return;
    visible_ = false;
    // Removing the controller from the list may drop its last owner, so the controller is kept
    // alive for the delegate call that follows.
    auto keep = shared_from_this();
    auto& list = VisibleMenus::current().list;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    if (auto d = delegate.lock()) d->didDismissOpenInMenu(*this);
}

void DocumentInteractionController::dismissMenuAnimated(bool) { close(); }

bool DocumentInteractionController::chooseApp(const std::string& application) {
    // Fails when no menu is shown or the app was not among those offered at presentation.
    if (!visible_ || std::find(offered_.begin(), offered_.end(), application) == offered_.end()) return false;
    auto keep = shared_from_this();
    // The weak delegate is locked separately for each call, so one that goes away mid-way is
    // simply skipped.
    if (auto d = delegate.lock()) d->willBeginSendingToApplication(*this, application);
    record("open-in", name() + " (" + UTI + ") sent to " + application);
    if (auto d = delegate.lock()) d->didEndSendingToApplication(*this, application);
    close();
    return true;
}

bool DocumentInteractionController::cancel() {
    if (!visible_) return false;
    close();
    return true;
}

std::vector<std::shared_ptr<DocumentInteractionController>> DocumentInteractionController::visibleMenus() {
    // Without an environment this returns an empty list instead of looking up the per-environment
    // service.
    if (!Environment::hasCurrent()) return {};
    return VisibleMenus::current().list;
}

std::string DocumentInteractionController::describe() const {
    std::string apps;
    for (const auto& a : offered_) apps += (apps.empty() ? "" : ", ") + a;
    return quoteText(name()) + " (" + UTI + ") apps: " + apps;
}

}  // namespace platform::ui
