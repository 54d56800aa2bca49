#pragma once

#include <functional>

#include <QPointer>
#include <QVariantAnimation>
#include <QString>

#include "platform/ui/Motion.h"

class QPainter;
class QWidget;

namespace pelmora::platform {

// How a line of text replaces what it shows while on screen: at once, by a cross-fade, or by
// a roll where the old text rises out as the new one rises in from below (a count going up).
// A view holds one, starts it from its old text on each change, and draws through it.
// Main thread only.
class TextChange {
public:
    enum class Kind { instant, crossFade, roll };

    void setKind(Kind kind, const Timing& timing) {
        kind_ = kind;
        timing_ = timing;
    }
    Kind kind() const { return kind_; }

    // A change away from `old` in `owner`, which is repainted at every step. Nothing runs
    // for an instant change, an empty old text or an owner that is not on screen.
    void start(QWidget* owner, const QString& old);

    const QString& leaving() const { return leaving_; }
    double progress() const { return progress_; }
    QVariantAnimation* animation() const { return running_; }

    // Draws the current text, and mid-change the leaving one, through `drawLine(text, dy)`
    // with the painter's opacity set for each; `lineHeight` is how far a roll travels.
    void draw(QPainter& p, const QString& current, double lineHeight,
              const std::function<void(const QString&, double)>& drawLine) const;

private:
    Kind kind_ = Kind::instant;
    Timing timing_;
    QString leaving_;
    double progress_ = 1;
    QPointer<QVariantAnimation> running_;
};

}  // namespace pelmora::platform
