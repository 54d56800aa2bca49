#pragma once

#include <QPointer>
#include <QWidget>

#include "kit/SymbolLabel.h"
#include "sheet/ExportSizeChoice.h"

class QLineEdit;
class QMenu;
class QPainter;

namespace pelmora {

class PillButton;
class PillGroup;
class SheetText;

// The outline of an aspect ratio in the ratio pills: `box` wide and box ÷ aspect high for
// wide shapes, box × aspect wide and `box` high for tall ones, never under 4 on a side,
// centred in the `box` square at `origin`. An aspect that is not a finite positive number
// draws a square.
QRectF ratioGlyphRect(double aspect, double box, QPointF origin = {});
// Strokes that outline inside its bounds in `color`.
void paintRatioGlyph(QPainter& painter, const QRectF& square, double aspect, const QColor& color);

// The size controls at the top of the export sheet: the ratio pills, the platform menu with
// "Custom…" beside it, and one detail line with the help of the chosen size or the two
// custom size fields. Everything it shows is read from the choice and every control writes
// to it; the custom fields take any text and show validity only through their caption.
class ExportSizePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr double glyphBox = 12;
    static constexpr double detailHeight = 22;
    static constexpr double fieldWidth = 58;

    ExportSizePicker(ExportSizeChoice& choice, double shotAspect, QWidget* parent = nullptr);

    PillGroup* ratioPills() const { return ratioPills_; }
    PillButton* platformButton() const { return platformButton_; }
    QMenu* platformMenu() const { return platformMenu_; }
    PillButton* customButton() const { return customButton_; }
    QLineEdit* widthField() const { return widthField_; }
    QLineEdit* heightField() const { return heightField_; }
    QWidget* customRow() const { return customRow_; }
    SheetText* caption() const { return caption_; }
    SheetText* helpLine() const { return helpLine_; }

    // "For " and the platform's title while a platform is chosen, else "For a platform".
    static QString platformTitle(const ExportSizeKind& kind);
    // The label of a ratio's pill (its outline and its name).
    static SymbolLabel ratioLabel(ExportRatio ratio, double shotAspect);

private:
    void showPlatformMenu();
    void sync();

    ExportSizeChoice& choice_;
    double shotAspect_;
    PillGroup* ratioPills_;
    PillButton* platformButton_ = nullptr;
    QMenu* platformMenu_;
    PillButton* customButton_;
    QWidget* customRow_;
    QLineEdit* widthField_;
    QLineEdit* heightField_;
    SheetText* caption_;
    SheetText* helpLine_;
};

}  // namespace pelmora
