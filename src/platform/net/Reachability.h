#pragma once
// The reachability check: whether the internet can be reached, and how. There
// is no radio here, so the host and the tests set the answer.

namespace platform {

enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

class Reachability {
public:
    // The check for an internet connection.
    static Reachability& reachabilityForInternetConnection();
    NetworkStatus currentReachabilityStatus() const { return status_; }
    void setStatus(NetworkStatus s) { status_ = s; }

private:
    NetworkStatus status_ = NetworkStatus::ReachableViaWiFi;
};

}  // namespace platform
