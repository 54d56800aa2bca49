#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/geometry/Point.h"

namespace pelmora {

// The area of the shot kept sharp while the rest is blurred and dimmed. Points and sizes are
// normalised shot coordinates: x from 0 at the left edge to 1 at the right, y from 0 at the
// top to 1 at the bottom. The area may reach beyond the shot; nothing trims it.
struct FocusSettings {
    enum class Shape { rectangle, circle };

    // The named strengths the focus panel offers.
    enum class Level { soft, medium, strong };

    // A set of the area's edges as bits; empty stands for the whole area (a move), two bits
    // for a corner.
    struct Edges {
        int rawValue = 0;

        static const Edges left;     // 1
        static const Edges right;    // 2
        static const Edges top;      // 4
        static const Edges bottom;   // 8

        constexpr Edges() = default;
        constexpr explicit Edges(int raw) : rawValue(raw) {}
        // The union of the listed members: {Edges::left, Edges::top} is the top-left corner.
        constexpr Edges(std::initializer_list<Edges> members) {
            for (Edges m : members) rawValue |= m.rawValue;
        }

        constexpr bool contains(Edges other) const { return (rawValue & other.rawValue) == other.rawValue; }
        constexpr bool isSubset(Edges other) const { return other.contains(*this); }
        constexpr bool isSuperset(Edges other) const { return contains(other); }
        constexpr bool isEmpty() const { return rawValue == 0; }

        constexpr Edges operator|(Edges o) const { return Edges(rawValue | o.rawValue); }
        constexpr Edges operator&(Edges o) const { return Edges(rawValue & o.rawValue); }
        constexpr Edges operator^(Edges o) const { return Edges(rawValue ^ o.rawValue); }
        // Set difference: the members of this set that are not in the other.
        constexpr Edges operator-(Edges o) const { return Edges(rawValue & ~o.rawValue); }

        constexpr bool operator==(const Edges&) const = default;
    };

    double strength = 0;   // 0 to 1; 0 is no focus effect
    double x = 0;          // centre
    double y = 0;
    double width = 0;      // at least 0.08 after clamping
    double height = 0;
    Shape shape = Shape::rectangle;

    bool operator==(const FocusSettings&) const = default;

    // No focus effect, on the untouched area: centred, 0.5 x 0.4, a rectangle.
    static constexpr FocusSettings off() { return {0, 0.5, 0.5, 0.5, 0.4, Shape::rectangle}; }

    double left() const { return x - width / 2; }
    double right() const { return x + width / 2; }
    double top() const { return y - height / 2; }
    double bottom() const { return y + height / 2; }

    // The limits every render applies: strength, x and y 0..1 (not finite: 0), width and
    // height 0.08..1 (not finite: 0.08); the shape is kept.
    FocusSettings clamped() const;

    // The area between two points (clamped to the shot), keeping this area's strength and
    // shape; a click without a drag gives the smallest area centred on the point.
    FocusSettings spanning(platform::Point a, platform::Point b) const;

    // The area with the given edges moved to the point (clamped to the shot); a dragged edge
    // stops 0.08 short of the opposite edge and never crosses it.
    FocusSettings reshaped(Edges dragged, platform::Point point) const;

    // What a press at the point grabs: the edge or corner within the tolerance (capped at a
    // third of the area's size; left wins over right, top over bottom), the empty set inside
    // the area (a move), or nothing outside it (a new area).
    std::optional<Edges> edges(platform::Point point, double toleranceX, double toleranceY) const;

    // The area resized about its centre by the factor, limited so the longer side does not
    // pass 1 and the shorter not below 0.08. A factor that is not finite or not above 0, or
    // an area without size, changes nothing.
    FocusSettings scaled(double factor) const;

    // The named level whose strength this area has (within 0.001), if any.
    std::optional<Level> level() const;

    // The strength a level stands for: soft 0.35, medium 0.6, strong 0.9.
    static double levelStrength(Level level);
};

constexpr FocusSettings::Edges FocusSettings::Edges::left{1};
constexpr FocusSettings::Edges FocusSettings::Edges::right{2};
constexpr FocusSettings::Edges FocusSettings::Edges::top{4};
constexpr FocusSettings::Edges FocusSettings::Edges::bottom{8};

inline constexpr std::array<FocusSettings::Shape, 2> allFocusShapes{
    FocusSettings::Shape::rectangle, FocusSettings::Shape::circle};
inline constexpr std::array<FocusSettings::Level, 3> allFocusLevels{
    FocusSettings::Level::soft, FocusSettings::Level::medium, FocusSettings::Level::strong};

std::string_view rawValue(FocusSettings::Shape shape);
// Exactly "rectangle" or "circle"; nothing for any other string.
std::optional<FocusSettings::Shape> focusShapeFromRaw(std::string_view raw);

std::string_view rawValue(FocusSettings::Level level);
// Exactly "soft", "medium" or "strong"; nothing for any other string.
std::optional<FocusSettings::Level> focusLevelFromRaw(std::string_view raw);

}  // namespace pelmora
