/*
 * Builds the menu-bar window's content from a custom-painted header and rows, and keeps the
 * watching switch and status in step with the coordinator. The constructor lays out the header and
 * three groups of rows with dividers between them. It wires each row's click to a private action
 * and binds Ctrl shortcuts that click rows. refresh reads the coordinator and, when its state
 * changed, either snaps or springs watchingProgress_ between 0 and 1. showWatching pushes each
 * value to both the header and the switch row. Opening the editor, settings or feedback calls
 * dismiss first; quitting does not.
 */
#include "app/MenuBarContentView.h"

#include <algorithm>

#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

#include "watch/WatchCoordinator.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/ApplicationIcon.h"
#include "platform/ui/HoverTracker.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace {

using platform::applicationIcon;
using platform::FontWeight;
using platform::TextStyle;
using platform::ViewFonts;
using platform::ViewPalette;

// Padding at both ends of a row: the symbol starts this far from the left edge and trailing
// content ends this far from the right.
constexpr int rowInset = 9;
constexpr int symbolWidth = 18;
constexpr int rowSpacing = 9;
// Applied to everything a disabled row draws.
constexpr double disabledOpacity = 0.45;
// The mini switch.
constexpr QSizeF switchSize{26, 15};

// Turns a shortcut written in the platform's notation into the text a row shows, through the
// platform formatter.
QString displayShortcut(const char* text) { return QString::fromStdString(platform::shortcutDisplayText(text)); }

// The spring every change of the watching state moves with.
constexpr platform::Spring watchingSpring{0.2, 0.85};

// Clamps first, so a spring that overshoots past 0 or 1 never asks for a colour beyond the two
// ends.
QColor mix(const QColor& from, const QColor& to, double progress) {
    return platform::Motion::interpolate(from, to, std::clamp(progress, 0.0, 1.0)).value<QColor>();
}

// `progress` 0 is off, 1 on. On a row highlighted in the accent the switch turns to the
// highlight's own text colour, its knob to the accent, so that "on" never melts into the row.
void paintSwitch(QPainter& painter, const QRectF& frame, double progress, const ViewPalette& colours,
                 bool onHighlight) {
    // Half the height rounds the track into a pill: 7.5 for the 15-point switch.
    const double radius = frame.height() / 2;
    const QColor offTrack = onHighlight ? ViewPalette::withOpacity(colours.onAccent, 0.35)
                                        : ViewPalette::withOpacity(colours.primary, 0.12);
    const QColor onTrack = onHighlight ? colours.onAccent : colours.accent;
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(offTrack, onTrack, progress));
    painter.drawRoundedRect(frame, radius, radius);
    // The knob sits 1 point inside the track on every side. It travels from left+1 at progress 0
    // to right-1-knob at 1: 13 across, moving 26-2-13 = 11 points. Progress is not clamped here,
    // so an overshooting spring carries the knob slightly past its ends.
    const double knob = frame.height() - 2;
    const double x = frame.left() + 1 + (frame.width() - 2 - knob) * progress;
    // The colour shifts with progress so the knob stays visible against the onAccent track when
    // on.
    painter.setBrush(onHighlight ? mix(colours.onAccent, colours.accent, progress) : QColor(Qt::white));
    painter.drawEllipse(QRectF(x, frame.top() + 1, knob, knob));
}

// The icon, the name and the watching status.
class MenuBarHeader : public QWidget {
public:
    static constexpr int iconSize = 56;

    explicit MenuBarHeader(QWidget* parent) : QWidget(parent) {
        // 6 above the icon plus 8 below: 70 points for a 56-point icon.
        setFixedHeight(6 + iconSize + 8);
    }

