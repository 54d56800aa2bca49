#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "kit/SymbolLabel.h"

namespace pelmora {

// A segmented choice: a row of pills on a faint rounded track, the chosen one under an accent
// highlight that slides over when the choice moves. The owner keeps the choice: the group asks
// `isSelected` for each option and reports a pick with `picked` (also of the chosen option).
// Call `refresh` when the owner's answers changed some other way. Options are indexes into
// the labels. Reachable by Tab, it is one stop that wears the focus ring around its track;
// there the arrow keys move the choice (from none, Right and Down take the first option, Left
// and Up the last), stopping at either end, and report it as a pick would.
class PillGroup : public QWidget {
    Q_OBJECT
public:
    PillGroup(std::vector<SymbolLabel> labels, std::function<bool(int)> isSelected, QWidget* parent = nullptr);

    int count() const { return int(labels_.size()); }
    // The rectangle of one option's pill, for hit tests and tests.
    QRectF optionRect(int option) const;
    // The highlight as it is drawn now; empty with no option chosen.
    QRectF highlightRect() const { return highlight_; }
    // How far option `option`'s label has turned from the primary colour to the colour on
    // the highlight, 0 → 1; it turns with the highlight's slide.
    double labelLevel(int option) const;
    // The running slide, while it runs; tests step it.
    QVariantAnimation* slideAnimation() const { return slide_; }
    // The first option the owner reports as chosen, or −1.
    int chosenOption() const;
    void refresh();

    // Makes the group a stop for Tab, or not (the default); a reachable group keeps room
    // around its track for the focus ring.
    void setReachableByTab(bool reachable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void picked(int option);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    // Lays the pills out again and puts the highlight on the chosen one at once.
    void relayout();
    QRectF trackRect() const;
    // Kept free around the track for the focus ring.
    double ringRoom() const;
    int optionAt(QPointF point) const;
    void setPressed(int option);
    void drawTrack(QPainter& p) const;
    void drawHighlight(QPainter& p) const;
    void drawLabels(QPainter& p) const;

    std::vector<SymbolLabel> labels_;
    std::function<bool(int)> isSelected_;
    std::vector<bool> answers_;
    std::vector<QRectF> pills_;
    QRectF highlight_;
    std::vector<double> labelLevels_;
    int pressed_ = -1;   // the pill drawn scaled
    int held_ = -1;      // the pill under the held button, −1 when none
    double pressScale_ = 1;
    QPointer<QVariantAnimation> slide_;
    QPointer<QVariantAnimation> press_;
};

}  // namespace pelmora
