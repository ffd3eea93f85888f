/*
 * Implements the headless map: Mercator conversions between coordinates and world map points, the
 * map-point rectangle with its null value, the pin view, and the map view. The map view keeps
 * annotations_ and views_ as parallel vectors, so entry i of one belongs to entry i of the other.
 * It places each pin by mapping its coordinate linearly across the region onto the bounds.
 * setVisibleMapRect turns a map rectangle into a region and passes it to setRegion, the only
 * method here that assigns the region. The tap methods flip callout flags and run a callout
 * accessory's actions.
 */
#include "platform/ui/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "platform/core/RunLoop.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

namespace {

std::string sixDecimals(double v) { return platform::formatNumber(v, 6); }

// Accepts only a finite centre on the globe and finite spans above zero; NaN fails isfinite and is
// refused. Spans have no upper bound here because setRegion caps them afterwards.
bool validRegion(const CoordinateRegion& r) {
    return std::isfinite(r.center.latitude) && std::isfinite(r.center.longitude) && r.center.latitude >= -90 &&
           r.center.latitude <= 90 && r.center.longitude >= -180 && r.center.longitude <= 180 &&
           std::isfinite(r.span.latitudeDelta) && std::isfinite(r.span.longitudeDelta) && r.span.latitudeDelta > 0 &&
           r.span.longitudeDelta > 0;
}

}  // namespace

MapRect MapRect::null() {
    const double inf = std::numeric_limits<double>::infinity();
    return MapRect{{inf, inf}, {0, 0}};
}

bool MapRect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

// Gives the bounding box of both rectangles, with the null rectangle as identity. Example: origin
// (0,0) size 10x10 with origin (5,5) size 10x10 gives maxX = max(10,15) = 15, so origin (0,0) size
// 15x15.
MapRect MapRect::unionWith(const MapRect& other) const {
    if (isNull()) return other;
    if (other.isNull()) return *this;
    const double minX = std::min(origin.x, other.origin.x), minY = std::min(origin.y, other.origin.y);
    const double maxX = std::max(origin.x + size.width, other.origin.x + other.size.width);
    const double maxY = std::max(origin.y + size.height, other.origin.y + other.size.height);
    return MapRect{{minX, minY}, {maxX - minX, maxY - minY}};
}

// Longitude maps linearly to x, and latitude goes through ln(tan φ + sec φ) to y, which grows
// south. The clamp keeps the poles, where that logarithm diverges, out of the formula. Example:
// (0,0) gives x = 180/360 × 2^28 = 134217728 and y = (1 − ln 1/π)/2 × 2^28 = 134217728, the
// world's centre.
MapPoint mapPointForCoordinate(const Coordinate& c) {
    const double lat = std::clamp(c.latitude, -85.0511287798, 85.0511287798) * std::numbers::pi / 180;
    const double x = (c.longitude + 180) / 360 * kWorldSize;
    const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2 * kWorldSize;
    return {x, y};
}

// Inverts mapPointForCoordinate, with latitude coming back through atan(sinh n). A point with y =
// kWorldSize/2 gives n = 0 and latitude 0. Points outside the world square are not clamped.
Coordinate coordinateForMapPoint(const MapPoint& p) {
    const double lon = p.x / kWorldSize * 360 - 180;
    const double n = std::numbers::pi * (1 - 2 * p.y / kWorldSize);
    const double lat = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    return {lat, lon};
}

PinAnnotationView::PinAnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier)
    : View(Rect(0, 0, 16, 32)), annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {}

std::string PinAnnotationView::describe() const {
    // Indexed by the PinColor value, so this order must follow the enum's Red, Green, Purple.
    static const char* colors[] = {"red", "green", "purple"};
    std::string state = std::string(colors[static_cast<int>(pinColor)]) + " pin";
    if (annotation_) {
        const Coordinate c = annotation_->coordinate();
        state += " " + sixDecimals(c.latitude) + "," + sixDecimals(c.longitude);
        if (std::string t = annotation_->title(); !t.empty()) state += " title=" + quoteText(t);
    }
    if (calloutShown) state += " callout open";
    return describeWith(state);
}

MapView::MapView() = default;
MapView::MapView(const Rect& frame) : View(frame) {}

std::string MapView::describe() const {
    std::string state = "region " + sixDecimals(region_.center.latitude) + "," + sixDecimals(region_.center.longitude) +
                        " span " + sixDecimals(region_.span.latitudeDelta) + "x" +
                        sixDecimals(region_.span.longitudeDelta) + " pins=" + std::to_string(annotations_.size());
    if (showsUserLocation) state += " user location";
    return describeWith(state);
}

// A null annotation is ignored. Both vectors are appended together to stay index-aligned, which
// viewForAnnotation, setRegion and the tap methods rely on.
void MapView::addAnnotation(std::shared_ptr<MapAnnotation> annotation) {
    if (!annotation) return;
    std::shared_ptr<PinAnnotationView> view;
    if (auto d = delegate()) view = d->viewForAnnotation(*this, annotation);
    if (!view) view = std::make_shared<PinAnnotationView>(annotation, "");
    annotations_.push_back(annotation);
    views_.push_back(view);
    const Point p = convertCoordinate(annotation->coordinate(), nullptr);
    // Offsets the frame by half the pin's width and its full height so the bottom centre sits on
    // the point. Example: point (160,240) gives origin (152,208).
    view->setFrame(Rect(p.x - 8, p.y - 32, 16, 32));
    addSubview(view);
}

