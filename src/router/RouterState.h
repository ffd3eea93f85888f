#pragma once
// What the router keeps across commands for the main screen it routes for.
//
// What several command areas share is private here, each changed by the
// methods of the commands that change it: the sender rule (the router's
// decision reads it; the website commands mark the app's code page) and
// whether a login is available (the device commands set it; the inbox reads
// it). The last route the direction and web-map commands were given is kept
// here too; only the third-party directions read it, right after keeping it.
//
// Each area's own state is an object of that area, kept here, one per class,
// as long as the router: its sheet, composer or reader delegate, the share
// sheet... made on first use by the area's `X::of(main)`; the places map, made
// by the first map command and opened again by later ones; the in-app web
// page of the last `zopim`. The router (MainScreenRouter) holds this; handlers
// reach it through their context.

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform::ui {
class WebView;
}  // namespace platform::ui

namespace tovimar::router {

class WebsiteSenderRule;

// Start and destination of a route, as the page gave them.
struct MapRoute {
    std::string sourceLat, sourceLong, destLat, destLong;
};

class RouterState {
public:
    RouterState();
    ~RouterState();
    RouterState(const RouterState&) = delete;
    RouterState& operator=(const RouterState&) = delete;

    // ---- the sender rule ----
    // Which commands the page web view and the website view may send.
    const WebsiteSenderRule& websiteSenderRule() const { return *websiteSenderRule_; }
    // The app has loaded its own code page `html` into `view`: while the view
    // shows exactly that text, its commands are the app's.
    void codePageLoaded(const platform::ui::WebView& view, const std::string& html);

    // ---- the login flag ----
    // `showlogoutbutton` / `hidelogoutbutton`.
    void setLoginAvailable(bool available) { m_pLoginAvailable_ = available; }
    // Whether the page last said a login is available; false until it says so.
    bool m_pLoginAvailable() const { return m_pLoginAvailable_; }

    // ---- the last route ----
    // Fields 2 to 5 of a direction or web-map command (start latitude and
    // longitude, destination latitude and longitude), as the page gave them;
    // the caller has checked the count.
    void keepRoute(const std::vector<std::string>& fields);
    const MapRoute& route() const { return route_; }

    // ---- each area's objects ----
    // The one `T` kept here, made from `args` the first time it is asked for
    // (later calls leave their `args` unused).
    template <class T, class... Args>
    std::shared_ptr<T> keep(Args&&... args) {
        if (auto object = kept<T>()) return object;
        auto made = std::make_shared<T>(std::forward<Args>(args)...);
        keepObject(typeid(T), made);
        return made;
    }
    // Keeps `object` as the one `T`, in place of the one kept before.
    template <class T>
    void replace(std::shared_ptr<T> object) {
        keepObject(typeid(T), std::move(object));
    }
    // The `T` kept here; none before its first use.
    template <class T>
    std::shared_ptr<T> kept() const {
        return std::static_pointer_cast<T>(keptObject(typeid(T)));
    }

private:
    std::shared_ptr<void> keptObject(std::type_index type) const;
    void keepObject(std::type_index type, std::shared_ptr<void> object);

    std::unique_ptr<WebsiteSenderRule> websiteSenderRule_;
    bool m_pLoginAvailable_ = false;
    MapRoute route_;
    // In the order they were made.
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> objects_;
};

}  // namespace tovimar::router
