#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "look/BeautifySettings.h"
#include "look/MyLooks.h"
#include "look/SavedLook.h"
#include "look/ScreenshotColors.h"

namespace pelmora {

// A named recipe for a whole composition. Fourteen are built in; the user's saved looks
// follow them in all(). A look is never stored itself.
struct Look {
    std::string id;
    std::string name;
    bool derivesBackground = false;   // the backdrop is matched to the screenshot
    double padding = 0;
    double cornerRadius = 0;
    ShadowSettings shadow;
    Background background;
    TiltSettings tilt;
    FocusSettings focus;
    LightSettings light;
    InsetSettings inset;
    EdgeSettings edge;
    GrainSettings grain;
    GlowSettings glow;
    SheenSettings sheen;
    // When present the backdrop is turned to the screenshot's dominant hue plus this many degrees.
    std::optional<double> hueOffset;
    // When present it replaces the frame passed to settings().
    std::optional<FrameStyle> frame;

    // Member by member; id and name by canonical equivalence.
    friend bool operator==(const Look& a, const Look& b);

    // Which look a new screenshot opens on, and whether the habit look chose it.
    struct Start {
        std::size_t index = 0;
        bool fromHabit = false;
        bool operator==(const Start&) const = default;
    };

    // The fourteen built-in looks, made once.
    static const std::vector<Look>& builtIn();

    // A mesh of a base colour with a highlight at the top left and shade at the bottom right,
    // from 0xRRGGBB colours.
    static Background meshBackground(std::uint32_t highlight, std::uint32_t base, std::uint32_t shade);

    // The built-in looks followed by the saved looks of the store, made anew on every call.
    static std::vector<Look> all(MyLooks& store = MyLooks::shared());

    // The position in all() of the first look with the id; 0 (Plain) when none has it.
    static std::size_t index(std::string_view id, MyLooks& store = MyLooks::shared());

    // The default look when it still exists, else the habit look when it exists, else by the
    // screenshot: Studio when it is light, Match when it is dark and colourful, Sky when it is
    // dark and colourless.
    static Start startIndex(const ScreenshotColors& screenshot,
                            std::optional<std::string_view> defaultLook,
                            std::optional<std::string_view> habitLook,
                            MyLooks& store = MyLooks::shared());

    // The composition this look gives for a screenshot (none: the look's own backdrop), the
    // frame currently set, and whether looks are shown flat. Nothing is clamped.
    BeautifySettings settings(const std::optional<ScreenshotColors>& screenshot, FrameStyle frame,
                              bool flat) const;

    // The look that stands for a saved look in all().
    static Look fromSaved(const SavedLook& saved);
};

}  // namespace pelmora
