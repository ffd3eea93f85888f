/*
 * Loads pictures over http and https, for image views and for direct callers. fetchData checks the
 * URL and sends the request, and fetchImage turns the body into an Image. setImageWithURL ties one
 * load at a time to a view through the Loads service, whose entries let a newer load or cancel()
 * silence an older answer.
 */
#include "platform/ui/ImageLoader.h"

#include <cstdlib>
#include <map>

#include "platform/core/Environment.h"
#include "platform/core/Settings.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/ui/ImageView.h"

namespace platform::ui {

namespace {

// Holds one entry for each view with a load under way; the id tells the current answer apart from
// an answer to a load that has since been replaced.
struct Loads {
    struct Entry {
        HttpClient::Handle handle;
        std::uint64_t id = 0;
    };
    std::map<const ImageView*, Entry> byView;
    std::uint64_t next = 1;
    static Loads& current() { return Environment::current().service<Loads>(); }
    // When the environment drops this service, every load still under way is cancelled.
    ~Loads() {
        for (auto& [view, entry] : byView) entry.handle.cancel();
    }
};

Error loadError(int code, const std::string& description, const std::string& url) {
    return Error{http_error::Domain, code, description, url};
}

// The error of an answer that brought no picture bytes, or none.
std::optional<Error> answerError(const HttpResponse& response, const std::string& url) {
    if (response.error != http_error::None) return loadError(response.error, response.errorMessage, url);
    // A reply of 304 or 404, for example, becomes BadServerResponse with "the server answered
    // 304".
    if (response.status < 200 || response.status >= 300)
        return loadError(http_error::BadServerResponse, "the server answered " + std::to_string(response.status), url);
    return std::nullopt;
}

void report(const ImageLoader::Completion& completion, const std::optional<Image>& image,
            const std::optional<Error>& error) {
    if (completion) completion(image, error);
}

}  // namespace

HttpRequest ImageLoader::imageRequest(const std::string& url) {
    HttpRequest request;
    request.url = url;
    // Settings are read for every request, so a changed timeout or byte limit applies from the
    // next load on.
    request.timeout = Settings::number(kTimeoutKey);
    request.maxBodyBytes = static_cast<std::size_t>(Settings::number(kMaxBytesKey));
    return request;
}

HttpClient::Handle ImageLoader::fetchImage(const std::string& url, Completion completion) {
    return fetchData(url,
                     [url, completion](const std::optional<std::string>& bytes, const std::optional<Error>& error) {
                         if (!bytes) {
                             report(completion, std::nullopt, error);
                             return;
                         }
                         // A 2xx reply with an empty body reaches here as empty bytes, which
                         // fromData refuses, so it is reported as not an image.
                         auto image = Image::fromData(*bytes);
                         if (!image) {
                             report(completion, std::nullopt,
                                    loadError(http_error::BadServerResponse, "the answer is not an image", url));
                             return;
                         }
                         image->name = url;
                         report(completion, image, std::nullopt);
                     });
}

void ImageLoader::setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                                  std::optional<Image> placeholder, Completion completion) {
    if (!view) return;
    cancel(*view);
    view->imageUrl = url;
    // Without a placeholder the view keeps whatever image it showed until the new one arrives.
    if (placeholder) view->setImage(placeholder);
    auto& loads = Loads::current();
    std::uint64_t id = loads.next++;
    std::weak_ptr<ImageView> weakView = view;
    // The raw pointer serves only as a map key and is never dereferenced; the view itself is
    // reached through the weak pointer.
    const ImageView* key = view.get();
    auto handle = fetchImage(
        url, [weakView, key, id, completion](const std::optional<Image>& image, const std::optional<Error>& error) {
            auto& loads = Loads::current();
            auto it = loads.byView.find(key);
            if (it == loads.byView.end() || it->second.id != id) return;  // replaced or cancelled
            // The entry is erased before the view is touched, so pendingCount drops even when the
            // view is already gone.
            loads.byView.erase(it);
            auto view = weakView.lock();
            if (!view) return;  // the view went while the picture was on its way
            if (image) view->setImage(image);
            report(completion, image, error);
        });
    // The entry is recorded after the fetch starts: an answer delivered before this line would
    // find no entry and be dropped, which the posted error in fetchData avoids for rejected URLs.
    loads.byView[key] = Loads::Entry{handle, id};
}

void ImageLoader::cancel(const ImageView& view) {
    // A screen that goes as the app ends may ask: no load is under way then.
    if (!Environment::hasCurrent() || !Environment::current().hasService<Loads>()) return;
    auto& loads = Loads::current();
    auto it = loads.byView.find(&view);
    if (it == loads.byView.end()) return;
    it->second.handle.cancel();
    loads.byView.erase(it);
}

HttpClient::Handle ImageLoader::fetchData(const std::string& url, DataCompletion done) {
    if (auto parsed = Url::parse(url); !parsed || !parsed->isWebUrl()) {
        auto error = loadError(http_error::UnsupportedURL, "only http and https images are loaded", url);
        HttpClient::Handle none;
        // The error is posted rather than given at once, so callers receive it after the call
        // returns, as they would a network answer.
        RunLoop::main().post([done, error] {
            if (done) done(std::nullopt, error);
        });
        return none;
    }
    return HttpClient::sendAsync(imageRequest(url), [url, done](const HttpResponse& response) {
        if (!done) return;
        if (auto error = answerError(response, url))
            done(std::nullopt, error);
        else
            done(response.body, std::nullopt);
    });
}

// Counts only loads started by setImageWithURL; direct calls to fetchImage or fetchData are not
// tracked.
std::size_t ImageLoader::pendingCount() { return Loads::current().byView.size(); }

}  // namespace platform::ui
