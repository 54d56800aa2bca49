#pragma once

#include <QString>
#include <QWidget>

#include "editor/panels/ToolHint.h"
#include "kit/BarButton.h"
#include "look/FocusSettings.h"

class QMenu;

namespace pelmora {

class EditorModel;
class MiniSwitch;
class ThinSlider;

// The chip that opens the strength menu: "Strength", the current strength and a chevron.
class StrengthMenuButton : public BarButton {
    Q_OBJECT
public:
    explicit StrengthMenuButton(QWidget* parent = nullptr);

    const QString& strengthText() const { return strength_; }
    void setStrengthText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString strength_;
};

// The focus tool's panel: the switch, the shape buttons, the strength menu and slider, and a
// hint, as one row of items. It keeps nothing: everything shown is read from the model and
// every control changes the model. The density changes only the slider's width.
class FocusPanel : public QWidget {
    Q_OBJECT
public:
    FocusPanel(EditorModel& model, ToolPanelDensity density, QWidget* parent = nullptr);

    MiniSwitch* focusSwitch() const { return switch_; }
    BarButton* rectangleButton() const { return rectangle_; }
    BarButton* circleButton() const { return circle_; }
    StrengthMenuButton* strengthButton() const { return strengthButton_; }
    QMenu* strengthMenu() const { return menu_; }
    ThinSlider* slider() const { return slider_; }
    QWidget* hint() const { return hint_; }
    const QString& hintText() const { return hintText_; }

    // The strength's name: "Off" with the focus off, else "Soft", "Medium", "Strong" or
    // "Custom" between them.
    static QString strengthText(const FocusSettings& focus);
    // The switch's help text.
    static QString switchHelp(const FocusSettings& focus, bool armed);

private:
    void showFocus();
    void writeStrength(double strength);

    EditorModel& model_;
    MiniSwitch* switch_;
    BarButton* rectangle_;
    BarButton* circle_;
    StrengthMenuButton* strengthButton_;
    QMenu* menu_;
    ThinSlider* slider_;
    QWidget* hint_;
    QString hintText_;
};

}  // namespace pelmora
