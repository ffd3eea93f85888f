// The appointment and sign-up commands. `apointment` is a SOAP call to the
// host the page names, which goes on while the user does, within the uploads'
// whole deadline, and is answered by an alert once the server has answered,
// or once the request has failed (no answer within the deadline, no
// connection, an error status), so a request that failed is told apart from
// one still on its way;
// the appointment form with
// pictures uploads in the background under a progress overlay and answers the
// page when it ends; the sign-up uploads and waits, then hands the page the
// server's reply.

#include "router/AppointmentCommands.h"

#include <cctype>

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "common/SoapFrame.h"
#include "common/XmlText.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/Log.h"
#include "platform/net/HostName.h"
#include "platform/services/Analytics.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressOverlay.h"
#include "router/CommandContext.h"
#include "router/Payload.h"

namespace tovimar::router::appointments {

namespace {

using platform::localized;

// The appointment's elements, by field number.
constexpr std::pair<const char*, std::size_t> kAppointmentElements[] = {
    {"appId", 1},     {"appointmentDate", 2}, {"appointmentTime", 3}, {"userName", 4},
    {"userEmail", 5}, {"userPhone", 6},       {"userRemark", 7},      {"status", 8},
};
constexpr std::size_t kHostField = 10;

// The appointment form's text fields, by field number (fields 1 to 16 decoded).
constexpr const char* kAppointmentFormFields[] = {
    "appId",        "formPageId",      "subject",   "ownerEmail", "appointmentDate", "appointmentTime",
    "userName",     "userEmail",       "userPhone", "userRemark", "status",          "userDeviceType",
    "userDeviceId", "userDeviceToken", "formData",  "formLabel",  "formFields",
};
constexpr std::size_t kAppointmentPictures = 18;
constexpr std::size_t kSignupPictures = 6;

// The push token kept in the app's token store, or "(null)" when none is kept.
std::string storedPushToken(CommandContext& main) {
    return SaveDataInTable(main.tokenStore()).storedDeviceToken().value_or("(null)");
}

// One file part per picture of the list, each numbered by its place.
void addNumberedUploadFiles(FormUpload& upload, const std::vector<std::string>& pictures) {
    for (std::size_t i = 0; i < pictures.size(); ++i)
        upload.addFile("uploadedfile" + std::to_string(i), "uploadfile" + std::to_string(i), pictures[i]);
}

void showAppointmentAlert(const std::string& message) {
    platform::ui::AlertView::make(localized("Appointment Request"), localized(message), {}, localized("ok"))->show();
}

// ---- handlers ----

void apointment(CommandContext& main, const CommandRequest& command) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit("Appointment Screen"));
    auto request = appointmentRequest(command.parsed.fields, storedPushToken(main));
    if (!request) {
        platform::debugLog("apointment: the service host is not a host name; nothing sent");
        return;
    }
    sendWithinDeadline(std::move(*request), [](const UploadOutcome& outcome) {
        // A request that failed is told as a refusal is: the user waits for
        // the answer, and would otherwise take it for one still on its way.
        if (!outcome.accepted()) return showAppointmentAlert("Appointment request fail ");
        // A reply with neither word shows nothing.
        const std::string& reply = outcome.reply;
        if (reply.find(localized("success")) != std::string::npos)
            showAppointmentAlert("Appointment request sent successfully");
        else if (reply.find(localized("fail")) != std::string::npos)
            showAppointmentAlert("Appointment request fail ");
    });
}

void uploadmultiplefilesappointment(CommandContext& main, const CommandRequest& command) {
    FormUpload upload = appointmentFilesUpload(command.parsed.fields, ServiceKeys::stored());
    std::weak_ptr<platform::ui::ProgressOverlay> overlay = main.showProgressOverlay(localized("Sending"));
    std::weak_ptr<CommandContext> screen = main.later();
    sendUpload(upload, [screen, overlay](const UploadOutcome& outcome) {
        if (auto shown = overlay.lock()) shown->hide(true);
        auto main = screen.lock();
        if (!main) return;
        if (!outcome.failed && outcome.reply == "success")
            main->evaluatePageCall(pageCall("appointementDataSendSuccess('%@')", outcome.reply));
        else
            main->evaluatePageCall(pageCall("appointementDataSendFail('false')"));
    });
}

