#pragma once
// Geometry, colours and fonts of the headless view model.

#include <optional>
#include <string>

namespace platform::ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    bool isZero() const { return origin.x == 0 && origin.y == 0 && size.width == 0 && size.height == 0; }
    bool operator==(const Rect&) const = default;
    std::string toString() const;  // "(x, y, w, h)" with whole numbers where exact
};

// An affine transform of a view (a b c d tx ty, as the platform writes it):
// the identity, or a translation, scale or both.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    bool isIdentity() const { return *this == AffineTransform{}; }
    bool operator==(const AffineTransform&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// An RGBA colour, each component from 0 to 1. "No colour" is an empty optional.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    // How many components the colour was made with: 4 for RGBA colours, 2 for a
    // grey level (white and alpha), as the platform's colour objects report.
    int componentCount = 4;

    static Color rgba(double r, double g, double b, double a = 1.0) { return {r, g, b, a, 4}; }
    static Color rgb255(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a, 4}; }
    static Color white(double level = 1.0, double a = 1.0) { return {level, level, level, a, 2}; }
    static Color black() { return white(0.0); }
    static Color clear() { return white(0.0, 0.0); }
    static Color hsb(double hue, double saturation, double brightness, double a = 1.0);
    bool operator==(const Color&) const = default;
    // Equal as colours (component count ignored), within a small tolerance.
    bool sameColor(const Color& o, double tolerance = 0.002) const;
    std::string toString() const;  // "#rrggbb" or "#rrggbbaa" when not opaque
};

using OptColor = std::optional<Color>;

struct Font {
    std::string name = "System";
    double size = 17;
    static Font system(double size) { return {"System", size}; }
    static Font boldSystem(double size) { return {"System-Bold", size}; }
    static Font named(const std::string& name, double size) { return {name, size}; }
    bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

}  // namespace platform::ui
