#pragma once
// An error as the platform's services report it: a domain, a code, a text and,
// for loads, the address that failed.

#include <string>

namespace platform::ui {

struct Error {
    std::string domain;
    int code = 0;
    std::string description;
    std::string failingUrl;
};

}  // namespace platform::ui
