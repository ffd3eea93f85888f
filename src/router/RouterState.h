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

#include <concepts>
#include <functional>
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

// An object kept here tells what it keeps for later commands (empty when it
// keeps nothing: a delegate that only forwards).
template <class T>
concept SaysWhatItKeeps = requires(const T& object) {
    { object.whatItKeeps() } -> std::convertible_to<std::string>;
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
        static_assert(SaysWhatItKeeps<T>, "an object the router keeps says what it keeps (whatItKeeps)");
        if (auto object = kept<T>()) return object;
        auto made = std::make_shared<T>(std::forward<Args>(args)...);
        keepObject(typeid(T), made, saying(made), false);
        return made;
    }
    // Keeps `object` as the one `T`, in place of the one kept before (a
    // screen the next command opens again): told as the number of objects
    // kept so, and what the object says it keeps when it says so.
    template <class T>
    void replace(std::shared_ptr<T> object) {
        auto says = saying(object);
        keepObject(typeid(T), std::move(object), std::move(says), true);
    }
    // The `T` kept here; none before its first use.
    template <class T>
    std::shared_ptr<T> kept() const {
        return std::static_pointer_cast<T>(keptObject(typeid(T)));
    }

    // ---- what it keeps, as text ----
    // One line each: the login flag, the code page the sender rule trusts, and
    // each object kept here with what it says it keeps (an object that keeps
    // nothing yet is the same as none); in a fixed order. The last route is
    // left out: only the command that keeps it reads it, at once.
    std::string describeKept() const;

private:
    struct Kept {
        std::type_index type;
        std::shared_ptr<void> object;
        std::function<std::string()> says;  // what the object keeps (none: it does not say)
        int replaced = 0;                   // how many objects replace() kept so
    };
    template <class T>
    static std::function<std::string()> saying(const std::shared_ptr<T>& object) {
        if constexpr (SaysWhatItKeeps<T>) {
            return [weak = std::weak_ptr<T>(object)] {
                auto o = weak.lock();
                return o ? std::string(o->whatItKeeps()) : std::string();
            };
        } else {
            return {};
        }
    }
    std::shared_ptr<void> keptObject(std::type_index type) const;
    void keepObject(std::type_index type, std::shared_ptr<void> object, std::function<std::string()> says,
                    bool replacing);

    std::unique_ptr<WebsiteSenderRule> websiteSenderRule_;
    bool m_pLoginAvailable_ = false;
    MapRoute route_;
    // In the order they were made.
    std::vector<Kept> objects_;
};

}  // namespace tovimar::router
