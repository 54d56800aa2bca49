#pragma once

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "kit/ValueFieldGesture.h"
#include "kit/ValueText.h"

class QLineEdit;

namespace pelmora {

namespace platform {
class HoverTracker;
struct ViewPalette;
}  // namespace platform

// A fraction shown as a percentage that the user changes without a slider: drag sideways on
// the number to scrub it (the whole range per 220 pixels; a quarter as fast with Alt or Shift
// held), or click it and type a percentage. Return or a click elsewhere takes the text, Escape
// drops it; a text that is not a number leaves the value as it was.
//
// `activeChanged` says when scrubbing or typing starts and ends, `editingChanged` when typing
// does; every true is followed by exactly one false, and at both ends of typing
// `editingChanged` comes first. `valueEdited` carries each value the user makes.
//
// The gesture itself is a ValueFieldGesture; the field translates its events into it, sends
// what it reports and keeps the view: the line editor, the hover fill, the painting.
class ValueField : public QWidget {
    Q_OBJECT
public:
    ValueField(double value, ValueRange range, QWidget* parent = nullptr);
    ~ValueField() override;

    double value() const { return gesture_.value(); }
    // Shows `value`; the owner's side of the binding, so it reports nothing.
    void setValue(double value);
    const ValueRange& range() const { return gesture_.range(); }

    bool isEditing() const { return isEditing_; }
    bool isScrubbing() const { return gesture_.isScrubbing(); }
    bool isHovering() const { return isHovering_; }
    QString draft() const;
    QLineEdit* editor() const { return editor_; }

    // The number's colour: the accent for text while scrubbed, so it reads on a dark window
    // whose highlight is deep; dimmed when it shows zero or the field is off.
    QColor valueColor(const platform::ViewPalette& colors) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void valueEdited(double value);
    void activeChanged(bool active);
    void editingChanged(bool editing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sends the gesture's reports in order, the view following the gesture's state before each.
    void send(const ValueFieldReports& reports);
    void followScrub();
    void followTyping();
    void refreshFill();
    QRectF readOutRect() const;

    ValueFieldGesture gesture_;
    bool isEditing_ = false;          // the line editor is open
    bool watchesModifiers_ = false;   // the application's keys are watched for the fine modifier
    bool isHovering_ = false;
    QLineEdit* editor_;
    platform::HoverTracker* hover_;
    double hoverLevel_ = 0;   // 0 → 1, the hover fill's share
    QPointer<QVariantAnimation> fade_;
};

// True when the scrub's fine modifier is held in `modifiers`: Alt, or Shift.
bool isFineScrub(Qt::KeyboardModifiers modifiers);

}  // namespace pelmora
