#include "common/VAppInfo.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/Environment.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"

namespace tovimar {

namespace fs = std::filesystem;

VAppInfo::VAppInfo() {
    auto& sandbox = platform::Sandbox::current();
    homePath_ = sandbox.home().string();
    docmentsPath_ = sandbox.documents().string();
    cachesPath_ = (sandbox.caches() / kPlayerFolder).string();
    preferencesPath_ = (sandbox.preferences() / kPlayerFolder).string();
    bundlePath_ = platform::Bundle::main().root().string();
    // The getters never fail: a folder that cannot be made is reported by the
    // first operation that uses it.
    for (const auto* folder : {&homePath_, &docmentsPath_, &cachesPath_, &preferencesPath_})
        platform::files::makeFolders(*folder, 0777);
}

VAppInfo& VAppInfo::sharedInstance() {
    // Locked so that a first call from any thread makes exactly one instance.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    return platform::Environment::current().service<VAppInfo>();
}

}  // namespace tovimar
