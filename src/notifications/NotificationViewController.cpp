/*
 * Runs the notification inbox: a table of notices taken from the parallel lists in launch_. Each
 * row is marked read or unread by the ids stored under "idArray" in user defaults. The rule
 * functions at the top (texts with defaults, message decoding, row display, selection, read
 * marking, row target) feed the screen code below them. Selecting a row shows its message in an
 * alert and marks it read. The alert's View, the row's link button and the row's picture lead on
 * to an inner web view, a page call that closes the inbox 3 seconds later, or a picture screen.
 * The bell, shown only when an App Store look-up allows, opens the update screen, which can close
 * itself through the dismissView flag.
 */
#include "notifications/NotificationViewController.h"

#include <algorithm>

#include "common/AppStoreLookup.h"
#include "common/ArabicFrame.h"
#include "common/PageCall.h"
#include "common/ScreenTheme.h"
#include "menu/UpdateRefeshViewController.h"
#include "notifications/DisplayNotificationViewController.h"
#include "notifications/NotificationTableViewCell.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Transition.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;
using platform::localized;

namespace {

// The tag of alerts that belong to no row; row alerts carry their row index as their tag.
constexpr int kPlainAlertTag = 1000;
// The user defaults key of the read notice ids.
constexpr const char* kReadIdsKey = "idArray";
const colors::HexForm kFullHexForm = colors::HexForm::Full;

// An index past the list's end reads as a shared empty string, so lists of different lengths can
// be read at any row.
const std::string& entry(const std::vector<std::string>& list, std::size_t i) {
    static const std::string none;
    return i < list.size() ? list[i] : none;
}

// An address that begins with "www" gets "http://" before it, in the list itself.
const std::string& withScheme(std::vector<std::string>& list, std::size_t i) {
    // The prefix stays in the list, so later reads (the picture screen, the link's opening) get
    // the address with its scheme. A second call leaves the entry alone, since it then begins with
    // "http".
    if (i < list.size() && list[i].rfind("www", 0) == 0) list[i] = "http://" + list[i];
    return entry(list, i);
}

// Empty given text falls back to the localised default, or to the raw default when localise is
// false.
std::string orDefault(const std::string& given, const char* fallback, bool localise = true) {
    if (!given.empty()) return given;
    return localise ? localized(fallback) : fallback;
}

// Matches the model name exactly. This decides the title bar and bell frames, while the table's
// frame goes by Device::isPad.
bool isIpadModel() {
    const std::string& model = platform::Device::current().model();
    return model == "iPad" || model == "iPad Simulator";
}

}  // namespace

// ---- the rules -----------------------------------------------------------------

UpdateScreenTexts UpdateScreenTexts::withDefaults() const {
    // Every empty text takes its default. The update description is the one exception: the text
    // "Auto Update Description" yields an empty description rather than the default.
    UpdateScreenTexts t;
    t.appUpdate = orDefault(appUpdate, "App Updates");
    t.appUpdateAvailable = orDefault(appUpdateAvailable, "App Updates Available");
    t.autoUpdate = orDefault(autoUpdate, "Auto Update");
    t.updateButton = orDefault(updateButton, "Update");
    t.rateAndShare = orDefault(rateAndShare, "Rate and Share");
    t.appUpdateAvailableDesc =
        appUpdateAvailableDesc == "Auto Update Description"
            ? ""
            : orDefault(appUpdateAvailableDesc,
                        "Automatic app updates are not available when no valid internet connection is available");
    t.rateAndShareDesc =
        orDefault(rateAndShareDesc,
                  "Enjoying the app Help us out and rate us in the app store as well as share the app with your "
                  "friends We will be sure to keep the updates coming in returns");
    t.rateNow = orDefault(rateNow, "Rate Now");
    t.shareNow = orDefault(shareNow, "Share Now");
    t.date = orDefault(date, "Date", false);
    t.applicationUpdated = orDefault(applicationUpdated, "Application Updated");
    t.lastNotification = orDefault(lastNotification, "Last Notifications");
    t.noUpdateAbailable = orDefault(noUpdateAbailable, "There are no App Updates Available");
    return t;
}

std::string messageText(const std::string& entry) {
    // An entry whose escapes do not decode is shown as it was sent.
    std::string text = platform::percentDecodeUtf8(entry).value_or(entry);
    return platform::replaceAll(text, "1234", ",");
}

