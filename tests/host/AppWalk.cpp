#include "AppWalk.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <memory>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ScreenClasses.h"
#include "ads/AdSettings.h"
#include "common/AppSettings.h"
#include "common/MapHosts.h"
#include "feeds/FeedRequests.h"
#include "host/Host.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/MediaOutput.h"
#include "platform/media/YouTubePlayerView.h"
#include "platform/services/MobileAds.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/Alert.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Composer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/MapView.h"
#include "platform/ui/PageLinks.h"
#include "platform/ui/PhotoEditor.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/WebView.h"
#include "support/CommandUrlForms.h"
#include "support/LoopbackServer.h"
#include "support/TempFiles.h"

namespace tovimar::test::walk {

using namespace platform::ui;

// ---- the world -------------------------------------------------------------------

namespace {

// The outside services, on one loopback server for the whole test program
// (what each answers is the same for every app, and a server's start is slow):
// the path each service is asked on, and its answer.
LoopbackServer& outsideWorld() {
    static LoopbackServer* server = [] {
        auto* s = new LoopbackServer();
        s->reply("/md.request_test1.php", {.body = "<ad><htmlString>http://video.example/ad.mp4</htmlString>"
                                                   "<clickurl>http://shop.example/video</clickurl></ad>",
                                           .contentType = "text/xml"});
        s->reply("/lookup",
                 {.body = R"({"resultCount":1,"results":[{"trackViewUrl":"https://store.example/app/id7"}]})",
                  .contentType = "application/json"});
        s->reply("/oauth/access_token", {.body = "access_token=55|secret"});
        s->reply("/123/feed",
                 {.body = R"({"data":[{"from":{"name":"Ann"},"message":"Fresh bread"},{"message":"Cakes?"}]})",
                  .contentType = "application/json"});
        s->reply("/123", {.body = R"({"name":"Corner Bakery","category":"Bakery","likes":1520})",
                          .contentType = "application/json"});
        s->reply("/youtube/v3/search", {.body = R"({"items":[{"id":{"videoId":"vid0001"},"snippet":{"title":"First"}},)"
                                                R"({"id":{"videoId":"vid0002"},"snippet":{"title":"Second"}}]})",
                                        .contentType = "application/json"});
        s->reply("/feed.xml",
                 {.body = "<rss version=\"2.0\"><channel><title>News</title><item><title>Older</title>"
                          "<pubDate>Sun, 01 Mar 2015 10:00:00 GMT</pubDate></item><item><title>Newest</title>"
                          "<link>http://127.0.0.1:9/newest</link><pubDate>Tue, 03 Mar 2015 10:00:00 GMT</pubDate>"
                          "</item></channel></rss>",
                  .contentType = "text/xml"});
        s->reply("/maps", {.body = R"(routes:[{points:"_p~iF~ps|U_ulLnnqC",levels:"BB"}])"});
        s->reply("/_payment", htmlReply("<html><body>PayU checkout</body></html>"));
        s->reply("/2.0/", {.body = R"({"track":{}})", .contentType = "application/json"});
        s->defaultReply({.status = 404, .body = "not found"});
        return s;
    }();
    return *server;
}

// Where a generated URL names the world's server ("http://127.0.0.1:PORT", URL-encoded
// as a field holds it), put in when the move is made: a server that never
// answers in a silent world.
constexpr const char* kWorld = "<world>";
bool g_silentWorld = false;
std::string withTheWorld(std::string url) {
    if (auto at = url.find(kWorld); at != std::string::npos) {
        const int port = g_silentWorld ? LoopbackServer::silentPort() : outsideWorld().port();
        url.replace(at, std::string(kWorld).size(), "http%3A%2F%2F127.0.0.1%3A" + std::to_string(port));
    }
    return url;
}

// The settings keys of the outside services, and the path on the world's
// server each names (none: the key holds a host and port).
const std::pair<const char*, std::optional<std::string>> kOutsideServices[] = {
    {ads::settings::kAdServer, ""},
    {settings::kAppStoreLookupUrl, "/lookup"},
    {feeds::kGraphUrl, ""},
    {feeds::kYouTubeUrl, ""},
    {settings::kMapsWebHost, std::nullopt},
    {settings::kPayuCheckoutUrl, "/_payment"},
    {settings::kLastFmUrl, "/2.0/"},
};

// What the page answers the app's questions, and what the microphone hears.
const char* const kDevicesAndPage[] = {
    "microphone tone 440",
    "steps-day 1 5200",
    "answer document.documentElement.scrollWidth => 1125",
};

// What the user has done with the app before: books downloaded (one of them
// unpacked into the library), a newsstand edition's pictures.
const char* const kUsersThings[] = {
    "download <source>/examples/books/sample.epub Downloads/sample.epub",
    "download <source>/examples/books/guide.pdf Downloads/guide.pdf",
    "document <source>/examples/bundle/back1.png newStandData/ed1/p1.png",
    "document <source>/examples/bundle/close_ad.png newStandData/ed1/p2.png",
    "click #unpack-book",
    "click #unpack-book",
};
// The folders of Documents those leave, with a clip as the video recorder stores it.
const char* const kUsersFolders[] = {"Downloads", "newStandData", "MyFolder"};

// Those folders, made once for the test program (in an app of their own) and
// copied into each app's Documents; removed as the program ends.
const std::filesystem::path& usersFolders() {
    static const std::unique_ptr<TempDir> folders = [] {
        auto out = std::make_unique<TempDir>("tovimar-walk");
        Covered c;
        for (const char* line : kUsersThings) c.run(line);
        storeClip(c);
        const auto documents = platform::Sandbox::current().documents();
        for (const char* folder : kUsersFolders)
            std::filesystem::copy(documents / folder, out->path() / folder, std::filesystem::copy_options::recursive);
        return out;
    }();
    return folders->path();
}

// A picture and a movie the user may choose in a picker.
std::string pictureToPick() { return std::string(TOVIMAR_SOURCE_DIR) + "/examples/bundle/back1.png"; }
std::string movieToPick() { return (platform::Sandbox::current().documents() / "MyFolder" / "clip.mov").string(); }

}  // namespace

void worldOfTheProcess(Covered& c) {
    host::setRunLoopLimits(c.app.env().runLoop());
    const std::string address = "http://127.0.0.1:" + std::to_string(outsideWorld().port());
    for (const auto& [key, path] : kOutsideServices)
        c.app.settings().set(key, path ? address + *path : address.substr(std::string("http://").size()));
    for (const char* line : kDevicesAndPage) c.run(line);
}

void prepareWorld(Covered& c) {
    const std::filesystem::path& folders = usersFolders();
    worldOfTheProcess(c);
    const auto documents = platform::Sandbox::current().documents();
    for (const char* folder : kUsersFolders)
        std::filesystem::copy(
            folders / folder, documents / folder,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    readyInterstitial(c);
    c.run("badge 3");
    c.app.clearEvents();
}

void worldAnswers() { platform::MobileAdsSimulator::current().answerLoads(true); }

void silenceTheWorld(Covered& c) {
    g_silentWorld = true;
    for (const auto& [key, path] : kOutsideServices) c.app.settings().unset(key);
}

void worldSpeaksAgain() { g_silentWorld = false; }

// ---- entries ---------------------------------------------------------------------

namespace {

// The URL of a command: generated from its row; a command that takes a
// picture gets one, and one that reads a feed gets the world's.
std::string commandUrl(const Command& cmd) {
    if (cmd.scheme == "coloringbooksu")
        return prefix(cmd) +
               "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP438DwHwAGgAJ/EEwb4QAAAABJRU5ErkJggg==";
    std::string url = fullCommandUrl(cmd);
    const std::string feed = "http%3A%2F%2Ffeed.test";
    if (auto at = url.find(feed); at != std::string::npos)
        url.replace(at, feed.size(), std::string(kWorld) + "%2Ffeed.xml");
    return url;
}

std::string startPage() { return readFileOrEmpty(std::string(TOVIMAR_SOURCE_DIR) + "/examples/bundle/www/index.html"); }

// What the device brings the app on its own from the start, each with a text
// and a link of its own: the covers bring the same kinds, and a case tells its
// cover's doing from its subject's by the text, and the user's tap on the one
// from a tap on the other by the link.
constexpr const char* kArrivals[] = {"a notice comes", "a notice with a link alone comes", "a push comes"};
constexpr const char* kArrivalTexts[] = {"The fair opens at noon", "The market stays open late", "New arrivals"};
constexpr const char* kArrivalLinks[] = {"http://fair.example", "http://market.example/late"};

// The arguments a plugin's action gets, as many as any action reads: a
// number, the pictures the user has (as a page names them, one list), then texts.
nlohmann::json pluginArguments() {
    return nlohmann::json::array(
        {"0", "Documents/newStandData/ed1/p1.png,Documents/newStandData/ed1/p2.png", "q=2", "q=3", "q=4", "q=5"});
}

WebContainerViewController* container() { return host::rootContainer(); }

std::vector<Move> findEntries() {
    std::vector<Move> out{{MoveKind::Start, "start", "start"}};
    for (const auto& cmd : everyCommand())
        out.push_back({MoveKind::Command, "navigate " + commandUrl(cmd), commandUrl(cmd)});
    // The start page's links, each by its element's id.
    const std::string page = startPage();
    static const std::regex anchor(R"re(<a\s[^>]*id="([^"]+)")re");
    for (std::sregex_iterator it(page.begin(), page.end(), anchor), end; it != end; ++it)
        if (platform::ui::findLinkTarget(page, "#" + (*it)[1].str()))
            out.push_back({MoveKind::Command, "click #" + (*it)[1].str(), "#" + (*it)[1].str()});
    // Every plugin the container's configuration names, each action a page may call.
    const auto config =
        ContainerConfig::load(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / "bundle" / "config.xml");
    for (const auto& [feature, className] : config.pluginsMap)
        out.push_back({MoveKind::Plugin, "exec " + className, className});
    // What reaches the app from the device: a notice with a picture, one with a link alone, a push.
    for (const char* arrival : kArrivals) out.push_back({MoveKind::World, arrival, arrival});
    return out;
}

}  // namespace

// Found once: every case of the walk looks its entry up among them, and the
// start page's links take long to find under the sanitizers.
std::vector<Move> entries() {
    static const std::vector<Move> all = findEntries();
    return all;
}

std::vector<Move> pluginActions(Covered&, const Move& plugin) {
    std::vector<Move> out;
    auto instance = container() ? container()->getCommandInstance(plugin.target) : nullptr;
    if (!instance) return out;
    for (const auto& action : instance->actionNames())
        out.push_back({MoveKind::Plugin, "exec " + plugin.target + " " + action + " " + pluginArguments().dump(),
                       plugin.target + " " + action});
    return out;
}

// ---- moves in front --------------------------------------------------------------

namespace {

struct Candidate {
    Move move;
    std::function<bool()> act;
};

std::string join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

// A control as a reader names it: its id, title, picture or action.
std::string nameOf(Control& control) {
    if (!control.identifier().empty()) return "id=" + control.identifier();
    if (auto* button = dynamic_cast<Button*>(&control)) {
        if (!button->title().empty()) return "\"" + button->title() + "\"";
        if (auto img = button->image(); img && !img->name.empty()) return "image=" + img->name;
    }
    if (auto* field = dynamic_cast<TextField*>(&control); field && !field->placeholder.empty())
        return "\"" + field->placeholder + "\"";
    auto actions = control.actionNames();
    if (actions.empty()) actions = control.actionNames(ControlEvent::ValueChanged);
    return actions.empty() ? control.kind() : "action=" + actions.front();
}

std::string actionsOf(Control& control) {
    auto actions = control.actionNames();
    for (auto& a : control.actionNames(ControlEvent::ValueChanged)) actions.push_back(a);
    return join(actions, ",");
}

// The alert waiting for the user's answer on top, if any.
std::shared_ptr<AlertView> awaitingAlert() {
    const auto& alerts = Application::shared().visibleAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
        if ((*it)->awaitsAnswer()) return *it;
    return nullptr;
}

// The screens of the presentation stack, from the root up.
std::vector<ViewController*> stack(Covered& c) {
    std::vector<ViewController*> out;
    for (ViewController* s = &c.app.container(); s; s = s->presentedViewController().get()) out.push_back(s);
    return out;
}

void addControls(View& view, std::vector<Candidate>& out) {
    if (view.hidden() || view.alpha() <= 0 || !view.userInteractionEnabled()) return;
    if (auto* control = dynamic_cast<Control*>(&view); control && control->enabled()) {
        const std::string name = nameOf(*control);
        std::weak_ptr<View> weak = view.weak_from_this();
        auto with = [weak](auto f) {
            return [weak, f] {
                auto v = weak.lock();
                return v && v->isVisible() && f(*v);
            };
        };
        if (auto* segments = dynamic_cast<SegmentedControl*>(control)) {
            for (int i = 0; i < segments->numberOfSegments(); ++i)
                if (i != segments->selectedSegmentIndex())
                    out.push_back({{MoveKind::Control, "segment " + std::to_string(i) + " of " + name,
                                    "segment " + std::to_string(i) + " " + name},
                                   with([i](View& v) { return static_cast<SegmentedControl&>(v).tapSegment(i); })});
        } else if (auto* slider = dynamic_cast<Slider*>(control)) {
            if (!actionsOf(*slider).empty())
                out.push_back({{MoveKind::Control, "slide " + name + " 0.5", "slide " + name}, with([](View& v) {
                                   auto& s = static_cast<Slider&>(v);
                                   s.slide(s.minimumValue + (s.maximumValue - s.minimumValue) / 2);
                                   return true;
                               })});
        } else if (dynamic_cast<TextField*>(control)) {
            // The user taps the field, types and presses return.
            out.push_back(
                {{MoveKind::Control, "tap " + name + ", type walk, key return", "field " + name}, with([](View& v) {
                     auto& field = static_cast<TextField&>(v);
                     field.tap();
                     field.becomeFirstResponder();
                     field.type(kTyped);
                     field.pressReturn();
                     return true;
                 })});
        } else if (!actionsOf(*control).empty()) {
            out.push_back(
                {{MoveKind::Control, "tap " + name, control->kind() + " " + name + " [" + actionsOf(*control) + "]"},
                 with([](View& v) { return static_cast<Control&>(v).tap(); })});
        }
    }
    if (auto* bar = dynamic_cast<SearchBar*>(&view)) {
        std::weak_ptr<View> weak = view.weak_from_this();
        out.push_back(
            {{MoveKind::Control, "tap search bar, type walk, key search", "search " + bar->identifier()}, [weak] {
                 auto v = std::static_pointer_cast<SearchBar>(weak.lock());
                 if (!v || !v->View::isVisible() || !v->becomeFirstResponder()) return false;
                 v->type(kTyped);
                 v->pressSearch();
                 return true;
             }});
    }
    if (auto* table = dynamic_cast<TableView*>(&view)) {
        std::weak_ptr<View> weak = view.weak_from_this();
        for (const auto& path : table->indexPathsForVisibleRows())
            out.push_back({{MoveKind::Control, "row " + path.toString(), "row " + path.toString()}, [weak, path] {
                               auto v = std::static_pointer_cast<TableView>(weak.lock());
                               return v && v->View::isVisible() && v->tapRow(path);
                           }});
    }
    if (auto* grid = dynamic_cast<CollectionView*>(&view)) {
        std::weak_ptr<View> weak = view.weak_from_this();
        for (const auto& path : grid->indexPathsForVisibleItems())
            out.push_back({{MoveKind::Control, "item " + path.toString(), "item " + path.toString()}, [weak, path] {
                               auto v = std::static_pointer_cast<CollectionView>(weak.lock());
                               return v && v->View::isVisible() && v->tapItem(path);
                           }});
    }
    if (auto* bar = dynamic_cast<TabBar*>(&view)) {
        std::weak_ptr<View> weak = view.weak_from_this();
        for (std::size_t i = 0; i < bar->items.size(); ++i)
            if (bar->items[i]->enabled && bar->items[i].get() != bar->selectedItem())
                out.push_back(
                    {{MoveKind::Control, "tab " + bar->items[i]->title, "tab " + bar->items[i]->title}, [weak, i] {
                         auto v = std::static_pointer_cast<TabBar>(weak.lock());
                         return v && v->View::isVisible() && v->tapItemAt(i);
                     }});
    }
    if (auto* map = dynamic_cast<MapView*>(&view)) {
        std::weak_ptr<View> weak = view.weak_from_this();
        for (std::size_t i = 0; i < map->annotations().size(); ++i) {
            out.push_back({{MoveKind::Control, "tap pin " + std::to_string(i), "pin " + std::to_string(i)}, [weak, i] {
                               auto v = std::static_pointer_cast<MapView>(weak.lock());
                               return v && v->View::isVisible() && v->tapPin(i);
                           }});
            // The button of an open callout.
            auto pin = map->viewForAnnotation(map->annotations()[i].get());
            if (pin && pin->calloutShown && pin->rightCalloutAccessoryView)
                out.push_back({{MoveKind::Control, "tap callout " + std::to_string(i), "callout " + std::to_string(i)},
                               [weak, i] {
                                   auto v = std::static_pointer_cast<MapView>(weak.lock());
                                   return v && v->View::isVisible() && v->tapCallout(i);
                               }});
        }
    }
    for (const auto& sub : view.subviews()) addControls(*sub, out);
}

// What the gesture recognisers on screen take.
void addGestures(Window& window, std::vector<Candidate>& out) {
    for (const auto& r : visibleRecognizers(window, "Tap")) {
        std::weak_ptr<GestureRecognizer> weak = r;
        const std::string what = r->view()->kind() + " [" + join(r->actionNames(), ",") + "]";
        out.push_back({{MoveKind::Control, "tap on " + what, "tap " + what}, [weak] {
                           auto g = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
                           return g && g->view() && g->view()->isVisible() && g->tap();
                       }});
    }
    for (const auto& r : visibleRecognizers(window, "LongPress")) {
        std::weak_ptr<GestureRecognizer> weak = r;
        const std::string what = r->view()->kind() + " [" + join(r->actionNames(), ",") + "]";
        out.push_back({{MoveKind::Control, "longpress on " + what, "longpress " + what}, [weak] {
                           auto g = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
                           if (!g || !g->view() || !g->view()->isVisible() || !g->pressDown()) return false;
                           // The finger stays down as long as the press needs.
                           platform::RunLoop::main().advance(g->minimumPressDuration);
                           return g->release();
                       }});
    }
    for (const auto& r : visibleRecognizers(window, "Swipe")) {
        std::weak_ptr<GestureRecognizer> weak = r;
        const unsigned direction = static_cast<SwipeGestureRecognizer&>(*r).direction;
        const std::string what = r->view()->kind() + " [" + join(r->actionNames(), ",") + "]";
        for (unsigned d : {swipe_direction::Left, swipe_direction::Right, swipe_direction::Up, swipe_direction::Down})
            if (direction & d)
                out.push_back({{MoveKind::Control, "swipe " + std::to_string(d) + " on " + what,
                                "swipe " + std::to_string(d) + " " + what},
                               [weak, d] {
                                   auto g = std::static_pointer_cast<SwipeGestureRecognizer>(weak.lock());
                                   return g && g->view() && g->view()->isVisible() && g->swipe(d);
                               }});
    }
}

// The answers the user gives the device's own screens in front.
void addDeviceAnswers(std::vector<Candidate>& out) {
    if (auto picker = ImagePickerController::visiblePicker()) {
        std::weak_ptr<ImagePickerController> weak = picker;
        auto pickerAct = [weak](auto f) {
            return [weak, f] {
                auto p = weak.lock();
                return p && p == ImagePickerController::visiblePicker() && f(*p);
            };
        };
        const auto& types = picker->mediaTypes;
        const bool movies = std::find(types.begin(), types.end(), kMediaTypeMovie) != types.end();
        const bool images = std::find(types.begin(), types.end(), kMediaTypeImage) != types.end();
        if (picker->sourceType == ImagePickerSourceType::Camera && movies) {
            // The record button again, once something was filmed.
            if (picker->isCapturingVideo() && picker->capturedSeconds() > 0)
                out.push_back({{MoveKind::Device, "film stop", "film stop"},
                               pickerAct([](ImagePickerController& p) { return !p.stopVideoCapture(); })});
            else if (!picker->isCapturingVideo())
                out.push_back({{MoveKind::Device, "film start", "film start"},
                               pickerAct([](ImagePickerController& p) { return !p.startVideoCapture(); })});
        }
        if (images)
            out.push_back({{MoveKind::Device, "pick a picture", "pick picture"},
                           pickerAct([](ImagePickerController& p) { return !p.pickFile(pictureToPick()); })});
        if (movies && picker->sourceType != ImagePickerSourceType::Camera)
            out.push_back({{MoveKind::Device, "pick a movie", "pick movie"},
                           pickerAct([](ImagePickerController& p) { return !p.pickFile(movieToPick()); })});
        out.push_back({{MoveKind::Device, "pick cancel", "pick cancel"}, pickerAct([](ImagePickerController& p) {
                           p.cancel();
                           return true;
                       })});
    }
    if (ComposerViewController::visibleComposer()) {
        for (const auto& choice : {std::pair{"send", ComposeAnswer::Send}, std::pair{"cancel", ComposeAnswer::Cancel}})
            out.push_back(
                {{MoveKind::Device, std::string("compose ") + choice.first, std::string("compose ") + choice.first},
                 [answer = choice.second] {
                     auto* composer = ComposerViewController::visibleComposer();
                     return composer && composer->finish(answer);
                 }});
    }
    if (auto sheet = ActivityViewController::visibleSheet()) {
        out.push_back({{MoveKind::Device, "share cancel", "share cancel"}, [] {
                           auto s = ActivityViewController::visibleSheet();
                           return s && s->cancel();
                       }});
        for (const auto& type : sheet->availableActivityTypes())
            out.push_back({{MoveKind::Device, "share " + type, "share " + type}, [type] {
                               auto s = ActivityViewController::visibleSheet();
                               return s && s->chooseActivity(type);
                           }});
    }
    if (PhotoEditorViewController::visibleEditor()) {
        out.push_back({{MoveKind::Device, "editor done", "editor done"}, [] {
                           auto e = PhotoEditorViewController::visibleEditor();
                           return e && e->done();
                       }});
        out.push_back({{MoveKind::Device, "editor cancel", "editor cancel"}, [] {
                           auto e = PhotoEditorViewController::visibleEditor();
                           return e && e->cancel();
                       }});
    }
    for (const auto& menu : DocumentInteractionController::visibleMenus()) {
        std::weak_ptr<DocumentInteractionController> weak = menu;
        out.push_back({{MoveKind::Device, "open-in cancel", "open-in cancel"}, [weak] {
                           auto m = weak.lock();
                           return m && m->isMenuVisible() && m->cancel();
                       }});
        for (const auto& app : menu->offeredApps())
            out.push_back({{MoveKind::Device, "open-in " + app, "open-in " + app}, [weak, app] {
                               auto m = weak.lock();
                               return m && m->isMenuVisible() && m->chooseApp(app);
                           }});
    }
}

// What the world does to the screens of the stack, covered or not: the
// barcode reader's camera reads a code; a YouTube video plays, and ends.
void addWorldAnswers(Covered& c, std::vector<Candidate>& out) {
    for (ViewController* screen : stack(c)) {
        if (auto* reader = dynamic_cast<BarcodeReaderController*>(screen)) {
            std::weak_ptr<ViewController> weak = reader->weak_from_this();
            out.push_back({{MoveKind::World, "the camera reads a code", "read code"}, [weak] {
                               auto r = std::static_pointer_cast<BarcodeReaderController>(weak.lock());
                               auto delegate = r ? r->readerDelegate.lock() : nullptr;
                               if (!delegate) return false;
                               delegate->barcodeReaderDidFinish(*r, {{"4006381333931", "EAN-13", 13}});
                               return true;
                           }});
        }
        if (!screen->viewIfLoaded()) continue;
        std::vector<platform::media::YouTubePlayerView*> players;
        host::collectTopmost(*screen->viewIfLoaded(), players);
        for (auto* player : players) {
            if (player->videoId().empty()) continue;
            std::weak_ptr<View> weak = player->weak_from_this();
            for (const auto& report : {std::pair{"plays", platform::media::YouTubePlayerState::Playing},
                                       std::pair{"ends", platform::media::YouTubePlayerState::Ended}})
                out.push_back({{MoveKind::World, std::string("the YouTube video ") + report.first,
                                std::string("youtube ") + report.first},
                               [weak, state = report.second] {
                                   auto p = std::static_pointer_cast<platform::media::YouTubePlayerView>(weak.lock());
                                   if (!p) return false;
                                   p->reportState(state);
                                   return true;
                               }});
        }
    }
}

std::vector<Candidate> candidates(Covered& c) {
    std::vector<Candidate> out;
    auto& app = Application::shared();
    if (auto alert = awaitingAlert()) {
        // An alert waiting for the user's answer takes every touch.
        const auto& buttons = alert->buttonTitles();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            std::weak_ptr<AlertView> weak = alert;
            out.push_back(
                {{MoveKind::Alert, "tap alert \"" + buttons[i] + "\"", "alert " + alert->title + ": " + buttons[i]},
                 [weak, i] {
                     auto a = weak.lock();
                     if (!a || a != awaitingAlert()) return false;
                     for (int f = 0; f < 2; ++f)
                         if (auto field = a->textFieldAtIndex(f); field && field->text.empty()) field->type(kTyped);
                     return a->tapButton(static_cast<int>(i));
                 }});
        }
    } else if (!app.visibleActionSheets().empty()) {
        auto sheet = app.visibleActionSheets().back();
        const auto& buttons = sheet->buttonTitles();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            std::weak_ptr<ActionSheet> weak = sheet;
            out.push_back(
                {{MoveKind::Alert, "tap sheet \"" + buttons[i] + "\"", "sheet " + sheet->title + ": " + buttons[i]},
                 [weak, i] {
                     auto s = weak.lock();
                     auto& sheets = Application::shared().visibleActionSheets();
                     return s && !sheets.empty() && sheets.back() == s && s->tapButton(static_cast<int>(i));
                 }});
        }
    } else {
        addDeviceAnswers(out);
        if (Window* window = app.keyWindow()) {
            addControls(*window, out);
            addGestures(*window, out);
        }
    }
    addWorldAnswers(c, out);
    // Which of the same signature each is.
    std::map<std::string, std::size_t> seen;
    for (auto& candidate : out) candidate.move.ordinal = seen[candidate.move.target]++;
    return out;
}

}  // namespace

std::vector<Move> movesInFront(Covered& c) {
    std::vector<Move> out;
    for (auto& candidate : candidates(c)) out.push_back(std::move(candidate.move));
    return out;
}

bool perform(Covered& c, const Move& move) {
    switch (move.kind) {
        case MoveKind::Start: return true;
        case MoveKind::World:
            if (move.target == kArrivals[0]) return deliverNotice(c, kArrivalTexts[0], kArrivalLinks[0]), true;
            if (move.target == kArrivals[1]) return deliverPopUp(c, kArrivalTexts[1], kArrivalLinks[1]), true;
            if (move.target == kArrivals[2]) return deliverPush(kArrivalTexts[2]), true;
            break;
        case MoveKind::Command: {
            if (move.target.starts_with("#")) return c.app.pageWebView().clickElement(move.target);
            c.app.pageWebView().navigate(withTheWorld(move.target), NavigationType::LinkClicked);
            return true;
        }
        case MoveKind::Plugin: {
            // "Class action": one action of the plugin.
            const auto space = move.target.find(' ');
            if (space == std::string::npos || !container()) return false;
            static int callback = 0;
            return container()->pageExec(move.target.substr(0, space), move.target.substr(space + 1), pluginArguments(),
                                         "walk" + std::to_string(++callback));
        }
        default: break;
    }
    for (auto& candidate : candidates(c))
        if (candidate.move.target == move.target && candidate.move.ordinal == move.ordinal) return candidate.act();
    return false;
}

// ---- journeys --------------------------------------------------------------------

std::string Journey::text() const {
    std::string out;
    for (const auto& m : moves) {
        out += (out.empty() ? "" : " > ") + m.label;
        if (m.waitAfter > 0) {
            std::ostringstream wait;
            wait << " > wait " << m.waitAfter;
            out += wait.str();
        }
    }
    return out;
}

void settle(Covered&) { host::settle(); }

bool replay(Covered& c, const Journey& journey, std::size_t count, std::string* failed) {
    for (std::size_t i = 0; i < count && i < journey.moves.size(); ++i) {
        const Move& m = journey.moves[i];
        if (!perform(c, m)) {
            if (failed) *failed = m.label;
            return false;
        }
        settle(c);
        if (m.waitAfter > 0) c.app.env().runLoop().advance(m.waitAfter);
        settle(c);
    }
    return true;
}

std::string stateInFront(Covered& c) {
    std::string state;
    if (auto* top = c.app.topScreen()) state = qualifiedClassName(*top);
    if (auto alert = awaitingAlert()) state += " | alert: " + join(alert->buttonTitles(), ", ");
    const auto& sheets = Application::shared().visibleActionSheets();
    if (!sheets.empty()) state += " | sheet: " + join(sheets.back()->buttonTitles(), ", ");
    // What the user can do there: the same screen in another mode (a camera
    // or a library picker, an overlay of controls shown in it) is another state.
    std::set<std::string> targets;
    for (const auto& candidate : candidates(c))
        if (candidate.move.kind != MoveKind::World) targets.insert(candidate.move.target);
    state += " | " + std::to_string(targets.size()) + " ways on: ";
    for (const auto& t : targets) state += t + "; ";
    return state;
}

std::set<std::string> screensShown(Covered& c) {
    std::set<std::string> out;
    std::function<void(ViewController&)> add = [&](ViewController& s) {
        out.insert(qualifiedClassName(s));
        for (const auto& child : s.childViewControllers()) add(*child);
    };
    for (ViewController* s : stack(c)) add(*s);
    // A screen whose view is shown over another's (an overlay in its view).
    std::function<void(View&)> scan = [&](View& v) {
        if (auto* screen = v.nextResponder().viewController) out.insert(qualifiedClassName(*screen));
        for (const auto& sub : v.subviews()) scan(*sub);
    };
    for (const auto& window : Application::shared().windows()) scan(*window);
    return out;
}

ScreenWatch::ScreenWatch(Covered& c) : c_(c), screens_(screensShown(c)) {
    c.app.env().recorder().setListener([this](const platform::Event& e) {
        static const std::set<std::string> kinds = {"present", "dismiss", "alert", "actionsheet"};
        if (!kinds.contains(e.kind)) return;
        looks_.add(c_.app.env().runLoop().post([this] {
            for (const auto& s : screensShown(c_)) screens_.insert(s);
        }));
    });
}

ScreenWatch::~ScreenWatch() { c_.app.env().recorder().setListener(nullptr); }

const std::set<std::string>& ScreenWatch::screens() {
    for (const auto& s : screensShown(c_)) screens_.insert(s);
    return screens_;
}

// ---- dry runs --------------------------------------------------------------------

void runOnAfterAMove(Covered& c, double start) {
    auto& loop = c.app.env().runLoop();
    loop.advance(std::max(0.0, kRunOn - (loop.now() - start)));
    for (double next = loop.nextDueTime(); next >= 0 && next - start <= kLookAhead; next = loop.nextDueTime())
        loop.advance(next - loop.now() + 0.01);
}

namespace {

const std::set<std::string> kShownKinds = {"present", "dismiss", "refused", "alert", "actionsheet", "movie"};
// The kinds of a step a screen takes: what it presents or closes, an alert or a sheet it brings.
const std::set<std::string> kStepKinds = {"present", "dismiss", "alert", "actionsheet"};

}  // namespace

std::optional<std::string> shown(Covered& c, const platform::Event& e) {
    // A player's pause under a cover and its going on after are the cover's doing.
    if (!kShownKinds.contains(e.kind) || platform::media::SightHolds::isHoldRecord(e.text)) return std::nullopt;
    auto& env = c.app.env();
    // The app's folders as <bundle> and <home>, the same in every app.
    return e.kind + " " + host::shortenPaths(e.text, env.bundle().root().string(), env.sandbox().home().string());
}

std::vector<std::string> subjectEvents(Covered& c) {
    std::vector<std::string> out;
    for (const auto& e : c.app.env().recorder().events())
        if (auto line = shown(c, e)) out.push_back(std::move(*line));
    return out;
}

namespace {

// A move made in an app, and the app let run on after it.
class MoveRun {
public:
    MoveRun(Covered& c, const Move& move, const MoveWatch* watch = nullptr) : c_(c), loop_(c.app.env().runLoop()) {
        c.app.clearEvents();
        start_ = loop_.now();
        if (watch && watch->before) watch->before(c);
        made_ = perform(c, move);
        if (!made_) return;
        settle(c);
        firstTurn_ = loop_.now();
    }
    bool made() const { return made_; }

    // The rest of the dry run: the app runs on (kRunOn, kLookAhead).
    DryRun runOn() {
        DryRun d;
        if (!made_) return d;
        d.stateAfter = stateInFront(c_);
        d.bringsScreen = c_.app.mainScreen().presentedViewController() != nullptr ||
                         !Application::shared().visibleActionSheets().empty();
        d.opens = d.bringsScreen || awaitingAlert();
        d.screens = screensShown(c_);
        // Each step later on: the state and the screens once its turn is over.
        platform::TimerGroup looks;
        auto step = [&](double time) {
            if (time <= firstTurn_) return;
            const double at = time - start_;
            if (std::find(d.steps.begin(), d.steps.end(), at) != d.steps.end()) return;
            d.steps.push_back(at);
            looks.add(loop_.post([this, &d, at] {
                d.statesAfterSteps[at] = stateInFront(c_);
                for (const auto& s : screensShown(c_)) d.screens.insert(s);
            }));
        };
        c_.app.env().recorder().setListener([&](const platform::Event& e) {
            if (kStepKinds.contains(e.kind)) step(e.time);
        });
        // A player starting on its own (sound or picture, whatever player) is a step too.
        auto starts = platform::media::MediaOutput::current().watchStarts(
            [&](const platform::media::PlayingOutput&) { step(loop_.now()); });
        runOnAfterAMove(c_, start_);
        settle(c_);
        d.ranFor = loop_.now() - start_;
        // What the screen offers once it ran on (a control that came meanwhile) is a state too.
        d.statesAfterSteps[d.ranFor] = stateInFront(c_);
        c_.app.env().recorder().setListener(nullptr);
        starts.reset();
        d.events = subjectEvents(c_);
        d.front = c_.front();
        std::sort(d.steps.begin(), d.steps.end());
        for (const auto& s : screensShown(c_)) d.screens.insert(s);
        d.opens = d.opens || std::any_of(d.events.begin(), d.events.end(), [](const std::string& e) {
                      return e.starts_with("present ") || e.starts_with("alert ") || e.starts_with("actionsheet ");
                  });
        d.bringsScreen = d.bringsScreen || std::any_of(d.events.begin(), d.events.end(), [](const std::string& e) {
                             return e.starts_with("present ") || e.starts_with("actionsheet ");
                         });
        return d;
    }

private:
    Covered& c_;
    platform::RunLoop& loop_;
    double start_ = 0, firstTurn_ = 0;
    bool made_ = false;
};

}  // namespace

DryRun dryRun(const Journey& journey, const MoveWatch* watch) {
    Covered c;
    prepareWorld(c);
    if (!replay(c, journey, journey.moves.size() - 1)) return {};
    MoveRun run(c, journey.moves.back(), watch);
    DryRun d = run.runOn();
    if (run.made() && watch && watch->after) watch->after(c, journey);
    return d;
}

// ---- the walk --------------------------------------------------------------------

namespace {

// Whether the move did something the walk must not build on: the state in
// front changed, a screen, an alert or a sheet came or went, or work was
// scheduled that may bring one.
struct Before {
    std::string state;
    std::size_t pending;
};
Before lookBefore(Covered& c) { return {stateInFront(c), c.app.env().runLoop().pendingCount()}; }
bool changed(Covered& c, const Before& before) {
    if (stateInFront(c) != before.state || c.app.env().runLoop().pendingCount() > before.pending) return true;
    for (const auto& e : c.app.env().recorder().events())
        if (kShownKinds.contains(e.kind)) return true;
    return false;
}

// The state in front as the app starts.
const std::string& startState() {
    static const std::string state = [] {
        Covered c;
        prepareWorld(c);
        return stateInFront(c);
    }();
    return state;
}

// The steps of a dry run, as they read.
std::string stepsOf(const DryRun& d) {
    std::string out;
    for (const auto& [at, state] : d.statesAfterSteps) out += std::to_string(at) + " " + state + "; ";
    return out;
}

}  // namespace

Walk walkFrom(const Move& entry, WalkLimits limits, const MoveWatch* watch) {
    Walk walk;
    std::set<std::string> states;    // every state reached
    std::set<std::string> subjects;  // each state with the later steps of the move that reached it
    std::deque<Reached> toExpand;
    // The main screen with nothing over it is walked from the start's entry alone.
    if (entry.kind != MoveKind::Start) states.insert(startState());
    std::function<void(Reached)> add = [&](Reached r) {
        const bool newState = states.insert(r.state).second;
        const bool newSubject =
            !r.byWaiting && !r.dry.steps.empty() && subjects.insert(r.state + " | " + stepsOf(r.dry)).second;
        if (!newState && !newSubject) return;
        for (const auto& s : r.dry.screens) walk.screens.emplace(s, r.journey);
        walk.reached.push_back(r);
        if (newState) toExpand.push_back(r);
        if (r.byWaiting) return;
        for (const auto& [at, state] : r.dry.statesAfterSteps) {
            Reached next{r.journey, state, {}, true, r.depth};
            next.journey.moves.back().waitAfter = at + 0.01;
            add(std::move(next));
        }
    };
    {
        Reached first{Journey{{entry}}, "", dryRun(Journey{{entry}}, watch), false, 0};
        first.state = first.dry.stateAfter;
        walk.entry = first.dry;
        add(std::move(first));
    }
    std::size_t explored = 0;
    while (!toExpand.empty() && explored < limits.states) {
        const Reached r = std::move(toExpand.front());
        toExpand.pop_front();
        if (r.depth > limits.depth) continue;
        ++explored;
        std::unique_ptr<Covered> app;
        // The moves made in this app since its replay that changed nothing the
        // walk tells apart (typing into a field, say): a journey found here
        // makes them too, so that its replay meets the same screen.
        std::vector<Move> madeHere;
        auto freshApp = [&]() -> bool {
            app = std::make_unique<Covered>();
            madeHere.clear();
            prepareWorld(*app);
            std::string failed;
            if (replay(*app, r.journey, r.journey.moves.size(), &failed)) return true;
            walk.unsteady.push_back(r.journey.text() + ": " + failed + " could not be made again");
            app.reset();
            return false;
        };
        if (!freshApp()) continue;
        // The moves of this state, as a fresh replay of its journey offers them.
        const std::vector<Move> moves = movesInFront(*app);
        for (const Move& move : moves) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (!app && !freshApp()) break;
                const Before before = lookBefore(*app);
                MoveRun run(*app, move, watch);
                if (!run.made()) {
                    // An earlier move of this app may have taken it away: once more from the start.
                    app.reset();
                    if (attempt == 1)
                        walk.unsteady.push_back(r.journey.text() + " > " + move.label + " could not be made");
                    continue;
                }
                Journey next = r.journey;
                next.moves.insert(next.moves.end(), madeHere.begin(), madeHere.end());
                next.moves.push_back(move);
                if (changed(*app, before)) {
                    Reached found{next, "", run.runOn(), false, r.depth + 1};
                    found.state = found.dry.stateAfter;
                    if (watch && watch->after) watch->after(*app, next);
                    app.reset();
                    add(std::move(found));
                } else {
                    if (watch && watch->after) watch->after(*app, next);
                    madeHere.push_back(move);
                }
                break;
            }
        }
    }
    return walk;
}

bool everyCover() {
    const char* every = std::getenv("TOVIMAR_EVERY_COVER");
    return every && std::string(every) == "1";
}

const Walk& walked(const Move& entry) {
    static std::map<std::string, Walk> walks;
    auto it = walks.find(entry.label);
    if (it == walks.end()) {
        // The whole walk is long (minutes): `make test` walks one move past
        // each entry; TOVIMAR_EVERY_COVER=1 walks to the full depth.
        WalkLimits limits;
        if (!everyCover()) limits.depth = 1;
        it = walks.emplace(entry.label, walkFrom(entry, limits)).first;
    }
    return it->second;
}

std::vector<Move> startsOf(const Move& entry) {
    if (entry.kind != MoveKind::Plugin) return {entry};
    Covered c;
    return pluginActions(c, entry);
}

std::string entryTestName(const ::testing::TestParamInfo<Move>& info) {
    std::string label = info.param.label.substr(0, 40);
    for (char& ch : label)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return std::to_string(info.index) + "_" + label;
}

}  // namespace tovimar::test::walk
