#pragma once

#include <filesystem>
#include <optional>

#include <QRawFont>
#include <QString>

#include "platform/graphics/Path.h"
#include "platform/geometry/Rect.h"

namespace pelmora::platform {

// The bytes of the font file `file`, read without waiting on it (a named pipe there is
// refused, not read) and only when it is a regular file of at most 64 MB, which every font
// is; empty otherwise. Any thread.
QByteArray readFontFile(const std::filesystem::path& file);

// A font at a fractional pixel size whose text is drawn as a path. Advances, metrics and
// outlines are read in the font's own design units and scaled, without hinting or
// rounding, so a size of 25.65 pixels is exactly that, whatever the screen's resolution.
class Font {
public:
    // The interface font (DejaVu Sans, which the install script provides; the system's
    // general font when that file is missing). Nothing for a size that is not positive and
    // finite or when no font can be loaded.
    static std::optional<Font> userInterface(double pixelSize);

    double pixelSize() const { return pixelSize_; }
    // Distances from the baseline to the font's top and bottom, both positive.
    double ascent() const { return design_.ascent() * unit(); }
    double descent() const { return design_.descent() * unit(); }

    // The sum of the glyph advances of one line, kerning included.
    double advanceWidth(const QString& text) const;
    // The box of the glyphs' ink with the baseline origin at (0, 0), y up.
    Rect glyphBounds(const QString& text) const;
    // The outlines of one line of text with its baseline origin at `origin`, upright in a
    // y-up space; fill it by non-zero winding.
    Path path(const QString& text, Point origin) const;

private:
    Font(QRawFont design, double pixelSize) : design_(std::move(design)), pixelSize_(pixelSize) {}
    // Pixels per design unit.
    double unit() const { return pixelSize_ / design_.pixelSize(); }
    // The line's outlines in pixels, baseline origin at (0, 0), y down as fonts have it.
    QPainterPath glyphPath(const QString& text) const;

    QRawFont design_;  // loaded at one pixel per design unit
    double pixelSize_;
};

}  // namespace pelmora::platform