// Takes the lists by reference because withScheme rewrites image and link entries in place.
RowDisplay rowDisplay(InboxLists& lists, std::size_t i, const std::vector<std::string>& readIds) {
    RowDisplay row;
    // A row past the end of the ids (a stored push) has no read mark of its own: unread.
    if (i < lists.notificationId.size())
        row.read = std::find(readIds.begin(), readIds.end(), lists.notificationId[i]) != readIds.end();
    // An empty row at index 0 becomes the placeholder; empty rows elsewhere are only hidden by the
    // caller.
    if (entry(lists.notificationName, i).empty()) {
        row.empty = true;
        row.placeholder = i == 0;
        return row;
    }
    row.fullText = messageText(entry(lists.notificationName, i));
    bool hasImage = platform::characterCount(entry(lists.notificationImage, i)) > 2;
    row.message = row.fullText;
    // Only rows with a picture shorten their message. A 20-character text becomes its first 15
    // characters plus "..", 17 in all, while a text of 15 or fewer stays whole; fullText always
    // keeps everything.
    if (hasImage && platform::characterCount(row.fullText) > 15)
        row.message = platform::firstCharacters(row.fullText, 15) + "..";
    if (hasImage) row.imageUrl = withScheme(lists.notificationImage, i);
    // An image or link entry counts only past 2 characters, so one of 1 or 2 characters is treated
    // as absent.
    if (platform::characterCount(entry(lists.notificationLink, i)) > 2)
        row.link = withScheme(lists.notificationLink, i);
    return row;
}

RowSelection rowSelection(const InboxLists& lists, std::size_t i) {
    RowSelection s;
    // The two checks differ: an internal entry counts when it is non-empty, a link only past 4
    // characters, and both can hold at once.
    s.pageAlert = !lists.internalLink.empty() && !entry(lists.internalLink, i).empty();
    s.linkAlert = !lists.notificationLink.empty() && platform::characterCount(entry(lists.notificationLink, i)) > 4;
    return s;
}

std::vector<std::string> markRead(std::vector<std::string> readIds, const std::optional<std::string>& id) {
    // Returns the list untouched when there is no id or the id is already present, so each id is
    // stored once.
    if (!id || std::find(readIds.begin(), readIds.end(), *id) != readIds.end()) return readIds;
    // Worked example: with 11 ids stored, the oldest is dropped and the new one appended, leaving
    // 11; with 10, nothing is dropped and the list grows to 11.
    if (readIds.size() > 10) readIds.erase(readIds.begin());
    readIds.push_back(*id);
    return readIds;
}

RowTarget rowTarget(const InboxLists& lists, std::size_t i) {
    // A link over 2 characters wins over an internal page; a row with neither opens nothing.
    if (platform::characterCount(entry(lists.notificationLink, i)) > 2) return RowTarget::Link;
    if (platform::characterCount(entry(lists.internalLink, i)) > 2) return RowTarget::Page;
    return RowTarget::Nothing;
}

bool NotificationViewController::bellShown(bool replyIsObject, std::size_t resultCount,
                                           const std::string& bundleIdentifier) {
    // A reply that is not an object hides the bell whatever else holds. Otherwise, one result or
    // more, or either of the two listed bundle identifiers, shows it.
    if (!replyIsObject) return false;
    return resultCount >= 1 || bundleIdentifier == "com.kulo.tovimar" || bundleIdentifier == "com.tovimar.tovimar";
}

// ---- the screen ------------------------------------------------------------------

NotificationViewController::NotificationViewController(Launch launch) : launch_(std::move(launch)) {}
// The look-up's callback holds the screen only weakly; cancelling here also stops the pending
// look-up along with the screen.
NotificationViewController::~NotificationViewController() { bellLookup_.cancel(); }

unsigned NotificationViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

void NotificationViewController::sendPageCall(const platform::MarkedText& call) {
    if (auto web = launch_.webView.lock()) web->stringByEvaluatingJavaScriptFromString(call);
}

