#pragma once
// The hybrid web container: a view controller that owns the page web view,
// loads the start page from the bundle's web folder, reads its own
// configuration (config.xml: preferences, plugin map, access whitelist), decides
// which navigations load, and runs the page-to-native plugin bridge.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace platform::ui {

// Posted with the opening URL as its object (a platform::Url) when the app is opened by URL.
inline constexpr const char* kPluginHandleOpenURLNotification = "PluginHandleOpenURLNotification";

// One call from the page: service (plugin name), action, arguments, callback id.
struct InvokedUrlCommand {
    std::string callbackId;
    std::string className;
    std::string methodName;
    nlohmann::json arguments = nlohmann::json::array();

    // The argument at `index` as text (strings as they are, numbers and booleans
    // formatted, null and missing as no value).
    std::optional<std::string> argumentAt(std::size_t index) const;
    std::size_t argumentCount() const { return arguments.is_array() ? arguments.size() : 0; }
};

// A plugin's answer to the page: status, message, whether the callback stays.
struct PluginResult {
    enum class Status {
        NoResult = 0,
        Ok,
        ClassNotFound,
        IllegalAccess,
        Instantiation,
        MalformedUrl,
        IOError,
        InvalidAction,
        JsonError,
        Error
    };
    Status status = Status::NoResult;
    nlohmann::json message;
    bool keepCallback = false;

    static PluginResult ok(nlohmann::json message = nullptr) { return {Status::Ok, std::move(message), false}; }
    static PluginResult error(nlohmann::json message = nullptr) { return {Status::Error, std::move(message), false}; }
};

class WebContainerViewController;

class Plugin : public std::enable_shared_from_this<Plugin> {
public:
    virtual ~Plugin() = default;
    virtual std::string className() const;
    virtual void pluginInitialize() {}
    // Called with the open-URL notification's URL.
    virtual void handleOpenURL(const Url& url) {}

    bool hasAction(const std::string& action) const { return actions_.count(action) != 0; }
    // The actions a page may call, by name, in order.
    std::vector<std::string> actionNames() const {
        std::vector<std::string> names;
        for (const auto& [name, action] : actions_) names.push_back(name);
        return names;
    }
    // Runs the named action; false when the plugin has no such action.
    bool execute(const InvokedUrlCommand& command);

    // The container that made the plugin and its page web view.
    WebContainerViewController* viewController() const { return viewController_; }
    WebView* webView() const;
    void attach(WebContainerViewController* vc) { viewController_ = vc; }

protected:
    void registerAction(const std::string& action, std::function<void(const InvokedUrlCommand&)> fn);
    // Answers the page for `callbackId` through the bridge.
    void sendPluginResult(const PluginResult& result, const std::string& callbackId);
    // Evaluates a script in the page web view.
    std::string writeJavascript(const std::string& script);
    // Both answer only a page that may call plugins now: an answer that comes
    // later (a picked file's path) never reaches an outside site the view went
    // to meanwhile.

private:
    WebView* pageThatMayHearAnswers() const;
    std::map<std::string, std::function<void(const InvokedUrlCommand&)>> actions_;
    WebContainerViewController* viewController_ = nullptr;
};

// The access whitelist: origins such as "*", "http://example.com",
// "https://*.example.com" or "*.example.com".
class Whitelist {
public:
    explicit Whitelist(std::vector<std::string> origins = {});
    bool isUrlAllowed(const Url& url) const;
    const std::vector<std::string>& origins() const { return origins_; }

private:
    std::vector<std::string> origins_;
};

struct ContainerConfig {
    std::map<std::string, std::string> preferences;  // name (lower-cased) -> value
    std::map<std::string, std::string> pluginsMap;   // feature name (lower-cased) -> class name
    std::vector<std::string> startupPlugins;         // features marked onload
    std::vector<std::string> accessOrigins;
    std::string startPage;  // <content src>, when given

    // Reads config.xml; a missing or malformed file gives an empty configuration.
    static ContainerConfig load(const std::filesystem::path& file);
};

// The bundle folder of the app's pages, where a container finds its start page.
inline constexpr const char* kPagesFolder = "www";

class WebContainerViewController : public ViewController, public WebViewDelegate {
public:
    WebContainerViewController();
    ~WebContainerViewController() override;

    // Plugin classes by class name, for every container (the system registers its own).
    using PluginFactory = std::function<std::shared_ptr<Plugin>()>;
    static void registerPluginClass(const std::string& className, PluginFactory factory);

    std::string wwwFolderName = kPagesFolder;
    std::string startPage = "index.html";
    const ContainerConfig& config() const { return config_; }
    const Whitelist& whitelist() const { return whitelist_; }

    // The page web view (made when the view loads).
    const std::shared_ptr<WebView>& webView() const { return webView_; }

    void loadView() override;
    void viewDidLoad() override;

    // The four container operations.
    virtual std::shared_ptr<Plugin> getCommandInstance(const std::string& pluginName);
    virtual bool execute(const InvokedUrlCommand& command);
    virtual std::optional<std::filesystem::path> pathForResource(const std::string& resourcePath);
    virtual void registerPlugin(std::shared_ptr<Plugin> plugin, const std::string& className);

    // The page calls the bridge: exec(service, action, args, callbackId). The
    // call runs only while `pageMayCallPlugins` allows it; a refused call is
    // answered as a call to an unknown plugin and makes no plugin.
    bool pageExec(const std::string& service, const std::string& action, const nlohmann::json& args,
                  const std::string& callbackId);
    // Whether the page `page` shows now may call plugins. The app that owns the
    // container decides by the trust it gives its pages; a container that knows
    // no such rule refuses every call from its page.
    virtual bool pageMayCallPlugins(const WebView& page) const;
    // Answers to the page: "tovimarBridge.callback(id, status, message, keep);".
    void sendPluginResult(const PluginResult& result, const std::string& callbackId);

    // Navigation decisions of the container: bundle files, about: and data: load;
    // http(s) loads when the whitelist allows it and otherwise goes to the system
    // browser; other schemes go to the system when it can open them.
    bool shouldStartLoadWithRequest(WebView& webView, const URLRequest& request, NavigationType type) override;
    void webViewDidStartLoad(WebView& webView) override;
    void webViewDidFinishLoad(WebView& webView) override;
    void webViewDidFailLoadWithError(WebView& webView, const Error& error) override;

    // The file URL of the start page (or of an error page when it is missing).
    std::string startPageUrl() const;

    // The orientations the screen agrees to: shouldAutorotateToInterfaceOrientation
    // is asked once for each of the four, every time the question comes.
    unsigned supportedInterfaceOrientations() const override;

    // This container as a web-view delegate that expires with it (for the other
    // web views a screen derived from the container is the delegate of).
    std::weak_ptr<WebViewDelegate> weakDelegate();

private:
    // Reads config.xml once (the view's load, or the first plugin lookup).
    void loadConfigOnce();
    void makeWebView();
    void handleOpenUrlNotification(const Notification& n);

    bool configLoaded_ = false;
    std::shared_ptr<int> delegateAnchor_ = std::make_shared<int>(0);
    ContainerConfig config_;
    Whitelist whitelist_;
    std::shared_ptr<WebView> webView_;
    std::map<std::string, std::shared_ptr<Plugin>> plugins_;  // by class name
    ObserverToken openUrlObserver_;
};

}  // namespace platform::ui
