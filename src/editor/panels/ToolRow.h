#pragma once

#include <array>
#include <optional>

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include "editor/model/EditorTool.h"

namespace pelmora {

class BarButton;
class EditorModel;
class ModeTrough;

// The strip of the six tool buttons in the editor bar, in a mode trough. The chosen tool (the
// model's `tool`) has its label in the accent colour and a soft accent plate behind it that
// slides to the next chosen button; a click asks the model to select the button's tool, which
// turns the chosen one off again. Keeps nothing but the plate's place.
class ToolRow : public QWidget {
    Q_OBJECT
public:
    ToolRow(EditorModel& model, bool showsNames, QWidget* parent = nullptr);

    bool showsNames() const { return showsNames_; }
    void setShowsNames(bool shows);

    BarButton* button(EditorTool tool) const;
    // Where the accent plate stands now, in the row's coordinates; empty with no tool chosen.
    QRectF highlightRect() const { return highlight_; }

    // The fixed texts of each tool.
    static QString symbolName(EditorTool tool);
    static QString label(EditorTool tool);
    static QString helpText(EditorTool tool);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The row's width with or without the names, whatever it shows now.
    int widthFor(bool showsNames) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    // Tells the buttons what stands under a chosen label: the plate over the window, under
    // the trough's own fill.
    void setLabelBackdrops();
    // The chosen button's bounds in the row, or an empty rectangle.
    QRectF chosenBounds() const;
    void moveHighlight(bool animated);

    EditorModel& model_;
    bool showsNames_;
    ModeTrough* trough_;
    std::array<BarButton*, 6> buttons_{};
    QRectF highlight_;
    QPointer<QVariantAnimation> slide_;
};

}  // namespace pelmora
