#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace pelmora {

namespace platform {
struct ViewPalette;
}

// One key, or a short key combination, as a small rounded cap. The cap keeps the key as the
// design writes it ("⌘", "⇧ space") and shows it as this desktop names it ("Ctrl", "Shift+space").
class Keycap : public QWidget {
    Q_OBJECT
public:
    explicit Keycap(std::string_view key, QWidget* parent = nullptr);

    const std::string& key() const { return key_; }
    QString label() const { return labelFor(key_); }
    QSize sizeHint() const override;

    // The label a key shows here.
    static QString labelFor(std::string_view key);
    // The cap's size around `label`, and the cap drawn into `rect`.
    static QSizeF capSize(const QString& label);
    static void draw(QPainter& painter, const QRectF& rect, const QString& label, const platform::ViewPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string key_;
};

// One part of a line of text with key caps.
struct InlinePart {
    enum class Kind { text, secondaryText, keycap };
    Kind kind = Kind::text;
    QString text;   // a text's words; for a key cap, the key as the design writes it

    static InlinePart plain(QString text) { return {Kind::text, std::move(text)}; }
    static InlinePart secondary(QString text) { return {Kind::secondaryText, std::move(text)}; }
    static InlinePart key(std::string_view key) { return {Kind::keycap, QString::fromUtf8(key)}; }
    // What the part shows: its words, or a key cap's key as this desktop names it.
    QString label() const;
    bool operator==(const InlinePart&) const = default;
};

// Texts and key caps in one line, vertically centred, a fixed spacing apart. Texts are set in
// `font`; key caps keep their own font and colour. It never wraps: its width is its parts'.
class InlineRun {
public:
    InlineRun() = default;
    InlineRun(std::vector<InlinePart> parts, QFont font, double spacing);

    const std::vector<InlinePart>& parts() const { return parts_; }
    QSizeF size() const { return size_; }
    // Each part's rectangle, relative to the run's top-left corner.
    const std::vector<QRectF>& partRects() const { return rects_; }
    bool isEmpty() const { return parts_.empty(); }

    // Draws the run with its top-left corner at `origin`; plain texts in `textColor`.
    void draw(QPainter& painter, const QPointF& origin, const platform::ViewPalette& palette,
              const QColor& textColor) const;

private:
    std::vector<InlinePart> parts_;
    QFont font_;
    std::vector<QRectF> rects_;
    QSizeF size_;
};

}  // namespace pelmora
