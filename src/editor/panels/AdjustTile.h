#pragma once

#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace pelmora {

// One tile of the Adjust panel: its title over the controls its owner adds, at an exact width.
// The title is drawn in the full primary colour while the tile is the one being worked, else
// faded; a dimmed tile (another one is being worked) fades as a whole. Both changes ease.
class AdjustTile : public QWidget {
    Q_OBJECT
public:
    AdjustTile(QString title, double width, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    // Stretched to the tile's width, or at its own width at the leading edge.
    void addControl(QWidget* control, int spaceAbove = 0, bool stretches = true);

    bool isActive() const { return isActive_; }
    bool isDimmed() const { return isDimmed_; }
    void setActive(bool active);
    void setDimmed(bool dimmed);
    // The tile's opacity as drawn now (1 unless dimmed).
    double shownOpacity() const { return opacity_; }
    double titleLevel() const { return titleLevel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setShownOpacity(double opacity);

    QString title_;
    QVBoxLayout* column_;
    int titleHeight_;
    bool isActive_ = false;
    bool isDimmed_ = false;
    double opacity_ = 1;
    double titleLevel_;
    QGraphicsOpacityEffect* effect_;
    QPointer<QVariantAnimation> fade_;
    QPointer<QVariantAnimation> titleFade_;
};

}  // namespace pelmora