void NotificationViewController::viewDidLoad() {
    auto keys = theme::ThemeKeys::read();
    primaryButtonBgColor = keys.primaryButtonBgColor;
    secondaryButtonBgColor = keys.secondaryButtonBgColor;
    textcolor = keys.textcolor;

    auto& app = Application::shared();
    // The badge is read back after it is set to 0, so the page's counter receives the value the
    // application now reports.
    app.setApplicationIconBadgeNumber(0);
    sendPageCall(
        pageCall("$('#supValueChange').empty();$('#supValueChange').hide();$('#supValueChange').append('%ld');",
                 app.applicationIconBadgeNumber()));
    // Order matters: applyTheme works on the views that buildViews and buildTitleBar made, and it
    // adds the title label last so the label lies over the title bar's picture.
    buildViews();
    buildTitleBar();
    applyTheme();

    auto root = view();
    double width = root->frame().width(), height = root->frame().height();
    // A tablet table is 768 wide and starts at y 65; a phone table starts at y 45 and spans the
    // view's width.
    table_ = std::make_shared<TableView>(
        platform::Device::current().isPad() ? Rect(0, 65, 768, height - 65) : Rect(0, 45, width, height - 45),
        TableViewStyle::Grouped);
    table_->dataSource = selfAs<TableViewDataSource>();
    table_->setDelegate(selfAs<TableViewDelegate>().lock());
    table_->separatorColor = Color::black();
    table_->separatorInset = EdgeInsets{};
    table_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    table_->setBackgroundColor(Color::clear());
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Both the factory and each cell's link handler capture the screen weakly, so cached cells and
    // their buttons do not keep a closed inbox alive.
    table_->registerCellFactory(NotificationTableViewCell::kReuseIdentifier, [weak] {
        return NotificationTableViewCell::fromLayout(NotificationTableViewCell::layoutName(), [weak](Button& b) {
            if (auto self = std::static_pointer_cast<NotificationViewController>(weak.lock())) self->urlClicked(b);
        });
    });

    // After theming, the bar and the title are stretched to the view's width at the bar's height.
    titlebar->setFrame(Rect(0, 0, width, titlebar->frame().height()));
    titleLabel->setFrame(Rect(0, 0, width, titlebar->frame().height()));

    bell_ = Button::withType(ButtonType::Custom);
    // The bell sits at the right edge: x 728 on a 768-wide tablet, and width minus 40 elsewhere,
    // so x 280 for a width of 320.
    bell_->setFrame(Rect(isIpadModel() ? 728 : width - 40, 0, 40, 44));
    bell_->setImage(Image::named("notification-icon.png"));
    bell_->addTarget("updateviewcontroller", [weak] {
        if (auto self = std::static_pointer_cast<NotificationViewController>(weak.lock())) self->updateviewcontroller();
    });

    root->addSubview(table_);
    headingLabel = std::make_shared<Label>(Rect(40, 44, width, 35));
    headingLabel->text = launch_.refresh.lastNotification;
    headingLabel->font = Font::system(20);
    headingLabel->textAlignment = TextAlignment::Left;
    headingLabel->textColor = theme::keyColor(keys.barTextColor, kFullHexForm);
    root->addSubview(headingLabel);

    // Called after every view of the screen is in place, so the bell's place counts them all.
    placeBell();

    ArabicFrame::mirrorInSuperview(*backButton_);
}

void NotificationViewController::buildViews() {
    Rect bounds = Screen::mainBounds();
    double w = bounds.width(), h = bounds.height();
    auto root = view();
    root->setFrame(Rect(0, 0, w, h));
    bgImage = std::make_shared<ImageView>(Rect(0, 0, w, h));
    bgColor = std::make_shared<View>(Rect(0, 45, w, h - 45));
    themeView_ = std::make_shared<View>(Rect(0, 45, w, h - 45));
    overlayView = std::make_shared<View>(Rect(0, 0, w, h - 45));
    themeView_->addSubview(overlayView);
    root->addSubview(bgImage);
    root->addSubview(bgColor);
    root->addSubview(themeView_);
}

void NotificationViewController::buildTitleBar() {
    bool pad = isIpadModel();
    double w = view()->frame().width();
    titlebar = std::make_shared<View>(pad ? Rect(0, 0, 768, 52) : Rect(0, 0, w, 45));
    titleImage = std::make_shared<ImageView>(pad ? Rect(0, 0, 768, 51) : Rect(0, 0, w, 44));
    titleImage->setUserInteractionEnabled(true);
    titlebar->addSubview(titleImage);
    backButton_ = Button::withType(ButtonType::Custom);
    backButton_->setFrame(pad ? Rect(0, 0, 40, 50) : Rect(0, 0, 40, 44));
    backButton_->setImage(Image::named("back1.png"));
    std::weak_ptr<ViewController> weak = weak_from_this();
    backButton_->addTarget("backButtonClicked", [weak] {
        if (auto self = std::static_pointer_cast<NotificationViewController>(weak.lock())) self->backButtonClicked();
    });
    titleLabel = std::make_shared<Label>(pad ? Rect(290, 5, 200, 40) : Rect(40, 5, 220, 35));
    titleLabel->text = launch_.appName;
    titleLabel->font = Font::system(20);
    titleLabel->textAlignment = TextAlignment::Center;
    view()->addSubview(titlebar);
    view()->addSubview(backButton_);
}

