/*
 * Paints a checkerboard over its whole area while the editor's background setting is transparent,
 * and nothing otherwise, repainting whenever the model reports changed settings.
 */
#include "editor/window/TransparentBackdrop.h"

#include <QPainter>

#include "editor/model/EditorModel.h"
#include "kit/CheckerPattern.h"
#include "kit/ViewMetrics.h"

namespace pelmora {

TransparentBackdrop::TransparentBackdrop(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&model_, &EditorModel::settingsChanged, this, qOverload<>(&QWidget::update));
}

bool TransparentBackdrop::showsChecker() const {
    return model_.settings().background.kind() == Background::Kind::transparent;
}

void TransparentBackdrop::paintEvent(QPaintEvent*) {
    // Returning before a painter is made leaves the widget unpainted for every other background.
    if (!showsChecker()) return;
    QPainter p(this);
    CheckerPattern::paint(p, size(), CheckerPattern::Square::points(metrics::checker::stageSquare),
                          CheckerPattern::stageLight(), CheckerPattern::stageDark());
}

}  // namespace pelmora
