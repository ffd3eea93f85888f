#pragma once
// The map view, headless: a region (centre and span), the map's standard
// projection to map points and rectangles, annotations with their pin views
// and callouts, the user's location, and a delegate told of region changes,
// pin views and callout taps. It draws no tiles; a screen dump shows its region
// and pins. The host and tests tap a pin (its callout opens) and a callout's
// right accessory (its actions run, then the delegate hears of the tap).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/Location.h"
#include "platform/ui/Controls.h"
#include "platform/ui/View.h"

namespace platform::ui {

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
};

// A point of the flat world map (the projection the platform's maps use: the
// world is kWorldSize points square, x growing east, y growing south).
struct MapPoint {
    double x = 0;
    double y = 0;
};
struct MapSize {
    double width = 0;
    double height = 0;
};
struct MapRect {
    MapPoint origin;
    MapSize size;
    // The null rectangle has an infinite origin; a union with it gives the other one.
    static MapRect null();
    bool isNull() const;
    MapRect unionWith(const MapRect& other) const;
};
inline constexpr double kWorldSize = 268435456.0;  // 2^28
MapPoint mapPointForCoordinate(const Coordinate& c);
Coordinate coordinateForMapPoint(const MapPoint& p);

enum class MapType { Standard, Satellite, Hybrid };
enum class PinColor { Red, Green, Purple };

// What the map holds as an annotation: a position and the callout's texts.
class MapAnnotation {
public:
    virtual ~MapAnnotation() = default;
    virtual Coordinate coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

// The view of one annotation: a pin with an optional callout.
class PinAnnotationView : public View {
public:
    PinAnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier);
    std::string kind() const override { return "PinAnnotationView"; }
    std::string describe() const override;
    const std::shared_ptr<MapAnnotation>& annotation() const { return annotation_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    bool animatesDrop = false;
    bool canShowCallout = false;
    PinColor pinColor = PinColor::Red;
    std::shared_ptr<View> leftCalloutAccessoryView;
    std::shared_ptr<View> rightCalloutAccessoryView;
    bool calloutShown = false;

private:
    std::shared_ptr<MapAnnotation> annotation_;
    std::string reuseIdentifier_;
};

class MapView;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The view of an annotation; none gives the map's default red pin.
    virtual std::shared_ptr<PinAnnotationView> viewForAnnotation(MapView& map,
                                                                 const std::shared_ptr<MapAnnotation>& annotation) {
        return nullptr;
    }
    virtual void regionWillChangeAnimated(MapView& map, bool animated) {}
    virtual void regionDidChangeAnimated(MapView& map, bool animated) {}
    virtual void calloutAccessoryControlTapped(MapView& map, PinAnnotationView& view, Control& control) {}
};

class MapView : public View {
public:
    MapView();
    explicit MapView(const Rect& frame);
    std::string kind() const override { return "MapView"; }
    std::string describe() const override;

    void setDelegate(std::weak_ptr<MapViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
    MapType mapType = MapType::Standard;
    bool showsUserLocation = false;

    // Annotations; each gets its view (the delegate's, else a default pin) when added.
    void addAnnotation(std::shared_ptr<MapAnnotation> annotation);
    void removeAnnotations();
    const std::vector<std::shared_ptr<MapAnnotation>>& annotations() const { return annotations_; }
    std::shared_ptr<PinAnnotationView> viewForAnnotation(const MapAnnotation* annotation) const;

    // The region shown. Setting it tells the delegate that the region will
    // change and, after the change, that it did (an animated change ends on
    // the next run-loop turn). A region with a span that is not finite or not
    // positive, or a centre off the globe, is refused and leaves the map as it was.
    const CoordinateRegion& region() const { return region_; }
    void setRegion(const CoordinateRegion& region, bool animated);
    // The rectangle of map points shown; setting one sets the region that
    // shows it (a rectangle without extent shows its point at the closest
    // zoom; the null rectangle changes nothing).
    MapRect visibleMapRect() const;
    void setVisibleMapRect(const MapRect& rect, bool animated);
    // Where a coordinate lies in `view`'s coordinates (this view when null).
    Point convertCoordinate(const Coordinate& c, const View* view) const;
    // How many region changes have ended (for tests).
    int regionChanges() const { return regionChanges_; }

    // The user taps pin `index`: its callout opens when it can show one. False
    // for an index out of range.
    bool tapPin(std::size_t index);
    // The user taps the right accessory of pin `index`'s callout: the
    // accessory's own actions run (when it is a control), then the delegate
    // hears of the tap. False when the pin has no such control.
    bool tapCallout(std::size_t index);

    static constexpr double kClosestSpan = 0.002;  // degrees shown at the closest zoom

private:
    void finishRegionChange(bool animated);
    std::weak_ptr<MapViewDelegate> delegate_;
    std::vector<std::shared_ptr<MapAnnotation>> annotations_;
    std::vector<std::shared_ptr<PinAnnotationView>> views_;
    CoordinateRegion region_{{0, 0}, {180, 360}};
    int regionChanges_ = 0;
    std::uint64_t changeGeneration_ = 0;
};

}  // namespace platform::ui
