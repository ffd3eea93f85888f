/*
 * Sends one SOAP crash report when an exception reaches the top of the process.
 * installUncaughtExceptionHandler routes both the platform's uncaught-exception hook and
 * std::terminate to myExceptionHandler. That handler describes the exception, gathers device and
 * bundle fields, builds the envelope with crashReportBody and sends it synchronously. A
 * thread-local flag stops a nested report on the same thread. A process-wide atomic flag lets the
 * terminate path report only once before it aborts.
 */
#include "app/CrashReport.h"

#include <atomic>
#include <cstdlib>

#include "common/AppSettings.h"
#include "common/SoapFrame.h"
#include "common/XmlText.h"
#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"

namespace tovimar {

std::string crashReportEndpoint() {
    return settings::builderScheme() + "://" + settings::builderServiceHost() + "/services/utility-soap#crashReport";
}

std::string crashReportBody(const std::string& endpoint, const CrashReportFields& f) {
    std::string body = soapEnvelopeHead();
    body += "<crashReport xmlns=\"" + escapeXmlText(endpoint) + "\">";
    // The OS version and model each get a leading space inside their sections. apiLevel, appId and
    // appVersion are always sent as empty sections.
    body += "<osVersion>" + cdataSection(" " + f.osVersion) + "</osVersion>";
    body += "<apiLevel>" + cdataSection("") + "</apiLevel>";
    body += "<model>" + cdataSection(" " + f.model) + "</model>";
    body += "<device>" + escapeXmlText(f.deviceName) + "</device>";
    body += "<manufacturer>Apple</manufacturer>";
    body += "<deviceType>" + cdataSection("IPhone") + "</deviceType>";
    body += "<appName>" + cdataSection(f.appName) + "</appName>";
    body += "<appId>" + cdataSection("") + "</appId>";
    body += "<appVersion>" + cdataSection("") + "</appVersion>";
    body += "<crashReport>" + cdataSection(f.crashReport) + "</crashReport>";
    // The 29 spaces and the trailing newline come before the envelope tail, and they are part of
    // the exact byte layout.
    body += std::string(29, ' ') + "</crashReport>\n";
    body += soapEnvelopeTail();
    return body;
}

platform::HttpRequest crashReportRequest(const CrashReportFields& fields) {
    std::string endpoint = crashReportEndpoint();
    // The same endpoint text serves as both the request address and the SOAP action.
    return soapRequest(endpoint, endpoint, crashReportBody(endpoint, fields));
}

CrashReportFields crashReportFields(const std::string& description) {
    auto& env = platform::Environment::current();
    CrashReportFields f;
    f.osVersion = env.device().systemVersion();
    f.model = env.device().model();
    f.deviceName = env.device().name();
    f.appName = env.bundle().infoString("CFBundleDisplayName").value_or("");
    f.crashReport = description;
    return f;
}

std::string exceptionDescription(std::exception_ptr exception) {
    if (!exception) return "unknown exception";
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void myExceptionHandler(std::exception_ptr exception) {
    // A second exception while reporting must not start a second report.
    static thread_local bool reporting = false;
    // A call made during a report on the same thread returns at once. So does a call made before
    // any environment exists, because crashReportFields needs the environment for the device and
    // bundle values.
    if (reporting || !platform::Environment::hasCurrent()) return;
    reporting = true;
    try {
        std::string description = exceptionDescription(exception);
        platform::debugLog("Stack trace:%s", description.c_str());
        auto request = crashReportRequest(crashReportFields(description));
        platform::debugLog("SAOP%s", request.body.c_str());
        auto response = platform::HttpClient::send(request);
        // The reply body is logged only for a nonzero status.
        if (response.status != 0) platform::debugLog("%s", response.body.c_str());
    } catch (...) {
        // The process is ending; a failed report is lost.
    }
    // Clearing the flag lets a later exception on this thread send its own report.
    reporting = false;
}

namespace {

[[noreturn]] void terminateWithReport() {
    static std::atomic<bool> reported{false};
    // Only the first call to exchange sees false, so only one terminate path ever reports. A
    // terminate with no active exception sends nothing, and abort follows in every case.
    if (!reported.exchange(true))
        if (auto e = std::current_exception()) myExceptionHandler(e);
    std::abort();
}

}  // namespace

void installUncaughtExceptionHandler() {
    platform::setUncaughtExceptionHandler(myExceptionHandler);
    std::set_terminate(terminateWithReport);
}

}  // namespace tovimar
