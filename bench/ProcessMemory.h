#pragma once
// This process's resident memory as the kernel counts it: now and at its peak,
// and a fresh start of the peak.

#include <fstream>
#include <string>

namespace bench {

// A line of /proc/self/status in MB ("VmHWM:" the peak, "VmRSS:" now).
inline double statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    const std::string prefix(key);
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    return -1;
}

// Starts a new peak at the memory resident now.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bench
