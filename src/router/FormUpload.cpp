#include "router/FormUpload.h"

#include "common/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/services/KeepAlive.h"
#include "platform/ui/PictureReader.h"
#include "router/CommandContext.h"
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

// An upload under way: its pictures read, then its request sent, within its
// deadline. The keep-alive registry holds it until its outcome has been
// handed on; the workers' answers reach it through weak links only, so it is
// let go of on the main thread.
class UploadUnderWay : public std::enable_shared_from_this<UploadUnderWay> {
public:
    UploadUnderWay(FormUpload upload, std::function<void(const UploadOutcome&)> done)
        : upload_(std::move(upload)), done_(std::move(done)), data_(upload_.files.size()) {}

    void start() {
        hold_ = platform::KeepAlive::current().keep(shared_from_this(), "form upload");
        std::weak_ptr<UploadUnderWay> weak = weak_from_this();
        deadline_ = platform::RunLoop::main().after(upload_.deadline, [weak] {
            if (auto self = weak.lock()) self->timedOut();
        });
        waiting_ = upload_.files.size();
        if (waiting_ == 0) return send();
        for (std::size_t i = 0; i < upload_.files.size(); ++i) {
            auto read = [weak, i](std::optional<std::string> bytes) {
                if (auto self = weak.lock()) self->pictureRead(i, std::move(bytes));
            };
            fetches_.push_back(platform::ui::readPictureBytesLater(upload_.files[i].address, read));
        }
    }

private:
    void pictureRead(std::size_t i, std::optional<std::string> bytes) {
        if (ended_) return;
        data_[i] = std::move(bytes).value_or("");
        if (--waiting_ == 0) send();
    }

    void send() {
        std::weak_ptr<UploadUnderWay> weak = weak_from_this();
        request_ = platform::HttpClient::sendAsync(upload_.request(data_), [weak](const platform::HttpResponse& r) {
            if (auto self = weak.lock()) self->end(uploadOutcome(r));
        });
        data_.clear();
    }

    // What is still under way is abandoned, and the upload has failed.
    void timedOut() {
        for (auto& fetch : fetches_) fetch.cancel();
        request_.cancel();
        platform::HttpResponse response;
        response.error = platform::http_error::TimedOut;
        response.errorMessage = "the upload did not end within its deadline";
        end(uploadOutcome(response));
    }

    void end(const UploadOutcome& outcome) {
        if (std::exchange(ended_, true)) return;
        deadline_.cancel();
        data_.clear();
        if (done_) done_(outcome);
        hold_.end();
    }

    FormUpload upload_;
    std::function<void(const UploadOutcome&)> done_;
    std::vector<std::string> data_;
    std::size_t waiting_ = 0;
    std::vector<platform::HttpClient::Handle> fetches_;
    platform::HttpClient::Handle request_;
    platform::ScopedTimer deadline_;
    platform::KeepAlive::Hold hold_;
    bool ended_ = false;
};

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
    : host(std::move(host)),
      inactivityTimeout(settings::uploadInactivityTimeout(inactivitySeconds)),
      deadline(settings::uploadDeadline()) {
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

void sendUpload(const FormUpload& upload, std::function<void(const UploadOutcome&)> done) {
    std::make_shared<UploadUnderWay>(upload, std::move(done))->start();
}

void sendUpload(const FormUpload& upload, CommandContext& main,
                std::function<void(CommandContext&, const UploadOutcome&)> answer) {
    std::weak_ptr<CommandContext> later = main.later();
    sendUpload(upload, [later, answer = std::move(answer)](const UploadOutcome& outcome) {
        if (auto screen = later.lock()) answer(*screen, outcome);
    });
}

std::vector<std::string> listItems(const std::string& field) { return splitFields(field, ","); }

std::vector<std::string> listItemsWithoutLast(const std::string& field) {
    auto items = listItems(field);
    if (!items.empty()) items.pop_back();
    return items;
}

}  // namespace tovimar::router
