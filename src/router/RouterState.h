#pragma once
// What the router keeps across commands for the main screen it routes for:
// its sender rule, the delegates of the sheets and screens its commands open
// (each made on first use), and what one command leaves for the next. The
// router (MainScreenRouter) holds it; only the router's code reads and writes it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovimar {
class Camera;
class PDF;
class Websites;
class currentLocationViewController;
}  // namespace tovimar

namespace tovimar::router {

class MailResultDelegate;
class NewContact;
class PayUTransactions;
class PhoneSheetDelegate;
class ScannerDelegate;
class ShareSheet;
class SocialAccount;
class WebsiteSenderRule;

struct RouterState {
    RouterState();
    ~RouterState();
    RouterState(const RouterState&) = delete;
    RouterState& operator=(const RouterState&) = delete;

    // Which commands the page web view and the website view may send.
    std::shared_ptr<WebsiteSenderRule> websiteSenderRule;
    // The numbers of the last phone-number sheet, as the page gave them.
    std::vector<std::string> DirCallarray;
    // The delegates of the phone-number sheet, the mail composers and the
    // barcode reader, the share sheet with its branches, the new contact, the
    // social-network account and the PayU transaction ids.
    std::shared_ptr<PhoneSheetDelegate> phoneSheetDelegate;
    std::shared_ptr<MailResultDelegate> mailResultDelegate;
    std::shared_ptr<ScannerDelegate> scannerDelegate;
    std::shared_ptr<ShareSheet> shareSheet;
    std::shared_ptr<NewContact> newContact;
    std::shared_ptr<SocialAccount> socialAccount;
    std::shared_ptr<PayUTransactions> payU;
    // Set while a share sheet of a directory entry has not yet led to a mail:
    // the next mail of the share sheet gets the directory subject.
    bool sharedirectory = false;
    // "true" / "false" once the page has said whether a login is available.
    std::optional<std::string> m_pLoginAvailable;
    // The last camera screen the `camera` command opened (nothing else reads it).
    std::shared_ptr<Camera> cam;
    // The last simple PDF screen the `pdf` command opened (its presentation owns it).
    std::weak_ptr<PDF> pdf;
    // Start and destination of the last direction or web-map command, as the page gave them.
    std::string sourceLat, sourceLong, destLat, destLong;
    // The last in-app web page screen `zopim` opened (its presentation owns it).
    std::shared_ptr<Websites> ws;
    // The one places map screen, made by the first map command and shown again by each later one.
    std::shared_ptr<currentLocationViewController> cLocationController;
};

}  // namespace tovimar::router