    // 0 paused, 1 watching; in between while the change animates.
    void setProgress(double progress) {
        progress_ = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ViewPalette colours = ViewPalette::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF icon(5.5, 6, iconSize, iconSize);
        applicationIcon().paint(&painter, icon.toAlignedRect());

        const QFont nameFont = ViewFonts::style(TextStyle::title3, FontWeight::semibold);
        const QFont statusFont = ViewFonts::style(TextStyle::caption);
        const QFontMetricsF nameMetrics(nameFont);
        const QFontMetricsF statusMetrics(statusFont);
        // The name and status lines, 3 points apart, are centred as one block on the icon's
        // vertical centre. That centre is y = 6 + 28 = 34.
        const double textLeft = icon.right() + 10;
        const double textWidth = width() - 10 - textLeft;
        const double linesHeight = nameMetrics.height() + 3 + statusMetrics.height();
        const double top = icon.center().y() - linesHeight / 2;

        painter.setFont(nameFont);
        painter.setPen(colours.primary);
        const QString name = QString::fromStdString(platform::appDisplayName());
        // Elided so a long name stops 10 points short of the right edge.
        painter.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(name, Qt::ElideRight, textWidth));

        const QRectF statusLine(textLeft, top + nameMetrics.height() + 3, textWidth, statusMetrics.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(mix(colours.named(platform::NamedColor::gray), colours.named(platform::NamedColor::green),
                             progress_));
        // The 7-point status dot fades from gray (paused) to green (watching) with progress_.
        painter.drawEllipse(QRectF(statusLine.left(), statusLine.center().y() - 3.5, 7, 7));
        // The two texts cross-fade.
        painter.setFont(statusFont);
        painter.setPen(colours.secondary);
        // The clamp keeps both opacities within 0..1. At 0.3, "watching" draws at 0.3 and "paused"
        // at 0.7. At either end, the lambda's early return draws only one text.
        const double shown = std::clamp(progress_, 0.0, 1.0);
        const auto text = [&](const char* line, double opacity) {
            if (opacity <= 0) return;
            painter.setOpacity(opacity);
            // The text starts past the 7-point dot plus a 5-point gap.
            painter.drawText(statusLine.adjusted(7 + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line);
        };
        text(MenuBarContentView::watchingText, shown);
        text(MenuBarContentView::pausedText, 1 - shown);
    }

private:
    // Starts at 1 (watching) until showWatching sets it.
    double progress_ = 1;
};

// A one-pixel line inset 6 on both sides.
class MenuDivider : public QWidget {
public:
    explicit MenuDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRectF(6, 0, width() - 12, 1), ViewPalette::from(palette()).separator);
    }
};

// Adds a group to the column with 1 point between its rows and 3 points above and below it.
QVBoxLayout* addGroup(QVBoxLayout* column) {
    auto* group = new QVBoxLayout;
    group->setSpacing(1);
    group->setContentsMargins(0, 3, 0, 3);
    column->addLayout(group);
    return group;
}

}  // namespace

MenuRow::MenuRow(QString symbol, const QString& title, std::optional<QString> shortcut, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), shortcut_(std::move(shortcut)) {
    setText(title);
    // No focus, so a click never pulls keyboard focus into the menu.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* hover = new platform::HoverTracker(this);
    // The hover tracker is the only hover source; setHovered filters it by enabled state.
    connect(hover, &platform::HoverTracker::hoveredChanged, this, [this](bool inside) { setHovered(inside); });
}

// A changed state snaps the knob to its new end; a caller that animates then overrides it through
// setSwitchProgress. nullopt hides the switch, and value_or(false) leaves the knob at 0. Repeating
// the same value is ignored, so the knob is not reset mid-animation.
void MenuRow::setIsOn(std::optional<bool> isOn) {
    if (isOn_ == isOn) return;
    isOn_ = isOn;
    switchProgress_ = isOn.value_or(false) ? 1 : 0;
    update();
}

void MenuRow::setSwitchProgress(double progress) {
    switchProgress_ = progress;
    update();
}

// 290 - 10 = 280, the content width inside the column's 5-point margins on each side.
QSize MenuRow::sizeHint() const { return {MenuBarContentView::windowWidth - 10, rowHeight}; }

void MenuRow::setHovered(bool hovered) {
    // A disabled row is never highlighted.
    const bool value = hovered && isEnabled();
    if (hovered_ == value) return;
    hovered_ = value;
    update();
}

void MenuRow::changeEvent(QEvent* event) {
    // A row disabled while highlighted loses the fill at once. Enabling it does not restore the
    // highlight here.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) setHovered(false);
    QAbstractButton::changeEvent(event);
}

