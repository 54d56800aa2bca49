#pragma once

#include <optional>
#include <utility>

namespace pelmora::platform {

// Whether a stored property value and a new one are the same for observers: images and
// other shared objects by identity (they offer isSameObject), every other value by ==.
template <class T>
bool sameValue(const T& a, const T& b) {
    if constexpr (requires { a.isSameObject(b); }) {
        return a.isSameObject(b);
    } else {
        return a == b;
    }
}

template <class T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || sameValue(*a, *b);
}

// The one write of an observed property: stores `value` in `field` in any case and emits
// `changed` on `owner` only when the value differs from the one stored before, so a view
// that reads the property redraws only for a real change. Answers whether it differed.
//
//     Q_PROPERTY(double padding READ padding NOTIFY paddingChanged)
//     void setPadding(double v) { assignProperty(this, padding_, v, &Model::paddingChanged); }
template <class Owner, class Field, class Value>
bool assignProperty(Owner* owner, Field& field, Value&& value, void (Owner::*changed)()) {
    const bool differs = !sameValue(field, static_cast<const Field&>(value));
    field = std::forward<Value>(value);
    if (differs) (owner->*changed)();
    return differs;
}

}  // namespace pelmora::platform
