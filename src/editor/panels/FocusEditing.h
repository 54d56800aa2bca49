#pragma once

#include <optional>
#include <variant>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <Qt>

#include "look/FocusSettings.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Size.h"

class QWidget;

namespace pelmora {

class EditorModel;
struct RenderLayout;

// Draws, moves and reshapes the focus area with the pointer on the stage layer over the
// picture. It watches the layer's own events: while the focus tool is chosen it takes presses
// and drags (a press in empty space draws, inside the area moves it, on an edge or corner
// reshapes it) and shows by the cursor what a press would do; with any other tool the events
// pass on untouched. Pointer positions are layer points, mapped to the shot through the
// current layout, so the area follows a tilted shot too. A drag is one undo step.
// Main thread only.
class FocusEditing : public QObject {
    Q_OBJECT
public:
    // How close to an edge, in layer points, a press grabs it.
    static constexpr double grabTolerance = 9;
    // How far, in layer points, the pointer travels before a press becomes a drag.
    static constexpr double dragThreshold = 3;

    // What a press does.
    struct Draw {
        platform::Point from;   // shot fractions: the corner where drawing began
        bool operator==(const Draw&) const = default;
    };
    struct Move {
        platform::Point from;     // shot fractions under the press
        platform::Point center;   // the area's centre then
        bool operator==(const Move&) const = default;
    };
    struct Reshape {
        FocusSettings::Edges edges;
        bool operator==(const Reshape&) const = default;
    };
    using Hold = std::variant<Draw, Move, Reshape>;

    // Installs itself on `layer`, whose child it becomes.
    FocusEditing(EditorModel& model, QWidget* layer);

    // What a press at the layer point would grab: a move or a reshape, or nothing (which
    // draws). Nothing while the focus is off or where the point does not map to the shot.
    std::optional<Hold> holdAt(QPointF point, const RenderLayout& layout) const;
    // The cursor that shows what a press at the point would do.
    Qt::CursorShape cursorAt(QPointF point) const;

    // The steps of one press, in layer points; the event filter calls them and so can a test.
    void dragChanged(QPointF location, QPointF start);
    void dragEnded(QPointF location);
    // At a point, or nothing when the pointer left the layer.
    void updateCursor(std::optional<QPointF> point);

    const std::optional<Hold>& hold() const { return hold_; }
    bool hasMoved() const { return moved_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isActive() const;
    platform::Size stageSize() const;
    void apply(const Hold& hold, platform::Point q, bool live);
    void finishDrag();
    void setCursor(Qt::CursorShape shape);

    EditorModel& model_;
    QPointer<QWidget> layer_;
    std::optional<Hold> hold_;
    bool moved_ = false;
    std::optional<QPointF> pressedAt_;
    bool setsCursor_ = false;
};

}  // namespace pelmora
