#pragma once
// The form uploads to the builder's server (directory listings, form-builder
// mails, appointments, sign-ups), as one kind of value: where the request
// goes, its text fields in the order they are sent (a name may come twice),
// and its file parts with the picture address each one's bytes come from. A
// command's builder makes the value from the page's fields alone; sending
// reads the pictures, encodes the body and hears the outcome later, on the
// main run loop: nothing of an upload holds the app (the page and the user go
// on meanwhile), its pictures on the web included.
//
// Body: multipart/form-data when there is a file part (every text field
// first, then every file part, each picture as "image/jpeg" whatever its
// bytes are), else a URL-encoded form. The request times out after a spell
// without network activity and is tried again at most twice after a time-out;
// and the whole upload, its pictures' fetches and every try, fails once it has
// not ended within its deadline (a server that keeps sending a byte now and
// then never times out by silence).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/Http.h"

namespace tovimar::router {

class CommandContext;

// The two user-defaults keys that name the builder's service host of an app.
struct ServiceKeys {
    std::string servernamekulo;
    std::string reseller;
    // The values stored by the configuration parse ("" for a missing key).
    static ServiceKeys stored();
};

// "<servernamekulo>.<reseller>".
std::string serviceHost(const ServiceKeys& keys);
// The service host, or the builder's service host when it is the builder's
// own domain (the directory uploads).
std::string directoryHost(const ServiceKeys& keys);
// The same, but the development host alone when it is the reseller (the
// directory listing).
std::string directoryListingHost(const ServiceKeys& keys);

struct FormUpload {
    struct FilePart {
        std::string name;      // the part's name ("uploadedfile0")
        std::string fileName;  // the file name the part carries
        std::string address;   // where its bytes are read from
    };

    std::string host;  // the host the request names
    std::string url;   // where it is sent
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<FilePart> files;
    double inactivityTimeout = 20;  // seconds without network activity
    int retries = 2;                // further tries after a time-out
    double deadline = 0;            // seconds the whole upload may take (the setting)

    // An upload of `path` on `host`, sent where the settings send that host.
    FormUpload(std::string host, const std::string& path, double inactivitySeconds = 20);

    void addField(std::string name, std::string value);
    void addFile(std::string name, std::string fileName, std::string address);
    bool multipart() const { return !files.empty(); }

    // The request with `fileData[i]` as the bytes of file part i (missing ones empty).
    platform::HttpRequest request(const std::vector<std::string>& fileData) const;
};

// How an upload ended: no answer at all (no connection, a host that does not
// resolve, time-outs after the retries), or the server's reply.
struct UploadOutcome {
    bool failed = false;
    int status = 0;
    std::string reply;
    std::string error;  // why it failed
    // An answer with a 2xx status.
    bool accepted() const { return !failed && status >= 200 && status < 300; }
};
UploadOutcome uploadOutcome(const platform::HttpResponse& response);

// Reads the pictures (files at once, web pictures fetched side by side on
// workers; an unreadable one gives empty bytes), then sends the upload on a
// worker. `done` runs once, on the main run loop, with the outcome: the
// server's reply, or a failure (no connection, time-outs after the retries,
// or the deadline passed, which abandons what is still under way).
void sendUpload(const FormUpload& upload, std::function<void(const UploadOutcome&)> done);
// Sends `request`, made whole (no pictures to read), as an upload goes: on a
// worker, `done` running once on the main run loop with the outcome, or with a
// failure once the uploads' whole deadline (`builder.uploadDeadline`) has
// passed, which abandons the exchange. The request's own time-outs still hold.
void sendWithinDeadline(platform::HttpRequest request, std::function<void(const UploadOutcome&)> done);
// The same as sendUpload, with the outcome handed to `answer` with the main
// screen's context, while the main screen is there.
void sendUpload(const FormUpload& upload, CommandContext& main,
                std::function<void(CommandContext&, const UploadOutcome&)> answer);

// A list field split at ",", empty items kept.
std::vector<std::string> listItems(const std::string& field);
// The same without its last item (the page ends each item with a comma).
std::vector<std::string> listItemsWithoutLast(const std::string& field);

}  // namespace tovimar::router
