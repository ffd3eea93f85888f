/*
 * Maps an address to a PayPal return outcome. steps builds an ordered table of exact, prefix and
 * word tests from the given hosts, and decideReturn walks it and returns the handler of the first
 * step that matches. hostOf extracts an address's host so that bare words count only on the
 * builder's hosts. handlerName gives each outcome its text name.
 */
#include "payments/PaypalReturn.h"

#include <initializer_list>
#include <vector>

#include "platform/net/Url.h"

namespace tovimar::paypal {

const char* handlerName(ReturnHandler handler) {
    switch (handler) {
        case ReturnHandler::None: return "none";
        case ReturnHandler::successformbuilder: return "successformbuilder";
        case ReturnHandler::cancelformbuilder: return "cancelformbuilder";
        case ReturnHandler::handleSuccessRequest: return "handleSuccessRequest";
        case ReturnHandler::handleCancelRequest: return "handleCancelRequest";
        case ReturnHandler::handleSuccessRequestForSignUp: return "handleSuccessRequestForSignUp";
        case ReturnHandler::handleCancelRequestForSignUp: return "handleCancelRequestForSignUp";
        case ReturnHandler::handleSuccessRequestNewsstand: return "handleSuccessRequestNewsstand";
        case ReturnHandler::handleCancelRequestNewsstand: return "handleCancelRequestNewsstand";
    }
    // Reached only for a value outside the enumerators.
    return "none";
}

std::string hostOf(std::string_view url) {
    auto scheme = url.find("://");
    // An address without "://" has no host, e.g. "about:blank" gives empty text.
    if (scheme == std::string_view::npos) return "";
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // A bracketed host keeps its brackets and inner colons while a port after it is dropped, e.g.
    // "[::1]:80" gives "[::1]"; an unclosed bracket keeps the rest whole.
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        rest = close == std::string_view::npos ? rest : rest.substr(0, close + 1);
    } else if (auto colon = rest.find(':'); colon != std::string_view::npos) {
        rest = rest.substr(0, colon);
    }
    return platform::asciiLower(rest);
}

namespace {

const std::string kPrefix = "/paypalmobile/";

// One step: the handler, the addresses matched whole, the addresses matched
// as the beginning, and the bare words matched anywhere on the builder's hosts.
struct Step {
    ReturnHandler handler;
    std::vector<std::string> exact;
    std::vector<std::string> prefix;
    std::vector<std::string> words;
};

// "http://" and "https://" on S and A, with `path`.
std::vector<std::string> onServiceAndApps(const ReturnHosts& h, const std::string& path) {
    std::vector<std::string> out;
    for (const char* scheme : {"http://", "https://"})
        for (const std::string* host : {&h.service, &h.apps}) out.push_back(scheme + *host + kPrefix + path);
    return out;
}

std::vector<std::string> onApp(const ReturnHosts& h, const std::string& path) {
    // Without an app host O, the step gets no O address.
    if (!h.app) return {};
    return {"https://" + *h.app + kPrefix + path};
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Step> steps(const ReturnHosts& h) {
    using R = ReturnHandler;
    // The development and service prefixes use http only.
    const std::string dev = "http://" + h.development + kPrefix;
    const std::string svc = "http://" + h.service + kPrefix;
    return {
        {R::cancelformbuilder, join({dev + "cancelformbuilder"}, onApp(h, "cancelformbuilder")),
         {svc + "cancelformbuilder"}, {}},
        {R::handleCancelRequest, join(onServiceAndApps(h, "cancel"), onApp(h, "cancel")), {svc + "cancel"}, {}},
        {R::successformbuilder, join({dev + "successformbuilder"}, onApp(h, "successformbuilder")),
         {svc + "successformbuilder"}, {}},
        {R::handleSuccessRequest, join(onServiceAndApps(h, "success"), onApp(h, "success")), {svc + "success"}, {}},
        {R::handleSuccessRequestNewsstand,
         join(join(onServiceAndApps(h, "newsstand-success"), {dev + "newsstand-success"}),
              onApp(h, "newsstand-success")),
         {},
         {}},
        {R::handleCancelRequestNewsstand, join(onServiceAndApps(h, "newsstand-cancel"), onApp(h, "newsstand-cancel")),
         {},
         {}},
        {R::handleCancelRequestForSignUp, {}, {}, {"signup-cancel"}},
        {R::handleSuccessRequestForSignUp, {}, {}, {"signup-success"}},
        {R::cancelformbuilder, {}, join({dev + "cancelformbuilder"}, onApp(h, "cancelformbuilder")), {}},
        {R::successformbuilder, {}, join({dev + "successformbuilder"}, onApp(h, "successformbuilder")), {}},
        {R::handleSuccessRequestNewsstand, {}, {}, {"newsstand-success"}},
        {R::handleCancelRequestNewsstand, {}, {}, {"newsstand-cancel"}},
    };
}

// Hosts are compared case-insensitively, unlike the address tests, and an empty configured host
// never matches.
bool onBuilderHost(std::string_view url, const ReturnHosts& h) {
    const std::string host = hostOf(url);
    // An address without a host gets no word tests.
    if (host.empty()) return false;
    for (const std::string* candidate : {&h.service, &h.apps, &h.development})
        if (!candidate->empty() && host == platform::asciiLower(*candidate)) return true;
    return h.app && host == platform::asciiLower(*h.app);
}

}  // namespace

ReturnHandler decideReturn(std::string_view url, const ReturnHosts& hosts) {
    const bool builderHost = onBuilderHost(url, hosts);
    // The table is rebuilt on each call from the hosts given.
    for (const Step& step : steps(hosts)) {
        for (const std::string& text : step.exact)
            if (url == text) return step.handler;
        for (const std::string& text : step.prefix)
            if (url.starts_with(text)) return step.handler;
        // The words are searched across the whole address, query included, but only when its host
        // is a builder host.
        if (builderHost)
            for (const std::string& word : step.words)
                if (url.find(word) != std::string_view::npos) return step.handler;
    }
    return ReturnHandler::None;
}

}  // namespace tovimar::paypal
