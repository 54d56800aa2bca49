/*
 * Builds the six tool buttons into a mode trough and keeps an accent plate painted behind the one
 * the model has chosen. The constructor creates one BarButton per tool, wires its click to the
 * model's selectTool, and installs the row as an event filter on each button so the plate follows
 * the buttons when they move. follow() runs on every toolChanged: it tints the chosen label and
 * moves the plate, animating only while the row is visible. The plate's rectangle highlight_ is
 * painted by the row itself, under the trough and its buttons.
 */
#include "editor/panels/ToolRow.h"

#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "editor/model/EditorModel.h"
#include "editor/panels/ToolPanelMetrics.h"
#include "kit/BarButton.h"
#include "kit/ModeTrough.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::toolRow;
using platform::ViewPalette;

namespace {

// The symbol name, the English label that goes through tr, and the digit key that the help text
// shows.
struct ToolTexts {
    const char* symbol;
    const char* label;
    char digit;
};

ToolTexts texts(EditorTool tool) {
    switch (tool) {
    case EditorTool::look: return {"sparkles", "Looks", '1'};
    case EditorTool::angle: return {"cube.transparent", "Angle", '2'};
    case EditorTool::focus: return {"camera.aperture", "Focus", '3'};
    case EditorTool::frame: return {"macwindow", "Frame", '4'};
    case EditorTool::color: return {"paintpalette", "Colour", '5'};
    case EditorTool::adjust: return {"slider.horizontal.3", "Adjust", '6'};
    }
    // For a value outside the cases: empty texts and a blank digit.
    return {"", "", ' '};
}

// The enum's underlying value is used as the tool's slot in buttons_, which has six slots.
size_t indexOf(EditorTool tool) { return static_cast<size_t>(tool); }

}  // namespace

ToolRow::ToolRow(EditorModel& model, bool showsNames, QWidget* parent)
    : QWidget(parent), model_(model), showsNames_(showsNames), trough_(new ModeTrough(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(trough_);
    for (const EditorTool tool : allEditorTools) {
        auto* b = new BarButton(BarButton::Role::mode, trough_);
        b->setObjectName(QString::fromUtf8(rawValue(tool).data(), qsizetype(rawValue(tool).size())));
        b->setLabel({texts(tool).symbol, label(tool), showsNames_});
        b->setToolTip(helpText(tool));
        b->setAccessibleName(label(tool));
        // A click does not tint anything itself; it goes through the model, whose toolChanged
        // signal calls follow.
        connect(b, &QAbstractButton::clicked, this, [this, tool] { model_.selectTool(tool); });
        trough_->addButton(b);
        b->installEventFilter(this);
        buttons_[indexOf(tool)] = b;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&model_, &EditorModel::toolChanged, this, &ToolRow::follow);
    // Backdrops are computed from the current palette before any button is tinted.
    setLabelBackdrops();
    // The row is not visible yet during construction, so the plate is placed at once, without a
    // slide.
    follow();
}

QString ToolRow::symbolName(EditorTool tool) { return QString::fromLatin1(texts(tool).symbol); }

QString ToolRow::label(EditorTool tool) { return tr(texts(tool).label); }

QString ToolRow::helpText(EditorTool tool) {
    // The looks tool also names the key that steps through its looks.
    if (tool == EditorTool::look) return tr("Looks (1) · Space for the next look");
    // For example, the angle tool gives "Angle (2)".
    return QStringLiteral("%1 (%2)").arg(label(tool)).arg(QChar::fromLatin1(texts(tool).digit));
}

BarButton* ToolRow::button(EditorTool tool) const { return buttons_[indexOf(tool)]; }

void ToolRow::setShowsNames(bool shows) {
    if (shows == showsNames_) return;
    showsNames_ = shows;
    for (BarButton* b : buttons_) {
        SymbolLabel l = b->label();
        l.showsText = shows;
        b->setLabel(l);
    }
    // Activates both layouts now, so the buttons have their new sizes before adjustSize runs and
    // before the plate is placed again from their bounds.
    trough_->layout()->activate();
    layout()->activate();
    adjustSize();
    updateGeometry();
    moveHighlight(false);
}

int ToolRow::widthFor(bool showsNames) const {
    // For the current setting the trough's hint already measures the row. For the other setting,
    // each label is measured with showsText flipped. If each button measured 60 with a gap of 4
    // and a padding of 3, the width would be 360 + 5×4 + 2×3 = 386.
    if (showsNames == showsNames_) return sizeHint().width();
    const int buttonCount = static_cast<int>(buttons_.size());
    int width = 0;
    for (BarButton* b : buttons_) {
        SymbolLabel l = b->label();
        l.showsText = showsNames;
        width += static_cast<int>(std::ceil(l.size(b->font()).width() + 2 * metrics::bar::modePadding));
    }
    return width + (buttonCount - 1) * int(metrics::trough::gap) + 2 * int(metrics::trough::padding);
}

QSize ToolRow::sizeHint() const { return trough_->sizeHint(); }

void ToolRow::setLabelBackdrops() {
    const ViewPalette colors = ViewPalette::from(palette());
    // The translucent plate is composited over the window background, then the trough's
    // translucent primary fill over that: the opaque colour a chosen label actually sits on.
    const QColor plate = ViewPalette::composited(ViewPalette::withOpacity(colors.accent, m::highlightOpacity),
                                                 colors.windowBackground);
    const QColor backdrop =
        ViewPalette::composited(ViewPalette::withOpacity(colors.primary, metrics::trough::fill), plate);
    for (BarButton* b : buttons_) b->setLabelBackdrop(backdrop);
}

void ToolRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change, such as light to dark, recomputes the backdrops; the plate itself reads
    // the palette at each paint.
    if (event->type() == QEvent::PaletteChange) setLabelBackdrops();
}