void NotificationViewController::applyTheme() {
    auto keys = theme::ThemeKeys::read();
    titleLabel->textColor = theme::keyColor(keys.barTextColor, kFullHexForm);
    theme::ThemedViews views{bgImage, bgColor, themeView_, overlayView, titlebar, titleImage, titleLabel};
    theme::applyTitleImageAndBarColour(views, keys, keys.headerImageForOrientation(), kFullHexForm);
    theme::applyBackground(views, keys, kFullHexForm, theme::BackgroundSource::StoredOrFetched);
    theme::applyTint(views, keys, colors::ThemeTable::LowerCase);
    theme::applyTitleType(views, keys.barType, false);
    view()->addSubview(titleLabel);
}

void NotificationViewController::placeBell() {
    // The App Store look-up decides whether the bell is shown. The screen
    // shows at once; the bell takes its place (over the views made so far)
    // when the answer says so.
    const std::size_t place = view()->subviews().size();
    std::weak_ptr<ViewController> weak = weak_from_this();
    bellLookup_ = lookUpAppInStoreLater([weak, place](const AppStoreLookup& lookup) {
        auto self = std::static_pointer_cast<NotificationViewController>(weak.lock());
        if (!self || !bellShown(lookup.isObject, lookup.resultCount, platform::Bundle::main().bundleIdentifier()))
            return;
        auto root = self->view();
        root->insertSubview(self->bell_, std::min(place, root->subviews().size()));
        ArabicFrame::mirrorInSuperview(*self->bell_);
    });
}

// ---- table --------------------------------------------------------------------

int NotificationViewController::numberOfRowsInSection(TableView&, int) {
    // One row per name entry, the empty ones included.
    return static_cast<int>(launch_.lists.notificationName.size());
}

std::shared_ptr<View> NotificationViewController::viewForHeaderInSection(TableView& tableView, int) {
    auto header = std::make_shared<View>(Rect(0, 0, tableView.frame().width(), 30));
    header->setBackgroundColor(Color::clear());
    auto label = std::make_shared<Label>(Rect(12, 0, tableView.frame().width(), 30));
    label->text = launch_.lastNotification;
    label->font = Font::boldSystem(20);
    label->textColor = Color::white();
    label->setBackgroundColor(Color::clear());
    header->addSubview(label);
    return header;
}

