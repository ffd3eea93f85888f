// A gallery image shown: the gallery fetches a 1024 x 768 JPEG from a loopback
// server, decodes it and sets it on its centre page; beside it a bare HTTP GET
// of the same JPEG plus stbi_load_from_memory. The last benchmark runs both in
// turn on each iteration and reports their ratio as the counter "ratio".

#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stb/stb_image.h>

#include "PairedTiming.h"
#include "ServedWorld.h"
#include "photos/GalleryViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace {

using namespace tovimar;

// A picture with some detail, so the JPEG is of a realistic size.
std::string makeJpeg() {
    const int w = 1024, h = 768;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x ^ y);
            p[1] = static_cast<unsigned char>(x * 3 + y);
            p[2] = static_cast<unsigned char>(y * 5);
            p[3] = 255;
        }
    auto image = platform::ui::Image::fromPixels(w, h, rgba);
    auto jpeg = image ? image->jpegData(0.8) : std::nullopt;
    if (!jpeg) std::abort();
    return *jpeg;
}

// The picture, and the loopback server that serves it beside an app environment, made once.
struct World {
    std::string jpeg = makeJpeg();
    bench::ServedWorld served{"gallery", [this](httplib::Server& server) {
                                  server.Get("/photo.jpg", [this](const httplib::Request&, httplib::Response& res) {
                                      res.set_content(jpeg, "image/jpeg");
                                  });
                              }};
    std::string url() const { return served.url("/photo.jpg"); }
};

World& world() {
    static World w;
    return w;
}

// One gallery opened on the picture, loaded until the picture shows.
bool showThroughGallery(World& w) {
    GalleryViewController::Launch launch;
    launch.galleryImages = {w.url()};
    auto gallery = std::make_shared<GalleryViewController>(std::move(launch));
    gallery->view();
    const auto& centre = gallery->centreImageView();
    bool shown = w.served.env->runLoop().runUntil([&] { return centre->image().has_value(); }, 10);
    return shown && centre->image()->size.width == 1024;
}

bool showBare(World& w) {
    httplib::Client client("127.0.0.1", w.served.port);
    auto res = client.Get("/photo.jpg");
    if (!res || res->status != 200) return false;
    int x = 0, y = 0, comp = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(res->body.data()),
                                            static_cast<int>(res->body.size()), &x, &y, &comp, 4);
    bool ok = pixels && x == 1024;
    stbi_image_free(pixels);
    return ok;
}

void BM_GalleryImageShown(benchmark::State& state) {
    auto& w = world();
    if (!showThroughGallery(w)) state.SkipWithError("the gallery showed no picture");
    for (auto _ : state) benchmark::DoNotOptimize(showThroughGallery(w));
}
BENCHMARK(BM_GalleryImageShown)->Unit(benchmark::kMillisecond);

void BM_BareGetAndDecode(benchmark::State& state) {
    auto& w = world();
    if (!showBare(w)) state.SkipWithError("the bare fetch failed");
    for (auto _ : state) benchmark::DoNotOptimize(showBare(w));
}
BENCHMARK(BM_BareGetAndDecode)->Unit(benchmark::kMillisecond);

void BM_GalleryOverBare(benchmark::State& state) {
    auto& w = world();
    bench::timeInTurn(
        state, bench::kMilliseconds, "gallery", "bare", [&] { benchmark::DoNotOptimize(showThroughGallery(w)); },
        [&] { benchmark::DoNotOptimize(showBare(w)); });
}
BENCHMARK(BM_GalleryOverBare)->Unit(benchmark::kMillisecond);

}  // namespace
