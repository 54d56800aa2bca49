/*
 * Runs the gesture over three pieces of state: the press point, the scrub's start value and the
 * typing flag. Each call checks its state first and returns the reports it causes.
 */
#include "kit/ValueFieldGesture.h"

#include <cmath>

#include "kit/ViewMetrics.h"

namespace pelmora {

ValueFieldGesture::ValueFieldGesture(double value, ValueRange range) : value_(value), range_(range) {}

void ValueFieldGesture::press(QPointF point) {
    if (isTyping_) return;
    pressPoint_ = point;
}

ValueFieldReports ValueFieldGesture::move(QPointF point, bool fine) {
    if (!pressPoint_) return {};
    const QPointF travel = point - *pressPoint_;
    // Before the scrub starts, travel is straight-line distance from the press: 2 pixels right and
    // 2 down is about 2.83, still short of 3.
    if (!scrubStart_ && std::hypot(travel.x(), travel.y()) < metrics::value::scrubStartDistance) return {};
    ValueFieldReports reports;
    if (!scrubStart_) {
        scrubStart_ = value_;
        reports.push_back(ActiveChanged{true});
    }
    // Only horizontal travel moves the value; it is kept so setFine can redo the value without a
    // move.
    lastTranslation_ = travel.x();
    value_ = scrubValue(*scrubStart_, lastTranslation_, range_, fine);
    reports.push_back(ValueEdited{value_});
    return reports;
}

ValueFieldReports ValueFieldGesture::release() {
    if (!pressPoint_) return {};
    pressPoint_.reset();
    // No scrub started, so the release ends a click and opens typing.
    if (!scrubStart_) return beginTyping();
    scrubStart_.reset();
    return {ActiveChanged{false}};
}

ValueFieldReports ValueFieldGesture::setFine(bool fine) {
    if (!scrubStart_) return {};
    value_ = scrubValue(*scrubStart_, lastTranslation_, range_, fine);
    return {ValueEdited{value_}};
}

ValueFieldReports ValueFieldGesture::beginTyping() {
    if (isTyping_ || scrubStart_) return {};
    isTyping_ = true;
    return {EditingChanged{true}, ActiveChanged{true}};
}

ValueFieldReports ValueFieldGesture::commit(const QString& draft) {
    if (!isTyping_) return {};
    return endTyping(parsePercent(draft, range_));
}

ValueFieldReports ValueFieldGesture::cancel() {
    if (!isTyping_) return {};
    return endTyping(std::nullopt);
}

ValueFieldReports ValueFieldGesture::endTyping(std::optional<double> typed) {
    isTyping_ = false;
    ValueFieldReports reports;
    if (typed) {
        value_ = *typed;
        reports.push_back(ValueEdited{value_});
    }
    reports.push_back(EditingChanged{false});
    reports.push_back(ActiveChanged{false});
    return reports;
}

}  // namespace pelmora
