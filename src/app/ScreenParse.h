#pragma once
// The main screen's parse of the Documents copy of the configuration file. Most
// elements are rows of one table (the user-defaults key, the screen's property
// or the fence list each one writes); the few that do more are named steps
// (plan, app name, layout, the placeholder description, the geofence switch,
// the "anyTime" schedule, the title-bar images and the three ad elements). At
// the end of the document the fences go to the geofence role as records and
// its region step runs.

#include <string>
#include <string_view>

#include "app/ConfigurationReader.h"
#include "app/MainViewController.h"
#include "notifications/Fences.h"

namespace tovimar {

class GeofenceRegions;

class ScreenParse : public ConfigurationReader {
public:
    // The element text is collected in the screen's `currentStringValue`.
    ScreenParse(MainViewController& screen, GeofenceRegions& regions);

    void parserDidEndDocument(platform::XmlParser& parser) override;
    // The fence lists read so far.
    const FenceColumns& fences() const { return fences_; }

protected:
    void apply(std::string_view element, const std::string& value) override;
    // An over-long fence value still takes its place (as ""), so the fence
    // lists keep in step.
    void skipOverlong(std::string_view element) override;

private:
    struct Row;
    static const ElementTable<Row>& table();

    // Steps of the elements that do more than write a value.
    void plan(std::string_view element, const std::string& value);
    void appName(std::string_view element, const std::string& value);
    void layout(std::string_view element, const std::string& value);
    void rateAndShareDesc(std::string_view element, const std::string& value);
    void fence(std::string_view element, const std::string& value);
    void scheduleType(std::string_view element, const std::string& value);
    void titleBarImage(std::string_view element, const std::string& value);
    void bannerUnit(std::string_view element, const std::string& value);
    void interstitialUnit(std::string_view element, const std::string& value);
    void inHouseBanner(std::string_view element, const std::string& value);
    // Stores an ad unit the builder set and creates its ad; an unset one only logs.
    void adUnit(const char* key, const std::string& value, void (MainViewController::*create)());

    MainViewController& screen_;
    // What the parse sets on the screen.
    MainViewController::Configuration& config_;
    GeofenceRegions& regions_;
    FenceColumns fences_;
};

}  // namespace tovimar
