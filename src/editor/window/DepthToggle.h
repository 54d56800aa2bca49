#pragma once

#include "kit/BarButton.h"

namespace pelmora {

namespace platform {
class Defaults;
}

// Switches every look between 3D and flat by writing the "looksIn3D" preference; the model
// follows the preference, so the toggle calls nothing in it. Shows on while the key is absent.
class DepthToggle : public BarButton {
    Q_OBJECT
public:
    DepthToggle(platform::Defaults& defaults, QWidget* parent = nullptr);

    bool looksIn3D() const;
    void setShowsName(bool shows);

private:
    // Follows the key wherever it was changed: here, the D key or the settings.
    void refresh();

    platform::Defaults& defaults_;
};

}  // namespace pelmora