std::shared_ptr<TableViewCell> NotificationViewController::cellForRowAtIndexPath(TableView& tableView,
                                                                                 const IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<NotificationTableViewCell>(
        tableView.dequeueReusableCell(NotificationTableViewCell::kReuseIdentifier, path));
    // A dequeued cell of any other kind is replaced by a plain empty cell.
    if (!cell) return std::make_shared<TableViewCell>();
    cell->setBackgroundColor(Color::clear());
    // An empty theme text colour leaves the layout's colours in place.
    if (!textcolor.empty()) {
        cell->message->textColor = theme::keyColor(textcolor, kFullHexForm);
        cell->date->textColor = theme::keyColor(textcolor, kFullHexForm);
    }
    auto i = static_cast<std::size_t>(path.row);
    // The read ids are taken from user defaults for every cell, so the reload after a selection
    // shows the new mark.
    auto readIds =
        platform::UserDefaults::standard().stringArrayForKey(kReadIdsKey).value_or(std::vector<std::string>{});
    RowDisplay row = rowDisplay(launch_.lists, i, readIds);

    cell->read_unread->setImage(Image::named(row.read ? "open_envelope.png" : "close_envelope.png"));
    // Read rows show the open envelope in the primary button colour, and unread rows the closed
    // one in the secondary colour.
    cell->read_unread->tintColor =
        theme::keyColor(row.read ? primaryButtonBgColor : secondaryButtonBgColor, kFullHexForm);

    if (row.empty) {
        // Only the placeholder row shows text, in its date label, and is made unselectable; other
        // empty rows stay selectable but show nothing.
        if (row.placeholder) {
            cell->date->text = "No New Notification";
            cell->selectionStyle = TableViewCellSelectionStyle::None;
            cell->setUserInteractionEnabled(false);
        }
        for (View* v : std::initializer_list<View*>{cell->message.get(), cell->read_unread.get(), cell->urlButton.get(),
                                                    cell->image.get()})
            v->setHidden(true);
        // The picture's container leaves the cell here; prepareForReuse puts it back.
        cell->view->removeFromSuperview();
        return cell;
    }
    cell->message->text = row.message;
    cell->date->text = entry(launch_.lists.notificationDate, i);
    // Any non-empty row clears the table's separators, and nothing here sets them back.
    tableView.separatorColor = Color::clear();
    if (row.imageUrl) {
        // A tap recognizer is added on each fill and prepareForReuse removes them; the picture
        // takes touches only in rows that have a picture.
        ImageLoader::setImageWithURL(cell->image, *row.imageUrl);
        auto tap = std::make_shared<TapGestureRecognizer>();
        std::weak_ptr<ViewController> weak = weak_from_this();
        tap->addTarget("imageTapped", [weak](GestureRecognizer& g) {
            if (auto self = std::static_pointer_cast<NotificationViewController>(weak.lock())) self->imageTapped(g);
        });
        cell->image->addGestureRecognizer(tap);
        cell->image->setUserInteractionEnabled(true);
    } else {
        cell->view->removeFromSuperview();
    }
    return cell;
}

void NotificationViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& path) {
    auto i = static_cast<std::size_t>(path.row);
    // An index past rows() ends the selection with no alert and no read mark.
    if (i >= launch_.lists.rows()) return;
    std::string text = messageText(launch_.lists.notificationName[i]);
    RowSelection selection = rowSelection(launch_.lists, i);
    auto delegate = selfAs<AlertViewDelegate>();
    // The lambda captures text and delegate by reference; it runs only within this call.
    auto alert = [&](std::vector<std::string> others, int tag) {
        auto a = AlertView::make(localized("Notification Message"), text, delegate, localized("OK"), std::move(others));
        a->tag = tag;
        a->show();
    };
    // A row with both an internal page and a link shows two alerts, each tagged with the row so
    // that its View button can reach openRow.
    if (selection.pageAlert) alert({localized("View")}, path.row);
    if (selection.linkAlert) alert({localized("View")}, path.row);
    // plainAlert() decides on the alert without View, which is tagged kPlainAlertTag so that its
    // buttons open nothing.
    if (selection.plainAlert()) alert({}, kPlainAlertTag);

    auto& defaults = platform::UserDefaults::standard();
    checkId = defaults.stringArrayForKey(kReadIdsKey).value_or(std::vector<std::string>{});
    std::optional<std::string> id;
    if (i < launch_.lists.notificationId.size()) id = launch_.lists.notificationId[i];
    auto marked = markRead(checkId, id);
    // User defaults are written only when the marking changed the list.
    if (marked != checkId) defaults.setStringArray(marked, kReadIdsKey);
    checkId = std::move(marked);
    // The reload redraws the envelope of the row just marked.
    tableView.reloadData();
    tableView.deselectRowAtIndexPath(path, true);
}

// ---- opening a row -------------------------------------------------------------

void NotificationViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    // Only button index 1 opens a row (the one other button the row alerts have is View). A
    // negative tag never opens one, and openRow drops tags past the rows.
    if (index != 1 || alert.tag < 0) return;
    openRow(static_cast<std::size_t>(alert.tag));
}

std::optional<std::size_t> NotificationViewController::rowAt(View& v, const Point& point) const {
    if (!table_) return std::nullopt;
    // The point is taken in v's coordinates and converted into the table's before the row look-up;
    // with no table, or no row under the point, nothing opens.
    Point inTable = v.convertPoint(point, table_.get());
    auto path = table_->indexPathForRowAtPoint(inTable);
    if (!path) return std::nullopt;
    return static_cast<std::size_t>(path->row);
}

void NotificationViewController::urlClicked(Button& sender) {
    // The button's own origin locates its row.
    if (auto row = rowAt(sender, {0, 0})) openRow(*row);
}

