#include "app/LaunchParse.h"

namespace tovimar {

namespace {

struct LaunchRow {
    std::string_view element;
    const char* defaultsKey = nullptr;            // user defaults: key := value
    std::string* LaunchFields::*field = nullptr;  // the delegate's field := value
    void (*more)(LaunchFields&, const std::string&) = nullptr;
};

// The service host is `servernamekulo` "." `reseller`; the delegate keeps its first half with the dot.
void setResellerInitial(LaunchFields& fields, const std::string& value) { *fields.resellerInitial = value + "."; }

const ElementTable<LaunchRow>& launchTable() {
    static const ElementTable<LaunchRow> table({
        {"headerBarBackgroundColor", "barBackgroundColor"},
        {"appId", "appID", &LaunchFields::appID},
        {"appCategory", "appCategory"},
        {"reseller", "reseller", &LaunchFields::reseller},
        {"servernamekulo", "servernamekulo", nullptr, &setResellerInitial},
        {"layout", nullptr, &LaunchFields::appLayout},
        {"lang", "lang", &LaunchFields::lang},
        {"version"},  // read; nothing depends on it
    });
    return table;
}

}  // namespace

std::vector<std::string_view> LaunchParse::keptElements() const { return launchTable().elements(); }

void LaunchParse::apply(std::string_view element, const std::string& value) {
    const LaunchRow* row = launchTable().find(element);
    if (!row) return;
    if (row->field) *(fields_.*(row->field)) = value;
    if (row->defaultsKey) storeDefault(row->defaultsKey, value);
    if (row->more) row->more(fields_, value);
}

}  // namespace tovimar
