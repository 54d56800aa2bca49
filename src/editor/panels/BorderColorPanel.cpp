/*
 * Keeps one process-wide link between the border colour and a platform colour panel. `show` stores
 * a callback, loads the panel with an opaque colour and routes its picks through colorChanged.
 * `detach` drops the callback and, only if `show` ran since the last detach, removes the handler
 * and hides the panel. The panel used is the one set through usePanel, or else the platform's
 * shared panel.
 */
#include "editor/panels/BorderColorPanel.h"

#include "platform/desktop/ColorPanel.h"

namespace pelmora {

BorderColorPanel& BorderColorPanel::shared() {
    static BorderColorPanel bridge;
    return bridge;
}

platform::ColorPanel& BorderColorPanel::panel() const { return panel_ ? *panel_ : platform::ColorPanel::shared(); }

void BorderColorPanel::show(const QColor& color, Callback onChange) {
    onChange_ = std::move(onChange);
    platform::ColorPanel& colors = panel();
    const QColor rgb = color.toRgb();
    // The panel has no opacity control and reports while the user drags: both are its nature.
    colors.setColor({rgb.redF(), rgb.greenF(), rgb.blueF(), 1.0});
    colors.setHandler([this](const platform::Color& picked) { colorChanged(picked); });
    isDriving_ = true;
    colors.show();
}

void BorderColorPanel::detach() {
    // The callback is dropped even when not driving, so after any detach no pick reaches a caller.
    onChange_ = nullptr;
    if (!isDriving_) return;
    isDriving_ = false;
    platform::ColorPanel& colors = panel();
    colors.setHandler(nullptr);
    if (colors.isVisible()) colors.hide();
}

void BorderColorPanel::colorChanged(const platform::Color& color) {
    // Picks that arrive after detach, or before any show, are dropped.
    if (!onChange_) return;
    onChange_(QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha)));
}

}  // namespace pelmora
