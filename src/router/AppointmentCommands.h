#pragma once
// Handlers of the appointment and sign-up commands, which send the page's
// appointment and registration forms to the builder's server: `apointment`,
// `uploadmultiplefilesappointment`, `uploadsignup`.
//
// Each request is first a value made from the command's fields alone (the
// builders below), then sent.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Http.h"
#include "router/CommandTable.h"
#include "router/FormUpload.h"

namespace tovimar::router::appointments {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

using Fields = std::vector<std::string>;

// `apointment` names the host of its SOAP service itself; only a bare host
// name (letters, digits, "-" and ".", with an optional ":port") is taken.
bool isBareHost(std::string_view host);
// The SOAP body of `sendAppointment`: fields 1 to 8 and the stored push token
// (the text "(null)" when none is stored), each escaped as XML text.
std::string appointmentEnvelope(const Fields& fields, const std::string& pushToken);
// The SOAP request to the host of field 10; none when that is no bare host.
std::optional<platform::HttpRequest> appointmentRequest(const Fields& fields, const std::string& pushToken);

// `uploadmultiplefilesappointment`: an appointment form with its pictures.
FormUpload appointmentFilesUpload(const Fields& fields, const ServiceKeys& keys);
// `uploadsignup`: a user's registration with its pictures.
FormUpload signupUpload(const Fields& fields, const ServiceKeys& keys);

}  // namespace tovimar::router::appointments
