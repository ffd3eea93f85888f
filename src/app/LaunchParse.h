#pragma once
// The application delegate's launch parse of the configuration file: eight
// elements, once per launch, before any screen exists. Each element is a row of
// one table: the user-defaults key it writes and the delegate's field it fills.

#include <string>
#include <string_view>

#include "app/ConfigurationReader.h"

namespace tovimar {

// The application delegate's fields that the launch parse fills.
struct LaunchFields {
    std::string* appID = nullptr;
    std::string* reseller = nullptr;
    std::string* resellerInitial = nullptr;  // `servernamekulo` followed by "."
    std::string* appLayout = nullptr;
    std::string* lang = nullptr;
};

class LaunchParse : public ConfigurationReader {
public:
    explicit LaunchParse(LaunchFields fields) : fields_(fields) {}

protected:
    // The table's elements only: the rest of the file is the main screen's.
    std::vector<std::string_view> keptElements() const override;
    void apply(std::string_view element, const std::string& value) override;

private:
    LaunchFields fields_;
};

}  // namespace tovimar
