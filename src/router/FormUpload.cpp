#include "router/FormUpload.h"

#include "common/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/ui/PictureReader.h"
#include "router/Payload.h"

namespace tovimar::router {

namespace {

constexpr const char* kPictureType = "image/jpeg";

std::string urlEncodedForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += platform::percentEscapeComponent(name) + "=" + platform::percentEscapeComponent(value);
    }
    return body;
}

}  // namespace

ServiceKeys ServiceKeys::stored() {
    auto& defaults = platform::UserDefaults::standard();
    return {defaults.stringForKey("servernamekulo").value_or(""), defaults.stringForKey("reseller").value_or("")};
}

std::string serviceHost(const ServiceKeys& keys) { return keys.servernamekulo + "." + keys.reseller; }

std::string directoryHost(const ServiceKeys& keys) {
    std::string host = serviceHost(keys);
    return host == settings::builderDomain() ? settings::builderServiceHost() : host;
}

std::string directoryListingHost(const ServiceKeys& keys) {
    std::string host = serviceHost(keys);
    if (keys.reseller == settings::builderDevelopmentHost()) host = keys.reseller;
    return host == settings::builderDomain() ? settings::builderServiceHost() : host;
}

FormUpload::FormUpload(std::string host, const std::string& path, double inactivitySeconds)
    : host(std::move(host)), inactivityTimeout(settings::uploadInactivityTimeout(inactivitySeconds)) {
    url = settings::resellerServiceUrl(this->host, path);
}

void FormUpload::addField(std::string name, std::string value) {
    fields.emplace_back(std::move(name), std::move(value));
}

void FormUpload::addFile(std::string name, std::string fileName, std::string address) {
    files.push_back({std::move(name), std::move(fileName), std::move(address)});
}

platform::HttpRequest FormUpload::request(const std::vector<std::string>& fileData) const {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeout = 0;  // as long as bytes keep moving
    request.inactivityTimeout = inactivityTimeout;
    request.retries = retries;
    if (!multipart()) {
        request.body = urlEncodedForm(fields);
        request.header("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        return request;
    }
    platform::MultipartForm form;
    for (const auto& [name, value] : fields) form.addField(name, value);
    for (std::size_t i = 0; i < files.size(); ++i)
        form.addFile(files[i].name, files[i].fileName, kPictureType, i < fileData.size() ? fileData[i] : "");
    form.applyTo(request);
    request.headers.clear();
    request.header("Content-Type", "multipart/form-data; charset=utf-8; boundary=" + form.boundary());
    return request;
}

std::vector<std::string> FormUpload::readFiles() const {
    std::vector<std::string> data;
    data.reserve(files.size());
    for (const auto& file : files) data.push_back(platform::ui::readPictureBytes(file.address).value_or(""));
    return data;
}

UploadOutcome uploadOutcome(const platform::HttpResponse& response) {
    UploadOutcome outcome;
    if (response.error != platform::http_error::None) {
        outcome.failed = true;
        outcome.error = response.errorMessage;
        platform::debugLog("upload failed: %s", response.errorMessage.c_str());
        return outcome;
    }
    outcome.status = response.status;
    outcome.reply = response.body;
    return outcome;
}

UploadOutcome sendUpload(const FormUpload& upload) {
    return uploadOutcome(platform::HttpClient::send(upload.request(upload.readFiles())));
}

platform::HttpClient::Handle sendUploadInBackground(const FormUpload& upload,
                                                    std::function<void(const UploadOutcome&)> done) {
    return platform::HttpClient::sendAsync(upload.request(upload.readFiles()),
                                           [done = std::move(done)](const platform::HttpResponse& response) {
                                               if (done) done(uploadOutcome(response));
                                           });
}

std::vector<std::string> listItems(const std::string& field) { return splitFields(field, ","); }

std::vector<std::string> listItemsWithoutLast(const std::string& field) {
    auto items = listItems(field);
    if (!items.empty()) items.pop_back();
    return items;
}

}  // namespace tovimar::router
