#pragma once
// A loopback radio station that answers with the first bytes of its stream
// and then sends nothing more while keeping the connection open, as a station
// that has not really started does. The connection ends with the object.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace tovimar::test {

class StalledRadio {
public:
    explicit StalledRadio(std::string firstBytes) : bytes_(std::move(firstBytes)) {
        server_.Get("/live", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("audio/mpeg", [this](std::size_t offset, httplib::DataSink& sink) {
                if (offset == 0) return sink.write(bytes_.data(), bytes_.size());
                std::unique_lock<std::mutex> lock(mutex_);
                stalled_.wait(lock, [this] { return stopping_; });
                return false;
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    }
    ~StalledRadio() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stalled_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    StalledRadio(const StalledRadio&) = delete;
    StalledRadio& operator=(const StalledRadio&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::string bytes_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable stalled_;
    bool stopping_ = false;
};

}  // namespace tovimar::test