void NotificationViewController::openRow(std::size_t row) {
    if (row >= launch_.lists.rows()) return;
    switch (rowTarget(launch_.lists, row)) {
        case RowTarget::Link: openLink(launch_.lists.notificationLink[row]); break;
        case RowTarget::Page: {
            std::weak_ptr<ViewController> weak = weak_from_this();
            std::string page = launch_.lists.internalLink[row];
            // The page opens on a later pass of the main run loop rather than in the current call;
            // the weak capture lets it be skipped once the inbox has gone.
            timers_.add(platform::RunLoop::main().post([weak, page] {
                if (auto self = std::static_pointer_cast<NotificationViewController>(weak.lock())) self->getPage(page);
            }));
            break;
        }
        case RowTarget::Nothing: break;
    }
}

void NotificationViewController::openLink(const std::string& link) {
    // Only web pages open inside the inbox.
    auto url = platform::Url::parse(link);
    if (!url || !url->isWebUrl()) return;
    auto root = view();
    double w = root->frame().width(), h = root->frame().height();
    // A web view left from an earlier link is taken out before the new one replaces it.
    if (innerWebView_) innerWebView_->removeFromSuperview();
    innerWebView_ = std::make_shared<WebView>(Rect(0, 46, w, h - 46));
    innerWebView_->setDelegate(selfAs<WebViewDelegate>());
    root->addSubview(innerWebView_);
    webSpinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    webSpinner_->color = Color::black();
    webSpinner_->setHidden(true);
    // The spinner lives in the web view, so the root's centre is converted into its coordinates.
    // On a 320 by 568 view, with the web view at y 46, that gives (160, 238).
    webSpinner_->setCenter(root->convertPoint({w / 2, h / 2}, innerWebView_.get()));
    innerWebView_->addSubview(webSpinner_);
    // check_ makes the next Back close the web view instead of the inbox.
    check_ = true;
    innerWebView_->loadRequest(URLRequest::withString(link));
}

void NotificationViewController::webViewDidStartLoad(WebView&) {
    if (!webSpinner_) return;
    webSpinner_->setHidden(false);
    webSpinner_->startAnimating();
}

void NotificationViewController::webViewDidFinishLoad(WebView&) {
    if (webSpinner_) webSpinner_->setHidden(true);
}

void NotificationViewController::webViewDidFailLoadWithError(WebView&, const Error& error) {
    // The load is over, so is its spinner; a load cut short by a newer one leaves
    // it to that one.
    if (webSpinner_ && error.code != platform::http_error::Cancelled) webSpinner_->setHidden(true);
    if (error.code != platform::http_error::NotConnectedToInternet) return;
    auto alert = AlertView::make(localized("Error"), localized("You are not coonected to internet"),
                                 selfAs<AlertViewDelegate>(), localized("OK"));
    // Tagged as plain, so its OK opens no row.
    alert->tag = kPlainAlertTag;
    alert->show();
}

void NotificationViewController::imageTapped(GestureRecognizer& sender) {
    if (!sender.view()) return;
    // The tap's location in the picture finds the row, just as urlClicked does with the button's
    // origin.
    auto row = rowAt(*sender.view(), sender.locationInView(sender.view()));
    if (!row || *row >= launch_.lists.rows()) return;
    DisplayNotificationViewController::Launch picture;
    picture.nibName = DisplayNotificationViewController::layoutName();
    picture.appName = launch_.appName;
    picture.urlString = entry(launch_.lists.notificationImage, *row);
    auto screen = std::make_shared<DisplayNotificationViewController>(std::move(picture));
    presentViewController(screen, true);
}

void NotificationViewController::getPage(const std::string& page) {
    sendPageCall(pageCall("openpagefromnotification('%@');", page));
    auto root = view();
    pageSpinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    pageSpinner_->color = Color::white();
    // The spinner goes on the table, so the view's centre is converted into table coordinates; 3
    // seconds after the page call the inbox closes.
    pageSpinner_->setCenter(root->convertPoint({root->frame().width() / 2, root->frame().height() / 2}, table_.get()));
    table_->addSubview(pageSpinner_);
    pageSpinner_->startAnimating();
    std::weak_ptr<ViewController> weak = weak_from_this();
    timers_.add(platform::RunLoop::main().after(3.0, [weak] {
        if (auto self = std::static_pointer_cast<NotificationViewController>(weak.lock())) self->dismiss();
    }));
}

