#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "look/RGBAColor.h"

namespace pelmora {

class EditorModel;
class AdjustTile;
class AdjustSlider;
class ColorField;
class ResetButton;
class ValueField;
struct BeautifySettings;

// The sizes of one layout of the Adjust panel, in pixels.
struct AdjustMetrics {
    double tile = 0;
    double gap = 0;
    double wellPadding = 0;
    double wellGap = 0;

    // The three layouts, widest first.
    static const std::vector<AdjustMetrics>& variants();
    // The width of the whole row at these sizes.
    double rowWidth() const;
};

// The Adjust panel at one size: the wells "On the shot" (Corners, Border, Colour, Light) and
// "Behind it" (Backdrop, Shadow), a divider and Reset. Every value is read from the model on
// each change and every edit goes through it. While one tile is being worked (a drag or a
// value field in use) its title turns full and the other tiles fade.
class AdjustTiles : public QWidget {
    Q_OBJECT
public:
    AdjustTiles(EditorModel& model, AdjustMetrics metrics, QWidget* parent = nullptr);

    const AdjustMetrics& metrics() const { return metrics_; }
    const std::optional<QString>& activeTile() const { return activeTile_; }

    // The six tiles in reading order, and the controls of the five value tiles in that order.
    const std::vector<AdjustTile*>& tiles() const { return tiles_; }
    AdjustTile* tile(const QString& title) const;
    ValueField* valueField(const QString& title) const;
    AdjustSlider* slider(const QString& title) const;
    ColorField* colorField() const { return colorField_; }
    ResetButton* resetButton() const { return reset_; }
    // The Colour tile's value text: "Match edge", a chip's name or a hex code.
    QString colorNameText() const;

    const std::optional<RGBAColor>& edgeColor() const { return edgeColor_; }
    void setEdgeColor(const std::optional<RGBAColor>& color);

private:
    struct ValueTile {
        QString title;
        AdjustTile* tile = nullptr;
        ValueField* field = nullptr;
        AdjustSlider* slider = nullptr;
        std::function<double(const BeautifySettings&)> read;
        std::function<void(double)> write;
    };

    AdjustTile* makeValueTile(const QString& title, double upper, std::function<double(const BeautifySettings&)> read,
                              std::function<void(double)> write);
    AdjustTile* makeColorTile();
    // A write of one number of the settings that the fast preview follows at once.
    std::function<void(double)> settingBinding(std::function<double&(BeautifySettings&)> path);
    void setActiveTile(const std::optional<QString>& title);
    void valueEditingChanged(bool editing);
    void refresh();
    void refreshToolTips();

    EditorModel& model_;
    AdjustMetrics metrics_;
    std::optional<QString> activeTile_;
    std::optional<RGBAColor> edgeColor_;
    std::vector<AdjustTile*> tiles_;
    std::vector<ValueTile> valueTiles_;
    AdjustTile* colorTile_ = nullptr;
    QWidget* colorName_ = nullptr;
    ColorField* colorField_ = nullptr;
    ResetButton* reset_ = nullptr;
};

}  // namespace pelmora
