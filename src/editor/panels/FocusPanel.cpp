/*
 * Builds the focus tool's row of controls and keeps every one of them in step with the model. The
 * constructor wires each control straight to an EditorModel setter, then listens for
 * settingsChanged and isFocusArmedChanged to rerun showFocus, which rewrites the state of all
 * controls from the model's focus settings and armed flag. The strength chip shows the current
 * strength's name and drops down a checkable menu of the named levels, while the slider writes a
 * raw strength and asks for a render. Focus counts as on only while its strength is above zero.
 */
#include "editor/panels/FocusPanel.h"

#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include "editor/model/EditorModel.h"
#include "editor/panels/MiniSwitch.h"
#include "editor/panels/ThinSlider.h"
#include "kit/BarDivider.h"
#include "kit/ModeTrough.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::FontWeight;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

namespace m {
constexpr double itemGap = 14;
constexpr double dividerHeight = 16;
constexpr double strengthGap = 8;
constexpr double labelGap = 4;
constexpr double chevronSize = 8;
constexpr double sliderWidth = 84;
constexpr double minimalSliderWidth = 64;
}  // namespace m

// Translates under the "FocusPanel" context, so the chip's "Strength" word, the level names and
// the help texts share one translation context.
QString uiText(const char* english) { return QCoreApplication::translate("FocusPanel", english); }

QString levelName(FocusSettings::Level level) {
    switch (level) {
    case FocusSettings::Level::soft: return uiText("Soft");
    case FocusSettings::Level::medium: return uiText("Medium");
    case FocusSettings::Level::strong: return uiText("Strong");
    }
    // Reached only for a level value outside the three named cases; an empty name is shown then.
    return {};
}

// Strength alone decides on or off, so turning the focus off can keep the area and shape in the
// settings untouched.
bool isOn(const FocusSettings& focus) { return focus.strength > 0; }

// One line of quiet text, always at its full width.
class NoteText : public QWidget {
public:
    explicit NoteText(QWidget* parent) : QWidget(parent) {}
    void setText(const QString& text) {
        // showFocus calls this on every model change, so an unchanged text returns early instead
        // of forcing a relayout and repaint each time.
        if (text == text_) return;
        text_ = text;
        updateGeometry();
        update();
    }
    // The width is the text's exact advance rounded up, and minimumSizeHint returns the same, so
    // the layout can never squeeze the line into eliding or clipping.
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(ViewPalette::from(palette()).secondary);
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

BarButton* shapeButton(const char* symbol, const char* help, QWidget* parent) {
    auto* button = new BarButton(BarButton::Role::mode, parent);
    button->setLabel({symbol, {}, false});
    button->setToolTip(uiText(help));
    return button;
}

}  // namespace

// ---- StrengthMenuButton ----

StrengthMenuButton::StrengthMenuButton(QWidget* parent) : BarButton(Role::chip, parent) {}

// A new strength name can change the chip's width, hence updateGeometry; an equal one returns
// early because showFocus sets it on every change.
void StrengthMenuButton::setStrengthText(const QString& text) {
    if (text == strength_) return;
    strength_ = text;
    updateGeometry();
    update();
}

// Adds the word "Strength", a gap, the strength name, a gap and the chevron box, plus mode padding
// on both sides; paintEvent lays out the same pieces in the same order, so a gap changed here must
// change there too.
QSize StrengthMenuButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double content = metrics.horizontalAdvance(uiText("Strength")) + m::labelGap +
                           metrics.horizontalAdvance(strength_) + m::labelGap +
                           platform::Symbols::boxSize(m::chevronSize);
    return {int(std::ceil(content + 2 * metrics::bar::modePadding)),
            int(std::ceil(metrics.height() + 2 * metrics::bar::verticalPadding))};
}

void StrengthMenuButton::paintEvent(QPaintEvent* event) {
    BarButton::paintEvent(event);   // the plate; the label is drawn here
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setFont(font());
    const QFontMetricsF metrics(font());
    double x = metrics::bar::modePadding;
    // Each word is drawn at x and x then moves past it and one label gap, so after both words x is
    // where sizeHint counted the chevron to start; the extra point of width keeps the text rect
    // from being narrower than its advance.
    const auto drawWord = [&](const QString& word, const QColor& color) {
        const double w = metrics.horizontalAdvance(word);
        p.setPen(color);
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, word);
        x += w + m::labelGap;
    };
    drawWord(uiText("Strength"), colors.secondary);
    drawWord(strength_, labelColor(colors));
    const double box = platform::Symbols::boxSize(m::chevronSize);
    // The chevron's box is centred vertically: with a height of 24 and a box of 10, its top is at
    // (24 - 10) / 2 = 7.
    platform::Symbols::draw(p, "chevron.down", QRectF(x, (height() - box) / 2, box, box),
                            {m::chevronSize, FontWeight::semibold, colors.secondary, std::nullopt});
}

// ---- FocusPanel ----

