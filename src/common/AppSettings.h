#pragma once
// Outside hosts and keys the app uses, read from the one settings object
// (platform::Settings: overrides, TOVIMAR_<KEY> environment variables, the
// sandbox's settings file), with the app's own defaults. Tests point every
// host at loopback by overriding these keys.

#include <string>

namespace tovimar::settings {

// Keys, so tests and the host can override them by name.
inline constexpr const char* kBuilderServiceHost = "builder.serviceHost";
inline constexpr const char* kBuilderDomain = "builder.domain";
inline constexpr const char* kPartnerResellerDomain = "builder.partnerResellerDomain";
inline constexpr const char* kBuilderScheme = "builder.scheme";
inline constexpr const char* kConnectivityCheckUrl = "network.connectivityCheckUrl";
inline constexpr const char* kConnectivityTimeout = "network.connectivityTimeout";
inline constexpr const char* kAppStoreLookupUrl = "appstore.lookupUrl";
inline constexpr const char* kAppStoreWebHost = "appstore.webHost";
inline constexpr const char* kSoapTimeout = "builder.soapTimeout";
inline constexpr const char* kAppStoreLookupTimeout = "appstore.lookupTimeout";
inline constexpr const char* kResellerServiceAddress = "builder.resellerServiceAddress";
inline constexpr const char* kWebsiteDetachedPage = "website.detachedPage";
inline constexpr const char* kCalendarSignInHost = "calendar.signInHost";
inline constexpr const char* kCalendarAddress = "calendar.address";
inline constexpr const char* kSportsCalendarId = "calendar.sportsCalendarId";
inline constexpr const char* kLastFmUrl = "lastfm.url";
inline constexpr const char* kLastFmApiKey = "lastfm.apiKey";
inline constexpr const char* kLastFmTimeout = "lastfm.timeout";
inline constexpr const char* kAppStoreSearchUrl = "appstore.searchUrl";
inline constexpr const char* kAppStoreSearchTimeout = "appstore.searchTimeout";
inline constexpr const char* kBuilderDevelopmentHost = "builder.developmentHost";
inline constexpr const char* kUploadInactivityTimeout = "builder.uploadInactivityTimeout";
inline constexpr const char* kUploadDeadline = "builder.uploadDeadline";
inline constexpr const char* kPaypalServiceHost = "paypal.serviceHost";
inline constexpr const char* kPaypalAppsHost = "paypal.appsHost";
inline constexpr const char* kPayuCheckoutUrl = "payu.checkoutUrl";
inline constexpr const char* kPayuMerchantKey = "payu.merchantKey";
inline constexpr const char* kPayuSalt = "payu.salt";
inline constexpr const char* kPayuTestCheckoutUrl = "payu.testCheckoutUrl";
inline constexpr const char* kPayuTestSuccessUrl = "payu.testSuccessUrl";
inline constexpr const char* kPayuTestFailureUrl = "payu.testFailureUrl";

// The builder's fixed service host (crash reports, media served by the builder).
std::string builderServiceHost();
// The builder's own domain and one partner reseller's domain (splash branding).
std::string builderDomain();
std::string partnerResellerDomain();
// "http" unless overridden (tests may run the builder's services on loopback).
std::string builderScheme();
// The public page fetched to tell whether the internet is reachable, and its time-out.
std::string connectivityCheckUrl();
double connectivityTimeout();
// The App Store look-up by bundle identifier, and the App Store's web host.
std::string appStoreLookupUrl();
std::string appStoreWebHost();
// The builder's development host: a directory listing of an app whose
// reseller is this host goes to the host itself.
std::string builderDevelopmentHost();
// Seconds without network activity after which a form upload to the builder
// times out: `standard` unless the settings give one for every upload.
double uploadInactivityTimeout(double standard);
// Seconds a whole form upload may take, from its start to its outcome.
double uploadDeadline();
// Time-out of the builder's synchronous SOAP requests, in seconds.
double soapTimeout();
// Time-out of the synchronous App Store look-up, in seconds.
double appStoreLookupTimeout();
// The address of a request to the builder's service host that the
// configuration names ("<servernamekulo>.<reseller>"): the builder's scheme,
// that host and `pathAndFragment`. When the settings give another address for
// that host ("http://127.0.0.1:8080"), the request goes there instead; the
// texts the request carries still name the configured host.
std::string resellerServiceUrl(const std::string& host, const std::string& pathAndFragment);

// The one outside page the website view loads without its delegate for the
// first 5 seconds (a "twitter.html" page).
std::string websiteDetachedPage();
// The sign-in host of the calendar service; a calendar website moving to
// "https://<host>/ServiceLogin?" is on its sign-in page.
std::string calendarSignInHost();
// The calendar service's web address (host and "/calendar"): a website address
// holding it is a calendar page. The public sports calendar whose addresses keep
// "%23" escaped until the "#" is restored.
std::string calendarAddress();
std::string sportsCalendarId();

// The Last.fm web service (scheme and host), the app's API key for it, and the
// time-out of its track look-up in seconds.
std::string lastFmUrl();
std::string lastFmApiKey();
double lastFmTimeout();
// The App Store's song search (address up to its path) and its time-out in seconds.
std::string appStoreSearchUrl();
double appStoreSearchTimeout();

// Payments. The builder's main service host and apps host, to which PayPal
// returns the user (the development host is builderDevelopmentHost()).
std::string paypalServiceHost();
std::string paypalAppsHost();
// The PayU gateway's checkout address (scheme and host; "/_payment" follows),
// the merchant key and the salt of its hashes (a secret: never logged).
std::string payuCheckoutUrl();
std::string payuMerchantKey();
std::string payuSalt();
// The gateway's test host and the two pages its test form names as the
// success and failure addresses.
std::string payuTestCheckoutUrl();
std::string payuTestSuccessUrl();
std::string payuTestFailureUrl();

// A value from the settings object with a default.
std::string value(const std::string& key, const std::string& defaultValue);
// The number setting `key` (a row of platform/core/NumberSettings.h), as
// Settings::number reads it: the value given, held to its range, else the
// row's standard.
double number(const std::string& key);

}  // namespace tovimar::settings
