#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <memory>
#include <QString>
#include <QWidget>


#include "look/RGBAColor.h"

class QBrush;
class QRectF;

namespace pelmora {

class HoverLift;
class ColorFieldChoices;
class BoundPopover;
namespace platform {
class Popover;
}

// One named colour the border can take in a click.
struct ColorChip {
    QString name;
    RGBAColor color;
};

// The compact colour control of the border: a small swatch of the colour with a chevron. A
// click opens a popover offering "Match edge", eight named chips and "Custom…", which hands
// the colour to the process's colour panel (BorderColorPanel). The field edits nothing of its
// own: it reads and writes through the bindings its host gives it, and the host calls
// `refresh` when what they read changes. Main thread only.
class ColorField : public QWidget {
    Q_OBJECT
public:
    struct Bindings {
        std::function<QColor()> color;
        std::function<void(const QColor&)> setColor;
        std::function<bool()> isPresented;
        std::function<void(bool)> setPresented;
        // Both empty: the field offers no "Match edge" and treats it as off.
        std::function<bool()> matchesEdge;
        std::function<void(bool)> setMatchesEdge;

        bool offersMatchEdge() const { return bool(matchesEdge) && bool(setMatchesEdge); }
        bool isMatchingEdge() const { return offersMatchEdge() && matchesEdge(); }
    };

    explicit ColorField(Bindings bindings, QWidget* parent = nullptr);
    ~ColorField() override;

    // The eight chips, lightest first; made once, main thread only.
    static const std::vector<ColorChip>& chips();
    // The first chip's name whose red, green and blue each lie within 0.02 of the colour's,
    // else "#RRGGBB". Alpha plays no part.
    static QString colorName(double red, double green, double blue);
    // Whether a chip shows as chosen for `color`; never while Match edge is on.
    static bool isChipChosen(const ColorChip& chip, const QColor& color, bool matchesEdge);
    // What a Match edge swatch is filled with: the edge colour, or a placeholder gradient.
    static QBrush edgeSwatchFill(const std::optional<RGBAColor>& edgeColor, const QRectF& rect);

    const Bindings& bindings() const { return bindings_; }
    const std::optional<RGBAColor>& edgeColor() const { return edgeColor_; }
    void setEdgeColor(const std::optional<RGBAColor>& color);
    // Reads the bindings again: redraws and opens or closes the popover.
    void refresh();

    // The open popover's choices; null while closed.
    ColorFieldChoices* choices() const;
    platform::Popover* popover() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void chooseMatchEdge();
    void chooseChip(const ColorChip& chip);
    void chooseCustom();
    QRectF swatchRect() const;

    Bindings bindings_;
    std::optional<RGBAColor> edgeColor_;
    HoverLift* lift_;
    std::unique_ptr<BoundPopover> popover_;
};

}  // namespace pelmora