bool ToolRow::eventFilter(QObject* watched, QEvent* event) {
    // The trough lays its buttons out on its own, after the row has its size: the plate
    // keeps to the chosen button wherever that puts it.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !slide_) {
        const auto chosen = model_.tool();
        if (chosen && watched == button(*chosen)) moveHighlight(false);
    }
    return QWidget::eventFilter(watched, event);
}

void ToolRow::follow() {
    const auto chosen = model_.tool();
    for (const EditorTool tool : allEditorTools) button(tool)->setTintsLabel(chosen == tool);
    // A hidden row jumps to the new plate; a visible one slides.
    moveHighlight(isVisible());
}

QRectF ToolRow::chosenBounds() const {
    const auto chosen = model_.tool();
    if (!chosen) return {};
    const BarButton* b = button(*chosen);
    // The button is a child of the trough, so its origin is mapped into the row's coordinates.
    return QRectF(QRect(b->mapTo(this, QPoint(0, 0)), b->size()));
}

void ToolRow::moveHighlight(bool animated) {
    const QRectF target = chosenBounds();
    // Stopping the running slide makes any new one start from where the plate stands now.
    if (slide_) slide_->stop();
    // The plate appears and goes at once; between two chosen buttons it slides.
    if (!animated || target.isEmpty() || highlight_.isEmpty()) {
        highlight_ = target;
        update();
        return;
    }
    slide_ = platform::Motion::animate(this, highlight_, target, platform::Timing::springy(m::slideSpring),
                                       [this](const QVariant& v) {
                                           highlight_ = v.toRectF();
                                           update();
                                       });
}

void ToolRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize puts the plate back over the chosen button without animating.
    moveHighlight(false);
}

void ToolRow::paintEvent(QPaintEvent*) {
    // Nothing is chosen, so nothing is painted.
    if (highlight_.isEmpty()) return;
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::withOpacity(colors.accent, m::highlightOpacity));
    p.drawRoundedRect(highlight_, m::highlightRadius, m::highlightRadius);
}

}  // namespace pelmora
