#pragma once
// An app environment on the real clock, in a temporary folder with a bare
// bundle, beside a loopback HTTP server whose answers the benchmark sets up.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"

namespace bench {

struct ServedWorld {
    std::filesystem::path base;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::unique_ptr<platform::Environment> env;

    // `routes` sets up the server's answers before it starts listening.
    ServedWorld(const std::string& name, const std::function<void(httplib::Server&)>& routes) {
        base = std::filesystem::temp_directory_path() /
               ("tovimar-bench-" + name + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(base / "App.bundle" / "www");
        std::ofstream(base / "App.bundle" / "Info.json")
            << R"({"CFBundleName":"Bench","CFBundleIdentifier":"com.tovimar.bench"})";
        routes(server);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
        platform::EnvironmentOptions o;
        o.home = base / "home";
        o.bundle = base / "App.bundle";
        o.clock = platform::RunLoop::ClockKind::Real;
        env = std::make_unique<platform::Environment>(o);
    }
    ~ServedWorld() {
        env.reset();
        server.stop();
        thread.join();
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    ServedWorld(const ServedWorld&) = delete;
    ServedWorld& operator=(const ServedWorld&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

}  // namespace bench