void NotificationViewController::dismiss() {
    // dismissView stays set until the update screen's callback takes it, or until a new update
    // screen is opened.
    dismissView = true;
    if (pageSpinner_) pageSpinner_->stopAnimating();
    // A screen that came over the inbox meanwhile (a notice's detail screen)
    // stays until the user closes it; the inbox closes after it.
    dismissWhenInFront(false);
}

// ---- the bell and Back ----------------------------------------------------------

void NotificationViewController::updateviewcontroller() {
    UpdateRefeshViewController::Launch update;
    update.m_pAutoUpdateValue = launch_.updateAvailable;
    update.appName = launch_.appName;
    UpdateScreenTexts t = launch_.refresh.withDefaults();
    update.appUpdate = t.appUpdate;
    update.appUpdateAvailable = t.appUpdateAvailable;
    update.autoUpdate = t.autoUpdate;
    update.updateButton = t.updateButton;
    update.rateAndShare = t.rateAndShare;
    update.appUpdateAvailableDesc = t.appUpdateAvailableDesc;
    update.rateAndShareDesc = t.rateAndShareDesc;
    update.rateNow = t.rateNow;
    update.shareNow = t.shareNow;
    update.date = t.date;
    update.applicationUpdated = t.applicationUpdated;
    update.lastNotification = t.lastNotification;
    update.noUpdateAbailable = t.noUpdateAbailable;
    update.enableShare = launch_.refresh_enableShare;
    // Any login value other than exactly "true" is passed on as "false".
    update.m_pLoginAvailable = launch_.m_pLoginAvailable == "true" ? "true" : "false";
    update.webView = launch_.webView;
    update.notices = launch_.notices;
    // The update screen closes as it appears once this inbox has closed itself
    // (after asking for an internal page); it takes the request.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Answers true at most once per request: taking it clears the flag, so one close of the inbox
    // closes the update screen only once.
    update.dismissView = [weak] {
        auto self = std::static_pointer_cast<NotificationViewController>(weak.lock());
        if (!self || !self->dismissView) return false;
        self->dismissView = false;
        return true;
    };
    auto screen = std::make_shared<UpdateRefeshViewController>(std::move(update));

    auto& app = Application::shared();
    // Only a positive badge shows the page's counter again.
    if (app.applicationIconBadgeNumber() > 0)
        sendPageCall(
            pageCall("$('#supValueChange').empty();$('#supValueChange').show();$('#supValueChange').append('%ld');",
                     app.applicationIconBadgeNumber()));
    screen->modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    // A close request left from before must not close the new screen as it appears.
    dismissView = false;

    // Presenting waits for the background picture; the weak capture drops the presentation if the
    // inbox has gone by then.
    afterBackgroundImage([weak, screen] {
        if (auto self = weak.lock()) self->presentWhenInFront(screen, false);
    });
}

void NotificationViewController::afterBackgroundImage(std::function<void()> present) {
    auto& defaults = platform::UserDefaults::standard();
    // Stored bytes that decode as a picture let the screen present at once, with no fetch.
    if (auto bytes = defaults.dataForKey("BgImgData");
        bytes && Image::fromData(std::string(bytes->begin(), bytes->end()))) {
        present();
        return;
    }
    ImageLoader::fetchData(defaults.stringForKey("Bgimage").value_or(""),
                           [present](const std::optional<std::string>& bytes, const std::optional<Error>&) {
                               // Only a picture is kept: other bytes would show as a broken background.
                               if (bytes && Image::fromData(*bytes))
                                   platform::UserDefaults::standard().setData(
                                       std::vector<std::uint8_t>(bytes->begin(), bytes->end()), "BgImgData");
                               // The screen is presented whether the fetch gave a picture, other
                               // bytes or an error.
                               present();
                           });
}

void NotificationViewController::backButtonClicked() {
    // With the inner web view open, Back only closes it and clears its spinner; the inbox stays.
    if (check_) {
        if (innerWebView_) innerWebView_->removeFromSuperview();
        innerWebView_.reset();
        webSpinner_.reset();
        check_ = false;
        return;
    }
    // The push-from-bottom transition, 0.7 seconds long, goes on the window's layer before the
    // dismissal, and only when the view is in a window.
    if (Window* window = view()->window()) {
        Transition push;
        push.type = "push";
        push.subtype = "fromBottom";
        push.duration = 0.7;
        window->layer().addAnimation(push, "transition");
    }
    dismissViewController(true);
}

}  // namespace tovimar
