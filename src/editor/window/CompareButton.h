#pragma once

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "kit/SymbolLabel.h"

namespace pelmora {

class EditorModel;

namespace platform {
class HoverTracker;
class PressAndHold;
}  // namespace platform

// Hold it down to see the shot as it arrived: the model's `showsOriginal` is on exactly while
// the press lasts, wherever the pointer goes meanwhile. It has no click action of its own.
class CompareButton : public QWidget {
    Q_OBJECT
public:
    CompareButton(EditorModel& model, QWidget* parent = nullptr);
    ~CompareButton() override;

    bool showsName() const { return label_.showsText; }
    void setShowsName(bool shows);
    bool isHovering() const { return isHovering_; }
    bool isPressed() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor targetFill() const;
    void refreshFill();

    EditorModel& model_;
    SymbolLabel label_;
    bool isHovering_ = false;
    platform::HoverTracker* hover_;
    platform::PressAndHold* press_;
    QColor shownFill_;
    QPointer<QVariantAnimation> fade_;
};

}  // namespace pelmora
