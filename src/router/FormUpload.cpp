/*
 * Sends the form uploads to the builder's server and the requests made whole, and works out the
 * hosts they go to. sendUpload turns a FormUpload into the picture addresses of its file parts
 * plus a maker that builds the request from their bytes. ExchangeUnderWay reads those pictures,
 * makes and sends the request, and hands the outcome on once. A deadline timer runs beside it on
 * the main run loop, and whichever comes first, the reply or the timer, ends the exchange. Between
 * start and end the keep-alive hold is its only strong owner.
 */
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

// Pairs are joined in order with '&', each name and value percent-escaped, duplicates kept; no
// fields give an empty body.
std::string urlEncodedForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += platform::percentEscapeComponent(name) + "=" + platform::percentEscapeComponent(value);
    }
    return body;
}

// An exchange under way: the pictures of its file parts read (none for a
// request made whole), then its request sent, within its deadline. The
// keep-alive registry holds it until its outcome has been handed on, or until
// the app ends, which abandons it; the workers' answers reach it through weak
// links only, so it is let go of on the main thread.
class ExchangeUnderWay : public std::enable_shared_from_this<ExchangeUnderWay> {
public:
    // Makes the request from the bytes of the pictures, in the order of `pictures`.
    using RequestMaker = std::function<platform::HttpRequest(const std::vector<std::string>&)>;

    // data_ gets one slot per picture, so each read can be stored by its index whatever order the
    // reads answer in.
    ExchangeUnderWay(std::vector<std::string> pictures, RequestMaker request, double deadline, const char* what,
                     std::function<void(const UploadOutcome&)> done)
        : pictures_(std::move(pictures)),
          request_(std::move(request)),
          deadline_(deadline),
          what_(what),
          done_(std::move(done)),
          data_(pictures_.size()) {}
    // An exchange let go of before its end (the app ended under it) abandons
    // what is under way: nothing would hear it, and a slow server's answer
    // would run on a worker for as long as it kept sending.
    ~ExchangeUnderWay() { abandon(); }

    void start() {
        // The hold is taken first because the caller's shared_ptr is a temporary that dies right
        // after start().
        hold_ = platform::KeepAlive::current().keep(shared_from_this(), what_);
        std::weak_ptr<ExchangeUnderWay> weak = weak_from_this();
        // The timer holds only a weak link, so a pending deadline never keeps an ended exchange
        // alive.
        deadlineTimer_ = platform::RunLoop::main().after(deadline_, [weak] {
            if (auto self = weak.lock()) self->timedOut();
        });
        waiting_ = pictures_.size();
        // With no pictures (sendWithinDeadline) the request goes out at once.
        if (waiting_ == 0) return send();
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            auto read = [weak, i](std::optional<std::string> bytes) {
                if (auto self = weak.lock()) self->pictureRead(i, std::move(bytes));
            };
            fetches_.push_back(platform::ui::readPictureBytesLater(pictures_[i], read));
        }
    }

private:
    void pictureRead(std::size_t i, std::optional<std::string> bytes) {
        // Reads answering after the deadline ended the exchange are dropped, so send never runs
        // after end.
        if (ended_) return;
        // An unreadable picture still counts down with empty bytes. With 3 pictures, waiting_ goes
        // 3, 2, 1, 0, and the third answer sends.
        data_[i] = std::move(bytes).value_or("");
        if (--waiting_ == 0) send();
    }

    void send() {
        std::weak_ptr<ExchangeUnderWay> weak = weak_from_this();
        exchange_ = platform::HttpClient::sendAsync(request_(data_), [weak](const platform::HttpResponse& r) {
            if (auto self = weak.lock()) self->end(uploadOutcome(r));
        });
        // The pictures' bytes are not used again once the request has been made from them.
        data_.clear();
    }

    // Cancels the fetches and the request still under way: their answers never come.
    void abandon() {
        // This is reached from the destructor as well as on time-out; cancelled handles never
        // answer.
        for (auto& fetch : fetches_) fetch.cancel();
        exchange_.cancel();
    }

    // What is still under way is abandoned, and the exchange has failed.
    void timedOut() {
        abandon();
        // The time-out is shaped as a failed response so it passes through uploadOutcome like any
        // transport failure.
        platform::HttpResponse response;
        response.error = platform::http_error::TimedOut;
        response.errorMessage = std::string(what_) + " did not end within its deadline";
        end(uploadOutcome(response));
    }

    void end(const UploadOutcome& outcome) {
        // The first call sets ended_, so a reply after the time-out, or a time-out after the
        // reply, does nothing.
        if (std::exchange(ended_, true)) return;
        deadlineTimer_.cancel();
        data_.clear();
        if (done_) done_(outcome);
        // Ending the hold may drop the last owner and destroy this object, so it comes after done_
        // has run.
        hold_.end();
    }

    std::vector<std::string> pictures_;
    RequestMaker request_;
    double deadline_;
    const char* what_;
    std::function<void(const UploadOutcome&)> done_;
    std::vector<std::string> data_;
    std::size_t waiting_ = 0;
    std::vector<platform::HttpClient::Handle> fetches_;
    platform::HttpClient::Handle exchange_;
    platform::ScopedTimer deadlineTimer_;
    platform::KeepAlive::Hold hold_;
    bool ended_ = false;
};

}  // namespace