FocusPanel::FocusPanel(EditorModel& model, ToolPanelDensity density, QWidget* parent)
    : QWidget(parent), model_(model) {
    setFont(ViewFonts::system(12));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(m::itemGap));
    // Every item is centred vertically in the row with no stretch, so the row is only as wide as
    // its items and gaps.
    const auto add = [row](QWidget* item) { row->addWidget(item, 0, Qt::AlignVCenter); };

    switch_ = new MiniSwitch(uiText("Focus"), this);
    // The switch writes only the enabled flag; whatever that changes in the model comes back
    // through the model's signals into showFocus.
    connect(switch_, &MiniSwitch::flipped, this, [this](bool on) { model_.setFocusEnabled(on); });
    add(switch_);
    add(new BarDivider(m::dividerHeight, this));

    // Both shape buttons sit in one trough; a click only tells the model, and which button shows
    // as on is set later by showFocus from the model's shape.
    auto* trough = new ModeTrough(this);
    rectangle_ = shapeButton("square.fill", "Rectangle", trough);
    circle_ = shapeButton("circle.fill", "Circle", trough);
    connect(rectangle_, &QAbstractButton::clicked, this,
            [this] { model_.setFocusShape(FocusSettings::Shape::rectangle); });
    connect(circle_, &QAbstractButton::clicked, this, [this] { model_.setFocusShape(FocusSettings::Shape::circle); });
    trough->addButton(rectangle_);
    trough->addButton(circle_);
    add(trough);
    add(new BarDivider(m::dividerHeight, this));

    auto* strength = new QWidget(this);
    auto* strengthRow = new QHBoxLayout(strength);
    strengthRow->setContentsMargins(0, 0, 0, 0);
    strengthRow->setSpacing(int(m::strengthGap));
    strengthButton_ = new StrengthMenuButton(strength);
    strengthButton_->setToolTip(uiText("Soft, Medium or Strong \u2014 or anything between with the slider"));
    // The menu is parented to the strength button, so it is deleted along with it.
    menu_ = new QMenu(strengthButton_);
    for (const auto level : allFocusLevels) {
        QAction* action = menu_->addAction(levelName(level));
        action->setCheckable(true);
        // Each action carries its level as an int, which showFocus compares against the current
        // level to check the matching entry.
        action->setData(int(level));
        connect(action, &QAction::triggered, this, [this, level] { model_.setFocusLevel(level); });
    }
    connect(strengthButton_, &QAbstractButton::clicked, this,
            [this] { menu_->popup(strengthButton_->mapToGlobal(QPoint(0, strengthButton_->height()))); });
    // Density changes only this width: minimal gives a 64-point slider, compact and full give 84.
    slider_ = new ThinSlider(density == ToolPanelDensity::minimal ? m::minimalSliderWidth : m::sliderWidth, strength);
    connect(slider_, &ThinSlider::moved, this, &FocusPanel::writeStrength);
    strengthRow->addWidget(strengthButton_, 0, Qt::AlignVCenter);
    strengthRow->addWidget(slider_, 0, Qt::AlignVCenter);
    add(strength);
    add(new BarDivider(m::dividerHeight, this));

    hint_ = new NoteText(this);
    add(hint_);

    // Both signals rerun showFocus; the direct call afterwards fills every control before the
    // first change arrives.
    connect(&model_, &EditorModel::settingsChanged, this, &FocusPanel::showFocus);
    connect(&model_, &EditorModel::isFocusArmedChanged, this, &FocusPanel::showFocus);
    showFocus();
}

// A strength of zero gives "Off"; a strength that level() maps to a named level gives that name;
// any other strength above zero gives "Custom".
QString FocusPanel::strengthText(const FocusSettings& focus) {
    if (!isOn(focus)) return uiText("Off");
    if (const auto level = focus.level()) return levelName(*level);
    return uiText("Custom");
}

// Being on is checked first, so an armed area waiting to be drawn changes the help only while the
// strength is zero.
QString FocusPanel::switchHelp(const FocusSettings& focus, bool armed) {
    if (isOn(focus)) return uiText("Turn focus off \u2014 the whole shot sharp, the area kept");
    if (armed) return uiText("Drag on the picture to draw the sharp area");
    return uiText("Turn focus on");
}

void FocusPanel::showFocus() {
    const FocusSettings& focus = model_.settings().focus;
    const bool armed = model_.isFocusArmed();
    // The switch also shows on while armed with zero strength, so it stays lit while the area
    // waits to be drawn.
    switch_->setOn(isOn(focus) || armed);
    switch_->setToolTip(switchHelp(focus, armed));
    rectangle_->setOn(focus.shape == FocusSettings::Shape::rectangle);
    circle_->setOn(focus.shape == FocusSettings::Shape::circle);
    strengthButton_->setStrengthText(strengthText(focus));
    // With the focus off no menu entry is checked, and with a custom strength level() is empty, so
    // no entry is checked either.
    const auto level = isOn(focus) ? focus.level() : std::nullopt;
    for (QAction* action : menu_->actions()) action->setChecked(level && int(*level) == action->data().toInt());
    slider_->setValue(focus.strength);
    // The text is kept in hintText_ for hintText(); the static_cast holds because the constructor
    // always creates hint_ as a NoteText.
    hintText_ = armed ? uiText("Drag to draw the area") : uiText("Scroll to resize");
    static_cast<NoteText*>(hint_)->setText(hintText_);
}

// Copies the whole settings and changes only the strength, so shape, area and every other setting
// are written back as they were before a render is scheduled.
void FocusPanel::writeStrength(double strength) {
    auto next = model_.settings();
    next.focus.strength = strength;
    model_.setSettings(next);
    model_.scheduleRender(true, false);
}

}  // namespace pelmora