void MapView::removeAnnotations() {
    for (auto& v : views_) v->removeFromSuperview();
    views_.clear();
    annotations_.clear();
}

// Searches linearly by pointer identity; an annotation not on this map gives null.
std::shared_ptr<PinAnnotationView> MapView::viewForAnnotation(const MapAnnotation* annotation) const {
    for (std::size_t i = 0; i < annotations_.size(); ++i)
        if (annotations_[i].get() == annotation) return views_[i];
    return nullptr;
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    if (!validRegion(region)) return;
    // The delegate hears "will change" before region_ is assigned, so it still sees the old
    // region.
    if (auto d = delegate()) d->regionWillChangeAnimated(*this, animated);
    region_ = region;
    // Caps spans after validation: a longitude span of 500 becomes 360.
    region_.span.latitudeDelta = std::min(region_.span.latitudeDelta, 180.0);
    region_.span.longitudeDelta = std::min(region_.span.longitudeDelta, 360.0);
    for (std::size_t i = 0; i < views_.size(); ++i) {
        const Point p = convertCoordinate(annotations_[i]->coordinate(), nullptr);
        views_[i]->setFrame(Rect(p.x - 8, p.y - 32, 16, 32));
    }
    // Each call bumps the generation, and a posted finish runs only if no later setRegion came
    // first. So a quick run of changes ends once, with the last one. An animated change followed
    // at once by a non-animated one counts one ended change.
    const std::uint64_t generation = ++changeGeneration_;
    if (!animated) {
        finishRegionChange(false);
        return;
    }
    // The task holds only a weak reference, so a map destroyed before the next run-loop turn is
    // left alone. The cast relies on this object being a MapView.
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak, generation] {
        auto self = std::static_pointer_cast<MapView>(weak.lock());
        if (self && self->changeGeneration_ == generation) self->finishRegionChange(true);
    });
}

void MapView::finishRegionChange(bool animated) {
    ++regionChanges_;
    if (auto d = delegate()) d->regionDidChangeAnimated(*this, animated);
}

// Projects the region's corners to map points. Example: the default region, centre (0,0) and span
// 180×360, has corner longitudes ±180, so x runs from 0 to 2^28.
MapRect MapView::visibleMapRect() const {
    const MapPoint topLeft = mapPointForCoordinate({region_.center.latitude + region_.span.latitudeDelta / 2,
                                                    region_.center.longitude - region_.span.longitudeDelta / 2});
    const MapPoint bottomRight = mapPointForCoordinate({region_.center.latitude - region_.span.latitudeDelta / 2,
                                                        region_.center.longitude + region_.span.longitudeDelta / 2});
    return MapRect{topLeft, {bottomRight.x - topLeft.x, bottomRight.y - topLeft.y}};
}

void MapView::setVisibleMapRect(const MapRect& rect, bool animated) {
    if (rect.isNull() || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height)) return;
    const Coordinate topLeft = coordinateForMapPoint(rect.origin);
    const Coordinate bottomRight =
        coordinateForMapPoint({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
    // Takes the centre from the rectangle's midpoint in map points, since Mercator y is not linear
    // in latitude.
    const Coordinate center =
        coordinateForMapPoint({rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2});
    // Floors spans at kClosestSpan, so a rectangle with no width or height still gives positive
    // spans that validRegion accepts.
    CoordinateRegion region{center,
                            {std::max(topLeft.latitude - bottomRight.latitude, kClosestSpan),
                             std::max(bottomRight.longitude - topLeft.longitude, kClosestSpan)}};
    setRegion(region, animated);
}

// Interpolates in plain degrees, not Mercator, with y running down from the region's top latitude.
// Example: the default region and 320×480 bounds put (0,0) at x = 180/360×320 = 160 and y =
// 90/180×480 = 240.
Point MapView::convertCoordinate(const Coordinate& c, const View* view) const {
    const Rect b = bounds();
    const double left = region_.center.longitude - region_.span.longitudeDelta / 2;
    const double top = region_.center.latitude + region_.span.latitudeDelta / 2;
    const Point here{(c.longitude - left) / region_.span.longitudeDelta * b.width(),
                     (top - c.latitude) / region_.span.latitudeDelta * b.height()};
    return view ? convertPoint(here, view) : here;
}

bool MapView::tapPin(std::size_t index) {
    if (index >= views_.size()) return false;
    // Closes every callout first so at most one is open. The tapped pin opens only when
    // canShowCallout is set, yet any valid index returns true.
    for (auto& v : views_) v->calloutShown = false;
    views_[index]->calloutShown = views_[index]->canShowCallout;
    return true;
}

bool MapView::tapCallout(std::size_t index) {
    if (index >= views_.size()) return false;
    auto view = views_[index];
    auto control = std::dynamic_pointer_cast<Control>(view->rightCalloutAccessoryView);
    if (!view->calloutShown || !control) return false;
    // The map, pin view and control are held as shared pointers while the actions and delegate
    // run, so those may remove annotations without destroying objects still in use.
    auto self = std::static_pointer_cast<MapView>(shared_from_this());
    control->sendActions(ControlEvent::TouchUpInside);
    if (auto d = delegate()) d->calloutAccessoryControlTapped(*self, *view, *control);
    return true;
}

}  // namespace platform::ui