void MenuRow::paintEvent(QPaintEvent*) {
    const ViewPalette colours = ViewPalette::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity is set before any drawing, so it dims the symbol, texts and switch alike.
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    const QRectF bounds = rect();
    if (hovered_) {
        QPainterPath fill;
        fill.addRoundedRect(bounds, 6, 6);
        painter.fillPath(fill, colours.accent);
    }
    // White texts read on the accent fill.
    const QColor foreground = hovered_ ? QColor(Qt::white) : colours.primary;
    const QColor tint = hovered_ ? QColor(Qt::white) : colours.secondary;

    const QRectF symbolFrame(rowInset, 0, symbolWidth, bounds.height());
    platform::Symbols::draw(painter, symbol_.toStdString(), symbolFrame,
                            {.pointSize = 13, .weight = FontWeight::medium, .primary = tint, .secondary = std::nullopt});

    // trailing moves left as the switch or shortcut is placed. The title gets whatever width
    // remains.
    double trailing = bounds.width() - rowInset;
    // Tests presence, not value: a row set off still shows a switch, and a switch replaces any
    // shortcut.
    if (isOn_) {
        const QRectF frame(trailing - switchSize.width(), (bounds.height() - switchSize.height()) / 2,
                           switchSize.width(), switchSize.height());
        paintSwitch(painter, frame, switchProgress_, colours, hovered_);
        trailing = frame.left() - 8;
    } else if (shortcut_) {
        const QFont font = ViewFonts::style(TextStyle::callout);
        painter.setFont(font);
        painter.setPen(hovered_ ? ViewPalette::withOpacity(Qt::white, 0.8) : colours.secondary);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(*shortcut_);
        painter.drawText(QRectF(trailing - textWidth, 0, textWidth, bounds.height()), Qt::AlignRight | Qt::AlignVCenter,
                         *shortcut_);
        trailing -= textWidth + 8;
    }

    const double titleLeft = symbolFrame.right() + rowSpacing;
    const QFont titleFont = ViewFonts::style(TextStyle::body);
    painter.setFont(titleFont);
    painter.setPen(foreground);
    // Example: bounds 280 wide with a switch gives a frame left at 271 - 26 = 245 and trailing
    // 237. titleLeft is 9 + 18 + 9 = 36, so the title gets 201 points. Clamped at 0 for very
    // narrow rows.
    const double titleWidth = std::max(0.0, trailing - titleLeft);
    painter.drawText(QRectF(titleLeft, 0, titleWidth, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, titleWidth));
}

MenuBarContentView::MenuBarContentView(WatchCoordinator& watch, Actions actions, QWidget* parent)
    : QWidget(parent), watch_(watch), actions_(std::move(actions)) {
    setFixedWidth(windowWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(0);
    // The window size follows the content, so the window never stretches the rows.
    column->setSizeConstraint(QLayout::SetFixedSize);

    header_ = new MenuBarHeader(this);
    // Same 280 as the rows' width hint, to match the 5-point margins.
    header_->setFixedWidth(windowWidth - 10);
    column->addWidget(header_);
    addDivider();

    QVBoxLayout* first = addGroup(column);
    openEditor_ = new MenuRow(QStringLiteral("macwindow"), QStringLiteral("Open Editor"), displayShortcut("⌘E"), this);
    watching_ = new MenuRow(QStringLiteral("wand.and.stars"), QStringLiteral("Beautify as I screenshot"), std::nullopt,
                            this);
    // The %1 placeholder is filled with the PrtSc key name.
    watching_->setToolTip(QStringLiteral("Every screenshot you take (%1) comes back polished. Off: screenshots are "
                                         "left as they are.")
                              .arg(QStringLiteral("PrtSc")));
    first->addWidget(openEditor_);
    first->addWidget(watching_);
    addDivider();

    QVBoxLayout* second = addGroup(column);
    settings_ = new MenuRow(QStringLiteral("gearshape"), QStringLiteral("Settings…"), displayShortcut("⌘,"), this);
    feedback_ = new MenuRow(QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("Send Feedback…"),
                            std::nullopt, this);
    second->addWidget(settings_);
    second->addWidget(feedback_);
    addDivider();

    QVBoxLayout* last = addGroup(column);
    quit_ = new MenuRow(QStringLiteral("power"), QStringLiteral("Quit %1").arg(QString::fromStdString(platform::appDisplayName())),
                        displayShortcut("⌘Q"), this);
    last->addWidget(quit_);

    connect(openEditor_, &QAbstractButton::clicked, this, [this] { openEditor(); });
    connect(watching_, &QAbstractButton::clicked, this, [this] { toggleWatching(); });
    connect(settings_, &QAbstractButton::clicked, this, [this] { openSettings(); });
    connect(feedback_, &QAbstractButton::clicked, this, [this] { sendFeedback(); });
    connect(quit_, &QAbstractButton::clicked, this, [this] { quit(); });

    // WindowShortcut fires only while this window is active. Activation calls the row's click, so
    // a key takes the same clicked path as the mouse.
    const auto shortcut = [this](const char* keys, MenuRow* row) {
        auto* key = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, row, &QAbstractButton::click);
    };
    shortcut("Ctrl+E", openEditor_);
    shortcut("Ctrl+,", settings_);
    shortcut("Ctrl+Q", quit_);

    // shownWatching_ is still empty here, so this first refresh never animates; it places the
    // switch and header straight at the coordinator's state.
    refresh();
}

