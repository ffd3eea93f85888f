#pragma once
// Document interaction: the open-in menu that hands a file to another app that
// takes its type (a uniform type identifier such as "net.whatsapp.image").
// The apps on the device that take files come from DocumentApps (an app is
// offered while it is installed, that is while the system can open its URL
// scheme). Here the user's choice comes from the host (`open-in APP|cancel`)
// or a test; a file handed over is recorded as an "open-in" event.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Url.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class View;
class DocumentInteractionController;

class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    virtual void willBeginSendingToApplication(DocumentInteractionController&, const std::string& application) {}
    virtual void didEndSendingToApplication(DocumentInteractionController&, const std::string& application) {}
    virtual void didDismissOpenInMenu(DocumentInteractionController&) {}
};

// The apps of the device that take files, by type (one per environment).
class DocumentApps {
public:
    struct App {
        std::string name;
        std::string scheme;              // installed while this scheme can be opened
        std::vector<std::string> types;  // the type identifiers it takes
    };
    DocumentApps();
    static DocumentApps& current();
    std::vector<App> apps;
    // The installed apps that take `type`, in list order.
    std::vector<std::string> appsFor(const std::string& type) const;
};

class DocumentInteractionController : public std::enable_shared_from_this<DocumentInteractionController> {
public:
    // Where the app puts a file named `name` that it makes only to hand it over
    // (a picture for WhatsApp): the app's tmp folder, the system's scratch,
    // beside nothing the user keeps; the app writes it anew for every hand-over.
    static std::filesystem::path handOverFile(const std::string& name);
    // A controller for a local file (file URLs only; no value otherwise).
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(const Url& fileUrl);
    explicit DocumentInteractionController(Url fileUrl);

    const Url& url() const { return url_; }
    std::string name() const;
    std::string UTI;
    std::weak_ptr<DocumentInteractionControllerDelegate> delegate;

    // Shows the menu of apps that take the file's type, pointing at `rect` of
    // `view`. False, and nothing shown, when no app takes it or the file is missing.
    bool presentOpenInMenuFromRect(const Rect& rect, View& view, bool animated);
    void dismissMenuAnimated(bool animated);
    bool isMenuVisible() const { return visible_; }
    // The apps the shown menu offers.
    const std::vector<std::string>& offeredApps() const { return offered_; }

    // The user picks an app: the delegate hears willBegin and didEnd sending,
    // then the menu's dismissal. False for an app the menu does not offer.
    bool chooseApp(const std::string& application);
    bool cancel();

    // The open-in menus on screen, oldest first.
    static std::vector<std::shared_ptr<DocumentInteractionController>> visibleMenus();
    // One dump line for the menu.
    std::string describe() const;

private:
    void close();
    Url url_;
    std::vector<std::string> offered_;
    bool visible_ = false;
};

}  // namespace platform::ui
