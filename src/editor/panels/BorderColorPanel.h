#pragma once

#include <functional>

#include <QColor>

namespace pelmora {

namespace platform {
class ColorPanel;
struct Color;
}  // namespace platform

// The border colour's hold on the process's colour panel: `show` brings the panel forward with
// a colour and sends every colour picked there to one callback until `detach` or the next
// `show`. A panel closed by hand stays driven; `detach` then only lets go of it. Made on first
// use and kept for the life of the application. Main thread only.
class BorderColorPanel {
public:
    using Callback = std::function<void(const QColor&)>;

    static BorderColorPanel& shared();

    void show(const QColor& color, Callback onChange);
    // Forgets the callback and, while driving the panel, releases it and hides it if shown.
    void detach();

    bool isDriving() const { return isDriving_; }
    bool hasCallback() const { return bool(onChange_); }

    // The colour panel driven; null returns to the process's own. Tests hand in a scripted one.
    void usePanel(platform::ColorPanel* panel) { panel_ = panel; }

private:
    BorderColorPanel() = default;
    platform::ColorPanel& panel() const;
    void colorChanged(const platform::Color& color);

    Callback onChange_;
    bool isDriving_ = false;
    platform::ColorPanel* panel_ = nullptr;
};

}  // namespace pelmora