QString MenuBarContentView::statusText() const {
    return QString::fromLatin1(watch_.isEnabled() ? watchingText : pausedText);
}

void MenuBarContentView::refresh() {
    const bool watching = watch_.isEnabled();
    // Unchanged state returns early, leaving any running animation alone.
    if (shownWatching_ == watching) return;
    // Animates only when a previous state was shown and the view is visible; otherwise it jumps.
    const bool animates = shownWatching_.has_value() && isVisible();
    shownWatching_ = watching;
    watching_->setIsOn(watching);
    const double target = watching ? 1 : 0;
    if (!animates) {
        // Stopped so a leftover animation cannot later overwrite the snapped value.
        if (watchingAnimation_) watchingAnimation_->stop();
        showWatching(target);
        return;
    }
    if (watchingAnimation_) watchingAnimation_->stop();
    // Starts from watchingProgress_, where a stopped animation left off, so reversing mid-flight
    // continues from the current position instead of jumping to an end.
    watchingAnimation_ = platform::Motion::animate(this, watchingProgress_, target, platform::Timing::springy(watchingSpring),
                              [this](const QVariant& value) { showWatching(value.toDouble()); });
}

void MenuBarContentView::showWatching(double progress) {
    watchingProgress_ = progress;
    // header_ is stored as a QWidget but is only ever created as a MenuBarHeader in the
    // constructor.
    static_cast<MenuBarHeader*>(header_)->setProgress(progress);
    watching_->setSwitchProgress(progress);
}

void MenuBarContentView::showEvent(QShowEvent* event) {
    // The switch may have been turned in the settings while this was hidden.
    refresh();
    QWidget::showEvent(event);
}

// layout() is the column set up in the constructor, so dividers go between groups in call order.
void MenuBarContentView::addDivider() { layout()->addWidget(new MenuDivider(this)); }

void MenuBarContentView::openEditor() {
    if (actions_.dismiss) actions_.dismiss();
    if (actions_.showEditor) actions_.showEditor();
}

void MenuBarContentView::toggleWatching() {
    // refresh then reads the coordinator back, so the switch shows what the coordinator reports,
    // not the value asked for.
    watch_.setIsEnabled(!watch_.isEnabled());
    refresh();
}

void MenuBarContentView::openSettings() {
    if (actions_.dismiss) actions_.dismiss();
    if (actions_.openSettings) actions_.openSettings();
    // Bringing the application forward comes after settings opens.
    if (actions_.activate) actions_.activate();
}

void MenuBarContentView::sendFeedback() {
    if (actions_.dismiss) actions_.dismiss();
    if (actions_.showFeedback) actions_.showFeedback();
}

void MenuBarContentView::quit() {
    if (actions_.quit) actions_.quit();
}

}  // namespace pelmora
