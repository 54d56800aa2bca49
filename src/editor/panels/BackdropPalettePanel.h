#pragma once

#include <string>
#include <vector>

#include <QWidget>

namespace pelmora {

class EditorModel;
class BackdropSwatchButton;

// Every backdrop preset of the colour families at once, sorted by the screenshots they suit:
// "For light screenshots" (the dark family), "For dark screenshots" (the light family), each
// with one row per colour group, and "Louder" (the vivid family) in one row. Clicks go from
// the swatch buttons straight to the model; chosen swatches show only their outline.
// 360 pixels wide; its height follows the rows.
class BackdropPalettePanel : public QWidget {
    Q_OBJECT
public:
    BackdropPalettePanel(EditorModel& model, double swatch, double spacing, QWidget* parent = nullptr);

    const std::vector<BackdropSwatchButton*>& buttons() const { return buttons_; }
    // The swatch button of a preset id; null when the palette does not show it.
    BackdropSwatchButton* button(const std::string& id) const;

    QSize sizeHint() const override;

private:
    std::vector<BackdropSwatchButton*> buttons_;
};

}  // namespace pelmora
