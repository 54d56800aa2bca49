#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Color.h"

namespace pelmora::platform {

// The one colour panel of the process: a floating, non-modal picker without an opacity
// control that reports every colour while the user is still picking. Whoever drives it
// sets the colour and a handler; colours arrive in sRGB with alpha 1. Setting the colour
// from code reports nothing. Main thread only.
class ColorPanel {
public:
    using Handler = std::function<void(const Color&)>;

    virtual ~ColorPanel() = default;

    virtual void setColor(const Color& color) = 0;
    virtual Color color() const = 0;
    // Where picked colours go; an empty handler lets go of the panel.
    virtual void setHandler(Handler handler) = 0;
    // Brings the panel to the front, shown.
    virtual void show() = 0;
    virtual bool isVisible() const = 0;
    virtual void hide() = 0;

    // The process's panel over a colour dialog, made on first use.
    static ColorPanel& shared();
};

// A panel for tests: `pick` plays the user choosing a colour; shows and hides are counted.
class ScriptedColorPanel : public ColorPanel {
public:
    void setColor(const Color& color) override { color_ = color; }
    Color color() const override { return color_; }
    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    void show() override;
    bool isVisible() const override { return visible_; }
    void hide() override;

    // The user picks `color`: it becomes the panel's colour and goes to the handler.
    void pick(const Color& color);
    bool hasHandler() const { return bool(handler_); }
    int showCount() const { return shows_; }
    int hideCount() const { return hides_; }

private:
    Color color_{1, 1, 1, 1};
    Handler handler_;
    bool visible_ = false;
    int shows_ = 0;
    int hides_ = 0;
};

}  // namespace pelmora::platform
