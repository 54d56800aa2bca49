#pragma once

#include <string>

#include <QAbstractButton>
#include <QBrush>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include "platform/ui/TextChange.h"

class QVBoxLayout;

namespace pelmora {

// The pieces the settings panes are built from beyond the row labels: text in the palette's
// foreground levels, the grouped sections, switches, small buttons and links. All follow
// the palette they are shown with, light or dark.

// The text of a form: body text of the design.
QFont settingsFont();
// Around a pane's form and between its sections.
inline constexpr int settingsFormMargin = 20;
inline constexpr int settingsSectionGap = 18;
inline QString displayText(const std::string& value) { return QString::fromStdString(value); }

// A rounded rectangle whose corners ease into the straight edges instead of meeting them at a
// circular arc.
QPainterPath smoothRoundedRect(const QRectF& rect, double radius);
// `color` shaded slightly lighter at the top and darker at the bottom of `rect`.
QBrush standardGradient(const QColor& color, const QRectF& rect);

enum class Foreground { primary, secondary, tertiary };

// A label in one foreground level of the palette it inherits; dimmed further while disabled.
class ToneLabel : public QLabel {
    Q_OBJECT
public:
    ToneLabel(const QString& text, const QFont& font, Foreground level, QWidget* parent = nullptr);
    void setLevel(Foreground level);
    // A new text that cross-fades from the old one on `timing` while the label is on screen.
    void crossFadeText(const QString& text, const platform::Timing& timing);
    const platform::TextChange& textChange() const { return change_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTone();
    platform::TextChange change_;
    Foreground level_;
    bool applying_ = false;
};
ToneLabel* makeToneLabel(const QString& text, const QFont& font, Foreground level, QWidget* parent = nullptr);

// An on/off switch: a pill in the accent colour while on, its knob sliding across. Tab reaches
// it, Space and Return flip it, and while it has the focus the ring goes around its track, in
// the room the switch keeps for it.
class SettingSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;

    explicit SettingSwitch(QWidget* parent = nullptr);
    // Shows a value without telling anyone; the knob moves at once.
    void showValue(bool on);
    // The track inside the room kept for the focus ring.
    QRectF trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    void slide(bool on);
    double knob_ = 0;  // 0 off → 1 on
    QPointer<QVariantAnimation> slide_;
};

// A titled button that repaints as the pointer comes and goes. Tab reaches it; Space and
// Return press it.
class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    HoverButton(const QString& title, const QFont& font, QWidget* parent = nullptr);
    bool isHovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

// A push button at the small control size, in a quiet bezel that wears the focus ring.
class SmallButton : public HoverButton {
    Q_OBJECT
public:
    explicit SmallButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One inset group of a grouped form: an optional header above it, rows inside a rounded
// plate with hairlines between them, an optional footer below. Hidden rows take no room and
// draw no hairline.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;      // one-line rows at least this tall
    static constexpr int rowPadding = 10;     // from the plate's edge, left and right
    static constexpr int rowVertical = 8;
    static constexpr double plateRadius = 8;

    explicit SettingsSection(const QString& header = {}, const QString& footer = {}, QWidget* parent = nullptr);

    // A row with `label` on the leading side and `control` (if any) on the trailing side.
    QWidget* addRow(QWidget* label, QWidget* control = nullptr);
    // A row that one view fills across its width.
    QWidget* addWideRow(QWidget* content);

    ToneLabel* headerLabel() const { return header_; }
    ToneLabel* footerLabel() const { return footer_; }

private:
    QWidget* plate_;
    QVBoxLayout* rows_;
    ToneLabel* header_ = nullptr;
    ToneLabel* footer_ = nullptr;
};

}  // namespace pelmora
