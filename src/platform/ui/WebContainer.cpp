/*
 * Hosts a web page as a screen and lets that page call native plugins. The container reads
 * config.xml once, lazily (preferences, feature-to-class mappings, startup plugins, access
 * origins, start page), then builds a full-size web view that loads the start page, or a generated
 * error page when the start page is missing. Page calls go through pageExec to execute, which
 * finds a plugin instance: feature name, then class name through the configuration, then the
 * per-container cache, then the process-wide factory registry. Plugins answer through
 * sendPluginResult, which runs a callback script in the page. Navigations are filtered by app
 * folder, by whitelist, or handed to the application.
 */
#include "platform/ui/WebContainer.h"

#include <cstdio>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/text/TextEscape.h"
#include "platform/text/XmlParser.h"
#include "platform/ui/Window.h"

namespace platform::ui {

std::string demangledClassName(const std::type_info& type);  // ViewController.cpp

namespace {

// A function-local static, so the registry exists before the first registration made from another
// translation unit's static initialiser. It is shared by every container, and each class name maps
// to one factory.
std::map<std::string, WebContainerViewController::PluginFactory>& pluginRegistry() {
    static std::map<std::string, WebContainerViewController::PluginFactory> registry;
    return registry;
}

// The name of the file in the sandbox's tmp folder where the missing-start-page page is written,
// and from where it is loaded.
std::string errorPageName() { return "start-page-missing.html"; }

// The answer to a call of a plugin the container does not have (and to a
// refused call, which must not tell the page that the plugin exists).
PluginResult classNotFound() { return {PluginResult::Status::ClassNotFound, "Class not found", false}; }

}  // namespace

// ---- Commands and plugins -----------------------------------------------------

std::optional<std::string> InvokedUrlCommand::argumentAt(std::size_t index) const {
    // Example: for arguments ["a", true, 3, null, {"k":1}], index 0 gives "a", 1 gives "true", 2
    // gives "3", 3 gives nothing, 4 gives {"k":1} as compact JSON, and 5 gives nothing. Arguments
    // that are not an array give nothing at any index.
    if (!arguments.is_array() || index >= arguments.size()) return std::nullopt;
    const auto& v = arguments[index];
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Compact output that keeps non-ASCII characters as they are and replaces invalid UTF-8
    // instead of throwing.
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Uses the dynamic type, so a subclass reports its own name.
std::string Plugin::className() const { return demangledClassName(typeid(*this)); }

// Returns false when no action is registered under the method name; the container turns that into
// an InvalidAction answer.
bool Plugin::execute(const InvokedUrlCommand& command) {
    auto it = actions_.find(command.methodName);
    if (it == actions_.end()) return false;
    // Holds a reference to the plugin while its action runs, when a shared_ptr owns it, so the
    // action cannot destroy the object it runs in.
    auto keep = weak_from_this().lock();
    // Copying also keeps the callable alive if the action replaces its own entry.
    auto action = it->second;  // the action may register actions
    action(command);
    return true;
}

// Null before attach and after the container's destructor detaches the plugin.
WebView* Plugin::webView() const { return viewController_ ? viewController_->webView().get() : nullptr; }

void Plugin::registerAction(const std::string& action, std::function<void(const InvokedUrlCommand&)> fn) {
    actions_[action] = std::move(fn);
}

// Answers reach the page only while the container lets that page call plugins. Otherwise
// sendPluginResult does nothing and writeJavascript returns an empty string.
WebView* Plugin::pageThatMayHearAnswers() const {
    WebView* w = webView();
    return w && viewController_->pageMayCallPlugins(*w) ? w : nullptr;
}

void Plugin::sendPluginResult(const PluginResult& result, const std::string& callbackId) {
    if (pageThatMayHearAnswers()) viewController_->sendPluginResult(result, callbackId);
}

std::string Plugin::writeJavascript(const std::string& script) {
    WebView* w = pageThatMayHearAnswers();
    return w ? w->stringByEvaluatingJavaScriptFromString(script) : "";
}

// ---- Whitelist ----------------------------------------------------------------

Whitelist::Whitelist(std::vector<std::string> origins) : origins_(std::move(origins)) {}

bool Whitelist::isUrlAllowed(const Url& url) const {
    std::string scheme = asciiLower(url.scheme());
    std::string host = asciiLower(url.host());
    for (const auto& origin : origins_) {
        if (origin == "*") return true;
        std::string patternScheme, rest = origin;
        auto sep = origin.find("://");
        if (sep != std::string::npos) {
            patternScheme = asciiLower(origin.substr(0, sep));
            rest = origin.substr(sep + 3);
        }
        // A pattern with no scheme, or with scheme "*", matches only web URLs, so it never admits
        // a custom scheme.
        if (patternScheme.empty() || patternScheme == "*") {
            if (!url.isWebUrl()) continue;
        } else if (patternScheme != scheme) {
            continue;
        }
        // Any path in the pattern is dropped; only host and port take part.
        std::string hostPart = rest.substr(0, rest.find('/'));
        std::string portPart;
        if (auto colon = hostPart.find(':'); colon != std::string::npos) {
            portPart = hostPart.substr(colon + 1);
            hostPart = hostPart.substr(0, colon);
        }
        hostPart = asciiLower(hostPart);
        bool hostMatches;
        if (hostPart == "*")
            hostMatches = !host.empty();
        else if (hostPart.rfind("*.", 0) == 0) {
            std::string domain = hostPart.substr(2);
            hostMatches =
                host == domain || (host.size() > domain.size() + 1 &&
                                   host.compare(host.size() - domain.size() - 1, std::string::npos, "." + domain) == 0);
        } else
            hostMatches = !host.empty() && host == hostPart;
        if (!hostMatches) continue;
        if (!portPart.empty() && portPart != "*") {
            int defaultPort = scheme == "https" ? 443 : 80;
            if (std::to_string(url.port().value_or(defaultPort)) != portPart) continue;
        }
        return true;
    }
    return false;
}

// ---- Configuration ------------------------------------------------------------

namespace {

// Fills a ContainerConfig while the parser walks the file. Preference names and feature keys are
// lowercased. Startup plugins keep the feature's own spelling. A later content src replaces an
// earlier one.
class ConfigReader : public XmlParserDelegate {
public:
    explicit ConfigReader(ContainerConfig& config) : config_(config) {}

    void didStartElement(XmlParser&, const XmlName& element, const XmlAttributes& attributes) override {
        auto attr = [&](const char* key) { return std::string(attributes.value(key).value_or("")); };
        std::string_view name = element.localName;
        if (name == "preference") {
            std::string key = attr("name");
            if (!key.empty()) config_.preferences[asciiLower(key)] = attr("value");
        } else if (name == "feature") {
            // Remembers the open feature, so params that follow attach to it. A param outside any
            // feature is ignored.
            feature_ = attr("name");
        } else if (name == "param" && !feature_.empty()) {
            std::string key = attr("name");
            // Example: <feature name="Camera"> holding ios-package "CameraPlugin" and onload
            // "true" gives pluginsMap["camera"] = "CameraPlugin" and adds "Camera" to
            // startupPlugins.
            if (key == "ios-package")
                config_.pluginsMap[asciiLower(feature_)] = attr("value");
            else if (key == "onload" && asciiLower(attr("value")) == "true")
                config_.startupPlugins.push_back(feature_);
        } else if (name == "access") {
            std::string origin = attr("origin");
            if (!origin.empty()) config_.accessOrigins.push_back(origin);
        } else if (name == "content") {
            std::string src = attr("src");
            if (!src.empty()) config_.startPage = src;
        }
    }

    void didEndElement(XmlParser&, const XmlName& element) override {
        if (element.localName == "feature") feature_.clear();
    }

private:
    ContainerConfig& config_;
    std::string feature_;
};

}  // namespace

ContainerConfig ContainerConfig::load(const std::filesystem::path& file) {
    ContainerConfig config;
    ConfigReader reader(config);
    XmlParser parser(XmlFile{file});
    parser.setDelegate(&reader);
    // The parser opens regular files only; a missing file is no configuration,
    // and says nothing.
    if (!parser.parse()) {
        // A malformed file yields an empty configuration, even for the elements read before the
        // error.
        if (parser.parserError().code == XmlError::kUnreadable) return {};
        debugLog("the container configuration %s is not well-formed; using none", file.filename().string().c_str());
        return {};
    }
    return config;
}

// ---- The container ------------------------------------------------------------

WebContainerViewController::WebContainerViewController() = default;

// The observer's callback captures this, so it is released first. Detached plugins then see no
// container and no web view. The web view's delegate is cleared only while it is still this
// container.
WebContainerViewController::~WebContainerViewController() {
    openUrlObserver_.reset();
    for (auto& [name, plugin] : plugins_) plugin->attach(nullptr);
    if (webView_ && webView_->delegate().get() == static_cast<WebViewDelegate*>(this)) webView_->clearDelegate();
}

// An empty factory unregisters the class, and a later registration replaces an earlier one.
// Instances already made stay cached in their containers.
void WebContainerViewController::registerPluginClass(const std::string& className, PluginFactory factory) {
    if (className.empty()) return;
    if (factory)
        pluginRegistry()[className] = std::move(factory);
    else
        pluginRegistry().erase(className);
}

std::weak_ptr<WebViewDelegate> WebContainerViewController::weakDelegate() {
    // The aliasing constructor shares delegateAnchor_'s ownership but points at this container.
    // The web view's weak reference therefore expires with the anchor, without the container
    // itself being owned by a shared_ptr.
    return std::shared_ptr<WebViewDelegate>(delegateAnchor_, static_cast<WebViewDelegate*>(this));
}

void WebContainerViewController::loadConfigOnce() {
    if (configLoaded_) return;
    configLoaded_ = true;
    config_ = ContainerConfig::load(Bundle::main().root() / "config.xml");
    whitelist_ = Whitelist(config_.accessOrigins);
    // The configuration names the start page unless the app chose one itself.
    if (startPage == "index.html" && !config_.startPage.empty()) startPage = config_.startPage;
}

// Idempotent. The web view takes the root view's bounds, or the main screen's when no view is
// loaded, and resizes with the root. It joins the view only when a root exists.
void WebContainerViewController::makeWebView() {
    if (webView_) return;
    auto root = viewIfLoaded();
    Rect bounds = root ? root->bounds() : Screen::mainBounds();
    webView_ = std::make_shared<WebView>(bounds);
    webView_->setIdentifier("page");
    webView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    webView_->setDelegate(weakDelegate());
    if (root) root->addSubview(webView_);
}

void WebContainerViewController::loadView() {
    auto root = std::make_shared<View>(Screen::mainBounds());
    root->setBackgroundColor(Color::white());
    // The root is set before makeWebView, so the web view is added to it.
    setView(root);
    loadConfigOnce();
    makeWebView();
}

void WebContainerViewController::viewDidLoad() {
    // A screen that builds its own view still gets the page web view.
    loadConfigOnce();
    makeWebView();
    // Startup plugins are made, and their pluginInitialize run, before the page loads and can call
    // them.
    for (const auto& feature : config_.startupPlugins) getCommandInstance(feature);
    openUrlObserver_ = NotificationCenter::defaultCenter().addObserver(
        kPluginHandleOpenURLNotification, [this](const Notification& n) { handleOpenUrlNotification(n); });

    std::string url = startPageUrl();
    auto parsed = Url::parse(url);
    // startPageUrl falls back to the tmp error page when the bundle lacks the start page. The page
    // is written here before it is loaded, and the missing path is escaped so it shows literally.
    if (parsed && parsed->path() == (Sandbox::current().tmp() / errorPageName()).string()) {
        std::string missing = wwwFolderName + "/" + startPage;
        std::string html =
            "<html><head><title>Start page not found</title></head><body><h1>Start page not found</h1><p>" +
            escapeXmlText(missing) + "</p></body></html>";
        if (!writeFileAtomically(Sandbox::current().tmp() / errorPageName(), html))
            debugLog("could not write the start-page error page");
        debugLog("the start page %s is missing", missing.c_str());
    }
    // Loads the URL even when writing the error page failed; that failure is only logged.
    webView_->loadRequest(URLRequest::withString(url));
}

std::string WebContainerViewController::startPageUrl() const {
    // Example: startPage "index.html" in folder "www" gives the file URL of the bundle's
    // www/index.html.
    if (auto path = Bundle::main().pathForFile(startPage, wwwFolderName))
        return Url::fileUrl(path->string()).absoluteString();
    return Url::fileUrl((Sandbox::current().tmp() / errorPageName()).string()).absoluteString();
}

void WebContainerViewController::handleOpenUrlNotification(const Notification& n) {
    std::optional<Url> url;
    // Accepts a Url or a string as the notification's object; any other payload, or an unparsable
    // string, is ignored.
    if (const auto* u = std::any_cast<Url>(&n.object))
        url = *u;
    else if (const auto* s = std::any_cast<std::string>(&n.object))
        url = Url::parse(*s);
    if (!url) return;
    auto plugins = plugins_;  // a plugin may register others while handling it
    for (auto& [name, plugin] : plugins) plugin->handleOpenURL(*url);
}

std::shared_ptr<Plugin> WebContainerViewController::getCommandInstance(const std::string& pluginName) {
    loadConfigOnce();
    // A plugin missing from the configuration is never made, even when its class is registered.
    // The cache is keyed by class, so two feature names mapping to one class share an instance.
    auto mapped = config_.pluginsMap.find(asciiLower(pluginName));
    if (mapped == config_.pluginsMap.end()) {
        debugLog("plugin \"%s\" is not in the container's configuration", pluginName.c_str());
        return nullptr;
    }
    const std::string& className = mapped->second;
    if (auto found = plugins_.find(className); found != plugins_.end()) return found->second;
    auto factory = pluginRegistry().find(className);
    if (factory == pluginRegistry().end() || !factory->second) {
        debugLog("plugin class %s (plugin \"%s\") does not exist", className.c_str(), pluginName.c_str());
        return nullptr;
    }
    auto plugin = factory->second();
    if (!plugin) return nullptr;
    registerPlugin(plugin, className);
    return plugin;
}

void WebContainerViewController::registerPlugin(std::shared_ptr<Plugin> plugin, const std::string& className) {
    if (!plugin) return;
    // Attached and cached before pluginInitialize, so initialisation can reach the container, and
    // a lookup made during it returns this same instance.
    plugin->attach(this);
    plugins_[className] = plugin;
    plugin->pluginInitialize();
}

bool WebContainerViewController::execute(const InvokedUrlCommand& command) {
    // Unknown plugin: ClassNotFound; unknown action: InvalidAction. Both return false. No check on
    // the page happens here; pageExec makes it.
    auto plugin = getCommandInstance(command.className);
    if (!plugin) {
        sendPluginResult(classNotFound(), command.callbackId);
        return false;
    }
    if (!plugin->execute(command)) {
        debugLog("plugin %s has no action %s", command.className.c_str(), command.methodName.c_str());
        sendPluginResult({PluginResult::Status::InvalidAction, "Invalid action", false}, command.callbackId);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> WebContainerViewController::pathForResource(const std::string& resourcePath) {
    auto path = Bundle::main().resolve(wwwFolderName + "/" + resourcePath);
    std::error_code ec;
    // Nothing when the path does not resolve inside the bundle or no file is there; the error_code
    // form keeps exists() from throwing.
    if (path && std::filesystem::exists(*path, ec)) return path;
    return std::nullopt;
}

// This version refuses every page, so pageExec rejects all calls and plugin answers are dropped.
bool WebContainerViewController::pageMayCallPlugins(const WebView&) const { return false; }

bool WebContainerViewController::pageExec(const std::string& service, const std::string& action,
                                          const nlohmann::json& args, const std::string& callbackId) {
    // Asked before anything else, so a refused page cannot even make a plugin.
    if (!webView_ || !pageMayCallPlugins(*webView_)) {
        debugLog("plugin call refused: the page may not call plugins");
        sendPluginResult(classNotFound(), callbackId);
        return false;
    }
    // Null arguments become an empty list. Any other non-array JSON is answered with JsonError.
    InvokedUrlCommand command{callbackId, service, action, args.is_null() ? nlohmann::json::array() : args};
    if (!command.arguments.is_array()) {
        sendPluginResult({PluginResult::Status::JsonError, "Arguments must be a list", false}, callbackId);
        return false;
    }
    return execute(command);
}

void WebContainerViewController::sendPluginResult(const PluginResult& result, const std::string& callbackId) {
    // An empty callback id means the page waits for no answer.
    if (callbackId.empty() || !webView_) return;  // nobody waits for an answer
    std::string message = result.message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    std::string script = "tovimarBridge.callback('" + escapeJsString(callbackId) + "'," +
                         std::to_string(static_cast<int>(result.status)) + "," + message + "," +
                         (result.keepCallback ? "true" : "false") + ");";
    webView_->stringByEvaluatingJavaScriptFromString(script);
}

bool WebContainerViewController::shouldStartLoadWithRequest(WebView& webView, const URLRequest& request,
                                                            NavigationType type) {
    // An empty URL string is allowed; a URL that failed to parse is refused.
    if (request.urlString.empty()) return true;  // the blank page
    if (!request.url) return false;
    const Url& url = *request.url;
    std::string scheme = asciiLower(url.scheme());
    if (scheme == "file") {
        if (isInsideAppFolders(url.path())) return true;
        debugLog("refused to load a file outside the app");
        return false;
    }
    if (scheme == "about" || scheme == "data") return true;
    Application& app = Application::shared();
    if (url.isWebUrl()) {
        if (whitelist_.isUrlAllowed(url)) return true;
        // A non-whitelisted web URL is refused in the page and handed to the application instead.
        // Other schemes are opened only when some app can take them.
        app.openURL(url);
        return false;
    }
    if (app.canOpenURL(url))
        app.openURL(url);
    else
        debugLog("no app opens the navigation's scheme \"%s\"", scheme.c_str());
    return false;
}

unsigned WebContainerViewController::supportedInterfaceOrientations() const {
    unsigned mask = 0;
    // With the base answer of true for every orientation the mask is all four, upside down
    // included, unlike the base class's AllButUpsideDown.
    for (Orientation o : {Orientation::Portrait, Orientation::PortraitUpsideDown, Orientation::LandscapeLeft,
                          Orientation::LandscapeRight})
        if (shouldAutorotateToInterfaceOrientation(o)) mask |= orientationMask(o);
    return mask;
}

void WebContainerViewController::webViewDidStartLoad(WebView& webView) {}

void WebContainerViewController::webViewDidFinishLoad(WebView& webView) {}

// Only logged: the page is left as it is and no error page is shown.
void WebContainerViewController::webViewDidFailLoadWithError(WebView& webView, const Error& error) {
    debugLog("page load failed: %d %s", error.code, error.description.c_str());
}

}  // namespace platform::ui
