#pragma once
// The crash report: when an exception escapes to the top of the process, one
// SOAP request tells the builder's server about it before the process ends.
// Nothing is kept on the device and nothing is retried.

#include <exception>
#include <string>

#include "platform/net/Http.h"

namespace tovimar {

struct CrashReportFields {
    std::string osVersion;
    std::string model;
    std::string deviceName;   // the device's user-given name
    std::string appName;      // the bundle's display name
    std::string crashReport;  // the exception's description
};

// The service address on the builder's fixed service host; also the SOAP action.
std::string crashReportEndpoint();
// The SOAP envelope, byte for byte. Values go into character data sections
// (split where they hold "]]>"); the device name, which stands outside one, is
// escaped as XML text.
std::string crashReportBody(const std::string& endpoint, const CrashReportFields& fields);
// The POST request with its headers and a time-out from the settings object.
platform::HttpRequest crashReportRequest(const CrashReportFields& fields);
// The fields of this device and app for an exception's description.
CrashReportFields crashReportFields(const std::string& description);

// The text of an exception: what() of a standard exception, else a fixed text.
std::string exceptionDescription(std::exception_ptr exception);

// The uncaught-exception handler: logs the exception and sends the report
// synchronously, waiting for the reply or the time-out. It never throws.
void myExceptionHandler(std::exception_ptr exception);

// Installs the handler for exceptions that reach the run loop and for those
// that end the process through std::terminate.
void installUncaughtExceptionHandler();

}  // namespace tovimar