void uploadsignup(CommandContext& main, const CommandRequest& command) {
    sendUpload(signupUpload(command.parsed.fields, ServiceKeys::stored()), main,
               [](CommandContext& screen, const UploadOutcome& outcome) {
                   if (outcome.failed)
                       screen.evaluatePageCall(pageCall("successFileuploaded('false')"));
                   else
                       screen.evaluatePageCall(pageCall("successFileuploaded('%@')", outcome.reply));
               });
}

}  // namespace

// ---- the requests ----

bool isBareHost(std::string_view host) { return platform::isBareHostName(host); }

std::string appointmentEnvelope(const Fields& fields, const std::string& pushToken) {
    const std::string ns = "http://" + fields.at(kHostField) + "/services/soap#sendAppointment/";
    std::string operation = "<sendAppointment xmlns=\"" + escapeXmlText(ns) + "\">";
    for (const auto& [name, i] : kAppointmentElements) operation += soapElement(name, fields.at(i));
    operation += soapElement("userDeviceType", "iOS");
    operation += soapElement("userDeviceId", "");
    operation += soapElement("userDeviceToken", pushToken);
    operation += "</sendAppointment>";
    return soapEnvelope(operation);
}

std::optional<platform::HttpRequest> appointmentRequest(const Fields& fields, const std::string& pushToken) {
    const std::string& host = fields.at(kHostField);
    if (!isBareHost(host)) return std::nullopt;
    platform::HttpRequest request =
        soapRequest(settings::resellerServiceUrl(host, "/services/soap#sendAppointment/"),
                    "http://" + host + "/services/soap#appXml/", appointmentEnvelope(fields, pushToken));
    // No time-out of its own: the exchange ends when the server has answered,
    // or once the uploads' whole deadline has passed (sendWithinDeadline ends
    // it then on the app's clock; the request's own limit is the same span).
    request.timeout = settings::uploadDeadline();
    return request;
}

FormUpload appointmentFilesUpload(const Fields& fields, const ServiceKeys& keys) {
    FormUpload upload(serviceHost(keys), "/formbuilder/send-appointment-custom", 30);
    upload.addField(kAppointmentFormFields[0], fields.at(0));
    for (std::size_t i = 1; i < std::size(kAppointmentFormFields); ++i)
        upload.addField(kAppointmentFormFields[i], decodedUtf8OrEmpty(fields.at(i)));
    addNumberedUploadFiles(upload, listItemsWithoutLast(fields.at(kAppointmentPictures)));
    return upload;
}

FormUpload signupUpload(const Fields& fields, const ServiceKeys& keys) {
    FormUpload upload(serviceHost(keys), "/appuser/user-registration-save");
    upload.addField("appId", fields.at(0));
    constexpr std::pair<const char*, std::size_t> kDecoded[] = {
        {"name", 1},     {"email", 2},     {"password", 3},   {"phone", 4},
        {"formData", 7}, {"formLabel", 8}, {"formFields", 9}, {"authoStatus", 10},
    };
    for (const auto& [name, i] : kDecoded) upload.addField(name, decodedUtf8OrEmpty(fields.at(i)));
    addNumberedUploadFiles(upload, listItemsWithoutLast(fields.at(kSignupPictures)));
    return upload;
}

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"apointment", &apointment},
        {"uploadmultiplefilesappointment", &uploadmultiplefilesappointment},
        {"uploadsignup", &uploadsignup},
    };
    return list;
}

}  // namespace tovimar::router::appointments