ServiceKeys ServiceKeys::stored() {
    auto& defaults = platform::UserDefaults::standard();
    // A missing key reads as "", so two missing keys give the service host ".".
    return {defaults.stringForKey("servernamekulo").value_or(""), defaults.stringForKey("reseller").value_or("")};
}

// For example, keys {"a", "b.c"} give "a.b.c".
std::string serviceHost(const ServiceKeys& keys) { return keys.servernamekulo + "." + keys.reseller; }

std::string directoryHost(const ServiceKeys& keys) {
    std::string host = serviceHost(keys);
    // The host is swapped only on an exact match with the builder's domain.
    return host == settings::builderDomain() ? settings::builderServiceHost() : host;
}

std::string directoryListingHost(const ServiceKeys& keys) {
    std::string host = serviceHost(keys);
    // When the reseller is the development host, the reseller alone is the host before the domain
    // check.
    if (keys.reseller == settings::builderDevelopmentHost()) host = keys.reseller;
    return host == settings::builderDomain() ? settings::builderServiceHost() : host;
}

FormUpload::FormUpload(std::string host, const std::string& path, double inactivitySeconds)
    : host(std::move(host)),
      inactivityTimeout(settings::uploadInactivityTimeout(inactivitySeconds)),
      deadline(settings::uploadDeadline()) {
    // this->host is used because the parameter of that name was moved from in the member
    // initializer.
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
    // Without file parts the fields go as a URL-encoded form.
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
    // Whatever headers applyTo set are dropped, so the request carries only this Content-Type with
    // the form's boundary.
    request.headers.clear();
    request.header("Content-Type", "multipart/form-data; charset=utf-8; boundary=" + form.boundary());
    return request;
}

UploadOutcome uploadOutcome(const platform::HttpResponse& response) {
    UploadOutcome outcome;
    // Only transport errors count as failed. Any HTTP status, 4xx or 5xx included, comes back as a
    // reply for accepted() to judge.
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
    std::vector<std::string> pictures;
    for (const auto& file : upload.files) pictures.push_back(file.address);
    // The lambda copies the upload, so the caller's FormUpload need not outlive the exchange.
    auto request = [upload](const std::vector<std::string>& data) { return upload.request(data); };
    std::make_shared<ExchangeUnderWay>(std::move(pictures), std::move(request), upload.deadline, "form upload",
                                       std::move(done))
        ->start();
}

void sendWithinDeadline(platform::HttpRequest request, std::function<void(const UploadOutcome&)> done) {
    // The maker ignores the (empty) picture bytes and always returns the same request.
    auto made = [request = std::move(request)](const std::vector<std::string>&) { return request; };
    std::make_shared<ExchangeUnderWay>(std::vector<std::string>{}, std::move(made), settings::uploadDeadline(),
                                       "request to the builder", std::move(done))
        ->start();
}

void sendUpload(const FormUpload& upload, CommandContext& main,
                std::function<void(CommandContext&, const UploadOutcome&)> answer) {
    // Only a weak link is kept: an outcome arriving after the main screen is gone is dropped
    // without calling answer.
    std::weak_ptr<CommandContext> later = main.later();
    sendUpload(upload, [later, answer = std::move(answer)](const UploadOutcome& outcome) {
        if (auto screen = later.lock()) answer(*screen, outcome);
    });
}

std::vector<std::string> listItems(const std::string& field) { return splitFields(field, ","); }

// For example, "a,b," splits to a, b and an empty item, and dropping the last leaves a and b.
std::vector<std::string> listItemsWithoutLast(const std::string& field) {
    auto items = listItems(field);
    if (!items.empty()) items.pop_back();
    return items;
}

}  // namespace tovimar::router
