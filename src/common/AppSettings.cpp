/*
 * Reads each outside host, address, key and time-out from platform::Settings::current(). Text
 * values fall back to a default written here, and number values come from Settings::number.
 * resellerServiceUrl is the one composed address: the settings' own address for the reseller
 * service when one is given, else the builder scheme and the configured host, followed by the
 * path.
 */
#include "common/AppSettings.h"

#include "platform/core/Settings.h"

namespace tovimar::settings {

// Every text getter below goes through here, so a value the settings object holds for the key wins
// over `defaultValue`, which is returned as written and never checked.
std::string value(const std::string& key, const std::string& defaultValue) {
    return platform::Settings::current().get(key, defaultValue);
}

double number(const std::string& key) { return platform::Settings::number(key); }

// Each getter pairs its key constant from AppSettings.h with the literal returned when the
// settings hold nothing for that key.
std::string builderServiceHost() { return value(kBuilderServiceHost, "services.tovimar.com"); }
std::string builderDomain() { return value(kBuilderDomain, "tovimar.com"); }
std::string partnerResellerDomain() { return value(kPartnerResellerDomain, "appsbyreseller.com"); }
std::string builderScheme() { return value(kBuilderScheme, "http"); }
std::string connectivityCheckUrl() { return value(kConnectivityCheckUrl, "http://www.tovimar.com/"); }
double connectivityTimeout() { return number(kConnectivityTimeout); }
std::string appStoreLookupUrl() { return value(kAppStoreLookupUrl, "https://itunes.apple.com/lookup"); }
std::string appStoreWebHost() { return value(kAppStoreWebHost, "itunes.apple.com"); }
std::string builderDevelopmentHost() { return value(kBuilderDevelopmentHost, "dev.tovimar.com"); }
// givenNumber rather than number: it is empty when the settings give no value for this key, and
// only then is the caller's `standard` used.
double uploadInactivityTimeout(double standard) {
    return platform::Settings::givenNumber(kUploadInactivityTimeout).value_or(standard);
}
double uploadDeadline() { return number(kUploadDeadline); }
double soapTimeout() { return number(kSoapTimeout); }
double appStoreLookupTimeout() { return number(kAppStoreLookupTimeout); }

std::string resellerServiceUrl(const std::string& host, const std::string& pathAndFragment) {
    std::string address = value(kResellerServiceAddress, "");
    // An empty value counts as unset, so the composed scheme and host are then trimmed the same
    // way as an address from the settings.
    if (address.empty()) address = builderScheme() + "://" + host;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address + pathAndFragment;
}
std::string websiteDetachedPage() { return value(kWebsiteDetachedPage, "http://www.tovimar.com/twitter.html"); }
std::string calendarSignInHost() { return value(kCalendarSignInHost, "accounts.google.com"); }
std::string calendarAddress() { return value(kCalendarAddress, "www.google.com/calendar"); }
// The public sports calendar whose addresses keep their "#": no identifier is known
// for it, so the special form stays off until a setting names one.
std::string sportsCalendarId() { return value(kSportsCalendarId, ""); }
std::string lastFmUrl() { return value(kLastFmUrl, "http://ws.audioscrobbler.com"); }
std::string lastFmApiKey() { return value(kLastFmApiKey, "7e2a917820eeaff1c05d83dd57840105"); }
double lastFmTimeout() { return number(kLastFmTimeout); }
std::string appStoreSearchUrl() { return value(kAppStoreSearchUrl, "https://itunes.apple.com/search"); }
double appStoreSearchTimeout() { return number(kAppStoreSearchTimeout); }
std::string paypalServiceHost() { return value(kPaypalServiceHost, "www.tovimar.com"); }
std::string paypalAppsHost() { return value(kPaypalAppsHost, "apps.tovimar.com"); }
std::string payuCheckoutUrl() { return value(kPayuCheckoutUrl, "https://secure.payu.in"); }
std::string payuMerchantKey() { return value(kPayuMerchantKey, ""); }
std::string payuSalt() { return value(kPayuSalt, ""); }
std::string payuTestCheckoutUrl() { return value(kPayuTestCheckoutUrl, "https://test.payu.in"); }
std::string payuTestSuccessUrl() { return value(kPayuTestSuccessUrl, "https://www.tovimar.com/payu/test-success"); }
std::string payuTestFailureUrl() { return value(kPayuTestFailureUrl, "https://www.tovimar.com/payu/test-failure"); }

}  // namespace tovimar::settings
