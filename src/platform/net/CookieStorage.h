/*
 * One store per environment, reached through shared(). The policy is a plain value that starts as
 * OnlyFromMainDocumentDomain and changes only through the setter.
 */
#pragma once
// The shared cookie store's accept policy.

namespace platform {

enum class CookieAcceptPolicy { Always, Never, OnlyFromMainDocumentDomain };

class CookieStorage {
public:
    static CookieStorage& shared();
    CookieAcceptPolicy cookieAcceptPolicy() const { return policy_; }
    void setCookieAcceptPolicy(CookieAcceptPolicy p) { policy_ = p; }

private:
    CookieAcceptPolicy policy_ = CookieAcceptPolicy::OnlyFromMainDocumentDomain;
};

}  // namespace platform
