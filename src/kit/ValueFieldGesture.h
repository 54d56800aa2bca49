#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QPointF>
#include <QString>

#include "kit/ValueText.h"

namespace pelmora {

// What a value field tells its owner: one struct per signal.
struct ValueEdited {
    double value = 0;
    bool operator==(const ValueEdited&) const = default;
};
struct ActiveChanged {
    bool active = false;
    bool operator==(const ActiveChanged&) const = default;
};
struct EditingChanged {
    bool editing = false;
    bool operator==(const EditingChanged&) const = default;
};
using ValueFieldReport = std::variant<ValueEdited, ActiveChanged, EditingChanged>;
// Reports in the order the field sends them.
using ValueFieldReports = std::vector<ValueFieldReport>;

// The value field's pointer and key handling as plain values, with no widget: the field
// translates its events into these calls and sends what they return, in order.
//
// A press on the read-out becomes a scrub once the pointer has travelled the start distance
// (3 pixels, any direction); the scrub sweeps the whole range per 220 pixels of horizontal
// travel since the press, a quarter as fast while the fine modifier is held, and switching
// the modifier mid-scrub rescales the travel at once. A press let go before that is a click,
// which opens typing. A commit takes the draft when it reads as a percentage and ends typing
// either way; a cancel just ends it. Points are the field's own pixels.
//
// Every ActiveChanged{true} is followed by exactly one ActiveChanged{false}; at both ends of
// typing EditingChanged comes first. A call that does not apply in the current state reports
// nothing.
class ValueFieldGesture {
public:
    ValueFieldGesture(double value, ValueRange range);

    double value() const { return value_; }
    // The owner's side of the binding: reports nothing, and a scrub under way keeps its start.
    void setValue(double value) { value_ = value; }
    const ValueRange& range() const { return range_; }

    bool isPressed() const { return pressPoint_.has_value(); }
    bool isScrubbing() const { return scrubStart_.has_value(); }
    bool isTyping() const { return isTyping_; }

    // A press on the read-out; ignored while typing.
    void press(QPointF point);
    // The pointer, button held, at `point`; `fine` while Alt or Shift is held.
    ValueFieldReports move(QPointF point, bool fine);
    // The button let go: ends a scrub, or opens typing after a click.
    ValueFieldReports release();
    // The fine modifier pressed or let go; only a scrub under way listens.
    ValueFieldReports setFine(bool fine);
    ValueFieldReports beginTyping();
    // Ends typing, taking `draft` first when it reads as a number.
    ValueFieldReports commit(const QString& draft);
    // Ends typing and leaves the value.
    ValueFieldReports cancel();

private:
    ValueFieldReports endTyping(std::optional<double> typed);

    double value_;
    ValueRange range_;
    std::optional<QPointF> pressPoint_;
    std::optional<double> scrubStart_;
    double lastTranslation_ = 0;
    bool isTyping_ = false;
};

}  // namespace pelmora
