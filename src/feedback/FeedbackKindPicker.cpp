/*
 * Draws and runs the selector for the kind of feedback: a rounded trough that holds one
 * KindSegment per entry of Feedback::allKinds, in a row where each segment gets equal stretch. A
 * click on a segment, or an arrow-key step, sets the selection on every segment and then emits
 * chosen. setSelection on its own emits nothing, so the owner can show a value without an echo.
 * Each segment animates a selection value toward 0 or 1 with a spring, and blends its shadow, fill
 * and ink by that value; hovering only tints the resting state.
 */
#include "feedback/FeedbackKindPicker.h"

#include <algorithm>
#include <cstddef>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/ChoiceKeys.h"
#include "kit/FocusRing.h"
#include "feedback/FeedbackMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::feedback::picker;
using platform::FontWeight;
using platform::Motion;
using platform::TextStyle;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

// One font for both sizeHint and paintEvent, so the measured width and the drawn width agree.
QFont segmentFont() { return ViewFonts::style(TextStyle::callout, FontWeight::medium); }

}  // namespace

const char* FeedbackKindPicker::symbolName(Feedback::Kind kind, bool filled) {
    switch (kind) {
        case Feedback::Kind::bug: return filled ? "ladybug.fill" : "ladybug";
        case Feedback::Kind::idea: return filled ? "lightbulb.fill" : "lightbulb";
        case Feedback::Kind::question: return filled ? "questionmark.circle.fill" : "questionmark.circle";
        case Feedback::Kind::other: return filled ? "ellipsis.circle.fill" : "ellipsis.circle";
    }
    // Reached only for a value that is none of the four named kinds.
    return "";
}

QString FeedbackKindPicker::label(Feedback::Kind kind) {
    switch (kind) {
        case Feedback::Kind::bug: return QStringLiteral("Bug");
        case Feedback::Kind::idea: return QStringLiteral("Idea");
        case Feedback::Kind::question: return QStringLiteral("Question");
        case Feedback::Kind::other: return QStringLiteral("Other");
    }
    return {};
}

FeedbackKindPicker::FeedbackKindPicker(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(m::inset), int(m::inset), int(m::inset), int(m::inset));
    row->setSpacing(int(m::gap));
    // segments_ is filled by index in allKinds order, so a keyboard step and the segment it lights
    // up refer to the same kind.
    for (std::size_t i = 0; i < Feedback::allKinds.size(); ++i) {
        const Feedback::Kind kind = Feedback::allKinds[i];
        auto* segment = new KindSegment(kind, this);
        segments_[i] = segment;
        row->addWidget(segment, 1);
        // The kind is captured by value. The selection is set before chosen is emitted, so
        // listeners already see the updated picker.
        connect(segment, &KindSegment::clicked, this, [this, kind] {
            setSelection(kind);
            emit chosen(kind);
        });
    }
    // The segment height plus the inset above and below, matching the layout's margins.
    setFixedHeight(int(m::segmentHeight + 2 * m::inset));
    setObjectName(QStringLiteral("kindPicker"));
    setAccessibleName(QStringLiteral("What kind?"));
    // Tab reaches it; a click on a segment chooses without taking the focus from a field.
    setFocusPolicy(Qt::TabFocus);
}

void FeedbackKindPicker::keyPressEvent(QKeyEvent* event) {
    const int step = choiceStep(*event);
    if (step == 0) {
        // Space or Return held with Ctrl, Alt or Meta goes to the base class, so those shortcuts
        // still reach the window.
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const int key = event->key();
        // The arrows already chose: nothing to press, and nothing passed on to the form.
        if (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) event->accept();
        else QWidget::keyPressEvent(event);
        return;
    }
    // Taken either way, so the form around does not scroll instead.
    event->accept();
    const auto& kinds = Feedback::allKinds;
    // With no selection, current is -1 and steppedChoice decides where the first step lands. A
    // result below zero, or the kind already chosen, changes nothing and emits nothing.
    const int current = selection_ ? int(std::find(kinds.begin(), kinds.end(), *selection_) - kinds.begin()) : -1;
    const int next = steppedChoice(current, step, int(kinds.size()));
    if (next < 0 || next == current) return;
    const Feedback::Kind kind = kinds[std::size_t(next)];
    setSelection(kind);
    emit chosen(kind);
}

void FeedbackKindPicker::setSelection(std::optional<Feedback::Kind> kind) {
    selection_ = kind;
    // Compares the optional with each segment's kind, so a nullopt deselects every segment.
    for (KindSegment* segment : segments_) segment->setSelected(kind == segment->kind());
}

KindSegment* FeedbackKindPicker::segment(Feedback::Kind kind) const {
    for (KindSegment* segment : segments_) {
        if (segment->kind() == kind) return segment;
    }
    return nullptr;
}

void FeedbackKindPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewPalette colors = ViewPalette::from(palette());
    painter.setPen(Qt::NoPen);
    // The trough is the primary colour at a low opacity, drawn across the whole picker behind the
    // segments.
    painter.setBrush(ViewPalette::withOpacity(colors.primary, m::troughOpacity));
    painter.drawRoundedRect(QRectF(rect()), m::radius, m::radius);
    // Inside the trough's edge, in the gap around the segments.
    if (hasFocus()) paintFocusRing(painter, QRectF(rect()), m::radius, colors);
}

KindSegment::KindSegment(Feedback::Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setAttribute(Qt::WA_Hover);
    setFixedHeight(int(m::segmentHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(FeedbackKindPicker::label(kind));
}

QSize KindSegment::sizeHint() const {
    const QFontMetricsF metrics(segmentFont());
    const double width = platform::Symbols::boxSize(segmentFont().pixelSize()) + m::symbolGap +
                         metrics.horizontalAdvance(FeedbackKindPicker::label(kind_));
    // The symbol box, the gap and the label's advance, rounded up, plus 8 px of room. A box of 16,
    // a gap of 6 and a label of 30.4 give ceil(52.4) = 53, then 61.
    return {int(std::ceil(width)) + 8, int(m::segmentHeight)};
}

void KindSegment::setSelected(bool selected) {
    // An unchanged state returns early, so the animation is not restarted and the accessible
    // description is not rewritten.
    if (selected_ == selected) return;
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    Motion::animate(this, selection_, selected ? 1.0 : 0.0, platform::Timing::springy(m::selectionSpring),
                    [this](const QVariant& v) {
                        selection_ = v.toDouble();
                        update();
                    });
}

void KindSegment::mouseReleaseEvent(QMouseEvent* event) {
    // Emits only when the release is still inside the segment, so dragging out before releasing
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void KindSegment::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void KindSegment::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void KindSegment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewPalette colors = ViewPalette::from(palette());
    // The bottom shadowDrop pixels are left free, for the shadow that is drawn below the shape.
    const QRectF shape = QRectF(rect()).adjusted(0, 0, 0, -m::shadowDrop);
    // Clamped because the spring may carry the value past 0 or 1.
    const double s = std::clamp(selection_, 0.0, 1.0);

    // The shadow and the accent fill grow with the selection; hovering only tints.
    if (s > 0) {
        painter.setPen(Qt::NoPen);
        // Two rings are drawn, the wider first: ring 2 spreads by shadowBlur and ring 1 by half of
        // it. Each ring has half the shadow opacity, so where they overlap the full shadowOpacity
        // times s builds up. With 0.2 and s = 1, each ring has alpha int(25.5) = 25.
        for (int ring = 2; ring >= 1; --ring) {
            const double spread = m::shadowBlur * ring / 2;
            painter.setBrush(QColor(0, 0, 0, int(255 * m::shadowOpacity * s / 2)));
            painter.drawRoundedRect(shape.translated(0, m::shadowDrop).adjusted(-spread / 2, 0, spread / 2, spread / 2),
                                    m::segmentRadius + spread / 2, m::segmentRadius + spread / 2);
        }
    }
    const QColor idle = hovered_ ? ViewPalette::withOpacity(colors.primary, m::hoverOpacity) : QColor(Qt::transparent);
    // At s = 0 the fill is the hover tint, or clear when not hovered; at s = 1 it is the accent
    // colour.
    const QColor fill = Motion::interpolate(idle, colors.accent, s).value<QColor>();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, m::segmentRadius, m::segmentRadius);

    const QColor restingInk = hovered_ ? colors.primary : colors.secondary;
    // The ink fades toward white as the segment is selected, so it stays readable on the accent
    // fill.
    const QColor ink = Motion::interpolate(restingInk, QColor(Qt::white), s).value<QColor>();
    const QFont font = segmentFont();
    const QFontMetricsF metrics(font);
    const QString text = FeedbackKindPicker::label(kind_);
    const double symbolSide = platform::Symbols::boxSize(font.pixelSize());
    const double width = symbolSide + m::symbolGap + metrics.horizontalAdvance(text);
    // Centres the symbol and the label together as one group within the segment.
    const double left = shape.center().x() - width / 2;
    // The filled symbol follows selected_ at once, not the animated value, while the colours
    // follow the animation.
    platform::Symbols::draw(painter, FeedbackKindPicker::symbolName(kind_, selected_),
                            QPointF(left + symbolSide / 2, shape.center().y()),
                            platform::SymbolStyle{double(font.pixelSize()), FontWeight::medium, ink, std::nullopt});
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(left + symbolSide + m::symbolGap, shape.top(), width, shape.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

}  // namespace pelmora
