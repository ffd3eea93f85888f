/*
 * Holds the router's shared state: the sender rule, which at construction is made and given the
 * trusted pages' command schemes, the login flag, the last route, and one object per type, found
 * by a linear search of a vector. keepObject finds or appends a type's entry, then overwrites its
 * object and its say function. describeKept writes the login line, the sender rule's page when not
 * empty, and then the sorted object lines, each ending in a newline.
 */
#include "router/RouterState.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/ui/WebEngine.h"
#include "router/WebsiteSenderRule.h"

namespace tovimar::router {

RouterState::RouterState() : websiteSenderRule_(std::make_unique<WebsiteSenderRule>()) {
    platform::ui::reserveSchemesForFilePages(WebsiteSenderRule::commandsOfTrustedPages());
}

RouterState::~RouterState() = default;

void RouterState::codePageLoaded(const platform::ui::WebView& view, const std::string& html) {
    websiteSenderRule_->codePageLoaded(view, html);
}

void RouterState::keepRoute(const std::vector<std::string>& fields) {
    // at() throws std::out_of_range when there are fewer than six fields; fields 0 and 1 are never
    // read.
    route_ = {fields.at(2), fields.at(3), fields.at(4), fields.at(5)};
}

std::shared_ptr<void> RouterState::keptObject(std::type_index type) const {
    for (const auto& kept : objects_)
        if (kept.type == type) return kept.object;
    return nullptr;
}

void RouterState::keepObject(std::type_index type, std::shared_ptr<void> object, std::function<std::string()> says,
                             bool replacing) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const Kept& k) { return k.type == type; });
    // A new type gets an empty entry at the end, which keeps the order of first making; a known
    // type is overwritten in place.
    if (it == objects_.end()) it = objects_.insert(objects_.end(), Kept{type, nullptr, {}, 0});
    it->object = std::move(object);
    it->says = std::move(says);
    // keep() passes false and replace() passes true, so only replacements are counted.
    if (replacing) ++it->replaced;
}

namespace {

// The class's name without its namespaces.
std::string nameOf(std::type_index type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // If demangling fails, the raw type.name() is used; "tovimar::router::PhoneSheetDelegate"
    // becomes "PhoneSheetDelegate".
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

std::string RouterState::describeKept() const {
    std::vector<std::string> lines;
    lines.push_back(std::string("login available: ") + (m_pLoginAvailable_ ? "yes" : "no"));
    // The last route is no part of it: only the command that keeps it reads it, at once.
    if (auto page = websiteSenderRule_->whatItKeeps(); !page.empty()) lines.push_back("sender rule: " + page);
    std::vector<std::string> objects;
    for (const auto& kept : objects_) {
        std::string text = kept.says ? kept.says() : std::string();
        // Replaced 2 times with says "x" gives "2 kept; x"; replaced 0 times with empty says
        // leaves the object out.
        if (kept.replaced > 0) text = std::to_string(kept.replaced) + " kept" + (text.empty() ? "" : "; " + text);
        if (!text.empty()) objects.push_back(nameOf(kept.type) + ": " + text);
    }
    // The order objects were first made in is no part of what is kept.
    std::sort(objects.begin(), objects.end());
    lines.insert(lines.end(), objects.begin(), objects.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

}  // namespace tovimar::router
