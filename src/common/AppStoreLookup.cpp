/*
 * Builds a GET to the App Store look-up address for the main bundle's identifier, sends it without
 * blocking and hands the parsed body to the caller as an AppStoreLookup. The file also holds the
 * two localised alerts that screens show when the store can't be read or doesn't list the app.
 * readAppStoreReply fills the result step by step and stops at the first expected part that is
 * missing, so each field shows how far the reply got.
 */
#include "common/AppStoreLookup.h"

#include "common/AppSettings.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/text/Json.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"

namespace tovimar {

namespace {

platform::HttpRequest lookupRequest() {
    std::string address = settings::appStoreLookupUrl();
    address += address.find('?') == std::string::npos ? "?" : "&";
    // The identifier goes in escaped, so no identifier can add query fields of its own.
    address += "bundleId=" + platform::percentEscapeComponent(platform::Bundle::main().bundleIdentifier());
    platform::HttpRequest request;
    request.url = address;
    request.timeout = settings::appStoreLookupTimeout();
    return request;
}

}  // namespace

platform::HttpClient::Handle lookUpAppInStoreLater(std::function<void(const AppStoreLookup&)> done) {
    // The response status is not checked: whatever body arrives goes through readAppStoreReply, so
    // a body that is not JSON gives `replied` false; an empty `done` drops the result.
    return platform::HttpClient::sendAsync(lookupRequest(),
                                           [done = std::move(done)](const platform::HttpResponse& response) {
                                               if (done) done(readAppStoreReply(response.body));
                                           });
}

void sayStoreCannotBeReached() {
    platform::ui::AlertView::make(platform::localized("Alert"), platform::localized("Cannot connect to app store"), {},
                                  platform::localized("Ok"))
        ->show();
}

void sayAppNotInStore(const std::string& button) {
    platform::ui::AlertView::make(platform::localized("Oops"), platform::localized("App is still not live at iTunes"),
                                  {}, button)
        ->show();
}

// Example: {"results":[]} gives replied and isObject true and resultCount 0, so notInStore()
// holds; {"results":[{"trackViewUrl":5}]} gives resultCount 1 but no storeAddress, since the link
// is not text.
AppStoreLookup readAppStoreReply(std::string_view body) {
    AppStoreLookup result;
    auto reply = platform::parseJson(body);
    if (!reply) return result;
    result.replied = true;
    if (!reply->is_object()) return result;
    result.isObject = true;
    auto results = reply->find("results");
    if (results == reply->end() || !results->is_array()) return result;
    result.resultCount = results->size();
    if (results->empty() || !(*results)[0].is_object()) return result;
    auto link = (*results)[0].find("trackViewUrl");
    if (link != (*results)[0].end() && link->is_string()) result.storeAddress = link->get<std::string>();
    return result;
}

}  // namespace tovimar
