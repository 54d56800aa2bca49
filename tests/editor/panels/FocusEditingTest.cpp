// Drawing, moving and reshaping the focus area with the pointer on a plain stage layer.
#include <QCursor>
#include <gtest/gtest.h>

#include "editor/panels/FocusEditing.h"
#include "editor/panels/PanelTestSupport.h"

namespace pelmora {
namespace {

using testing::CountingLayer;
using Edges = FocusSettings::Edges;

// Converts a layout point into a QPointF for the test helpers.
QPointF stagePoint(platform::Point p) { return {p.x, p.y}; }

// Fixture that puts a counting layer under the focus editing, selects the focus tool and sets a
// rectangle at strength 0.6 centred at 0.5, 0.5, sized 0.5 by 0.4.
class FocusEditingTest : public testing::PanelTest {
protected:
    QWidget stageView;   // the layer lies inside the stage, as in the window
    // The layer is created with new and parented to stageView, so stageView's destruction deletes
    // it. stageView is declared first, so it exists when this initialiser runs.
    CountingLayer& layer = *new CountingLayer(&stageView);
    std::unique_ptr<FocusEditing> editing;

    void SetUp() override {
        PanelTest::SetUp();
        // The layer gets its 800 by 500 size before the editing attaches, so stage() already
        // matches the geometry the layout is asked about.
        layer.resize(800, 500);
        editing = std::make_unique<FocusEditing>(*model, &layer);
        loadFlatShot();
        model->selectTool(EditorTool::focus);
        setFocus({0.6, 0.5, 0.5, 0.4, 0.3, FocusSettings::Shape::rectangle});
    }
    void TearDown() override {
        // The editing object is destroyed before the base fixture tears down the model it refers
        // to.
        editing.reset();
        PanelTest::TearDown();
    }

    // The stage size passed to every layout query is the layer's current size.
    platform::Size stage() const { return {double(layer.width()), double(layer.height())}; }

    // The area's handles on the stage, from the layout itself: top-left first, clockwise
    // order does not matter here, so they are looked up by position.
    std::vector<QPointF> handles() const {
        std::vector<QPointF> points;
        for (auto p : model->currentLayout()->focusHandles(model->settings().focus, stage()))
            points.push_back(stagePoint(p));
        return points;
    }
    // Each handle becomes a 0.001-square rect because QRectF::united ignores null rectangles. The
    // null seed is therefore dropped on the first union, leaving the handles' bounding box.
    QRectF areaOnStage() const {
        const auto h = handles();
        QRectF box(h.front(), QSizeF());
        for (const QPointF& p : h) box = box.united(QRectF(p, QSizeF(0.001, 0.001)));
        return box;
    }
    // Maps a stage point into the shot's coordinates, the space the focus settings are stored in,
    // so expectations can be written directly against them.
    platform::Point shotAt(QPointF p) const { return *model->currentLayout()->shotPoint({p.x(), p.y()}, stage()); }
};

TEST_F(FocusEditingTest, ADragFromEmptySpaceDrawsTheAreaBetweenPressAndReleaseAsOneUndoStep) {
    const auto before = model->settings().focus;
    const std::size_t steps = model->undoStack().size();
    const QRectF area = areaOnStage();
    // This start point lies 60 by 40 points up and left of the area, far past any grab band, so
    // the press lands in empty space. The end point lies inside the old area.
    const QPointF from = area.topLeft() - QPointF(60, 40);
    const QPointF to = area.topLeft() + QPointF(40, 30);

    testing::drag(layer, from, to);

    const auto a = shotAt(from);
    const auto b = shotAt(to);
    const auto focus = model->settings().focus;
    // The drawn box is normalised: each edge takes the smaller or larger of the two mapped points,
    // whichever way the drag ran.
    EXPECT_NEAR(focus.left(), std::min(a.x, b.x), 1e-9);
    EXPECT_NEAR(focus.right(), std::max(a.x, b.x), 1e-9);
    EXPECT_NEAR(focus.top(), std::min(a.y, b.y), 1e-9);
    EXPECT_NEAR(focus.bottom(), std::max(a.y, b.y), 1e-9);
    EXPECT_EQ(model->undoStack().size(), steps + 1);
    EXPECT_FALSE(model->isGestureHeld());
    model->undo();
    EXPECT_EQ(model->settings().focus, before);
    // The press was handled by the focus editing and never reached the layer's own handler.
    EXPECT_EQ(layer.presses, 0) << "the focus tool keeps presses from the stage";
}

TEST_F(FocusEditingTest, ADragFromInsideMovesTheAreaKeepingItsSizeAsOneUndoStep) {
    const auto before = model->settings().focus;
    const std::size_t steps = model->undoStack().size();
    // The press starts off-centre but well inside the area, away from the edge and corner bands.
    const QPointF from = areaOnStage().center() + QPointF(20, 10);
    const QPointF to = from + QPointF(-100, 50);

    testing::drag(layer, from, to);

    const auto a = shotAt(from);
    const auto b = shotAt(to);
    const auto focus = model->settings().focus;
    // The move is measured in shot coordinates. The new centre equals the old one plus the
    // difference between the mapped end and start points.
    EXPECT_NEAR(focus.x, before.x + b.x - a.x, 1e-9);
    EXPECT_NEAR(focus.y, before.y + b.y - a.y, 1e-9);
    EXPECT_EQ(focus.width, before.width);
    EXPECT_EQ(focus.height, before.height);
    EXPECT_EQ(model->undoStack().size(), steps + 1);
    model->undo();
    EXPECT_EQ(model->settings().focus, before);
}

TEST_F(FocusEditingTest, ADragFromAnEdgeMovesOnlyThatEdgeAsOneUndoStep) {
    const auto before = model->settings().focus;
    const std::size_t steps = model->undoStack().size();
    const QRectF area = areaOnStage();
    // Within the grab band, a few points outside the right edge.
    const QPointF from(area.right() + 5, area.center().y());
    // The drag's 33-point vertical part must leave the top and bottom edges untouched.
    const QPointF to = from + QPointF(70, 33);

    testing::drag(layer, from, to);

    const auto focus = model->settings().focus;
    EXPECT_NEAR(focus.left(), before.left(), 1e-9);
    EXPECT_NEAR(focus.right(), shotAt(to).x, 1e-9);
    EXPECT_NEAR(focus.top(), before.top(), 1e-9);
    EXPECT_NEAR(focus.bottom(), before.bottom(), 1e-9);
    EXPECT_EQ(model->undoStack().size(), steps + 1);
    model->undo();
    EXPECT_EQ(model->settings().focus, before);
}

TEST_F(FocusEditingTest, ADragFromACornerMovesBothOfItsEdges) {
    const auto before = model->settings().focus;
    const QRectF area = areaOnStage();
    const QPointF to = area.topLeft() + QPointF(-30, -20);

    // The press lands 2 points inside the top-left corner, within the corner's grab zone.
    testing::drag(layer, area.topLeft() + QPointF(2, 2), to);

    const auto focus = model->settings().focus;
    EXPECT_NEAR(focus.left(), shotAt(to).x, 1e-9);
    EXPECT_NEAR(focus.top(), shotAt(to).y, 1e-9);
    EXPECT_NEAR(focus.right(), before.right(), 1e-9);
    EXPECT_NEAR(focus.bottom(), before.bottom(), 1e-9);
}

TEST_F(FocusEditingTest, NothingChangesBeforeThePointerHasTravelledThreePoints) {
    const auto before = model->settings().focus;
    const QPointF from = areaOnStage().center();
    testing::press(layer, from);
    // An offset of (3, 0) is exactly 3 points, so the threshold counts a travel of 3 as enough to
    // start.
    testing::moveHeld(layer, from + QPointF(2, 2));   // 2.83 points
    EXPECT_EQ(model->settings().focus, before);
    EXPECT_FALSE(model->isGestureHeld());
    testing::moveHeld(layer, from + QPointF(3, 0));
    EXPECT_NE(model->settings().focus, before);
    // Once the threshold is passed the model holds a gesture, so the live changes can be folded
    // into one undo step on release.
    EXPECT_TRUE(model->isGestureHeld()) << "the live changes wait for one step";
    testing::release(layer, from + QPointF(3, 0));
    EXPECT_FALSE(model->isGestureHeld());
}

TEST_F(FocusEditingTest, AClickInEmptySpaceCentresTheAreaThereAndAClickInsideChangesNothing) {
    const auto before = model->settings().focus;
    // A press and a release 1 point apart stay under the travel threshold, so they count as a
    // click. Inside the area, that click leaves the settings unchanged.
    testing::press(layer, areaOnStage().center());
    testing::release(layer, areaOnStage().center() + QPointF(1, 1));
    EXPECT_EQ(model->settings().focus, before);

    const QPointF click = areaOnStage().topLeft() - QPointF(50, 50);
    testing::press(layer, click);
    testing::release(layer, click);
    const auto focus = model->settings().focus;
    // The area's x and y equal the click's shot position, which means x and y hold the centre. The
    // width is kept.
    EXPECT_NEAR(focus.x, shotAt(click).x, 1e-9);
    EXPECT_NEAR(focus.y, shotAt(click).y, 1e-9);
    EXPECT_EQ(focus.width, before.width);
}

TEST_F(FocusEditingTest, WithTheFocusOffEveryPressDrawsAndAClickTurnsItOnAtMediumStrength) {
    // Strength 0 means the focus is off. A click inside the kept area then turns it on at 0.6
    // instead of leaving it alone.
    setFocus({0, 0.5, 0.5, 0.3, 0.3, FocusSettings::Shape::rectangle});
    const QPointF inside = areaOnStage().center();
    testing::press(layer, inside);
    testing::release(layer, inside);
    EXPECT_DOUBLE_EQ(model->settings().focus.strength, 0.6);

    setFocus({0, 0.5, 0.5, 0.3, 0.3, FocusSettings::Shape::rectangle});
    const QPointF from = areaOnStage().center();
    testing::drag(layer, from, from + QPointF(120, 80));
    const auto focus = model->settings().focus;
    // While the focus is off, a drag from inside draws a new area rather than moving the old one,
    // so its left edge starts where the drag began.
    EXPECT_NEAR(focus.left(), shotAt(from).x, 1e-9) << "a drag from inside draws while the focus is off";
    EXPECT_DOUBLE_EQ(focus.strength, 0.6);
}

TEST_F(FocusEditingTest, WithAnotherToolPressesReachTheStageAndTheCursorStaysAlone) {
    model->selectTool(EditorTool::angle);
    const auto before = model->settings().focus;
    testing::drag(layer, {20, 20}, {200, 200});
    testing::hoverAt(layer, areaOnStage().center());
    EXPECT_EQ(model->settings().focus, before);
    // With another tool chosen, the one press of the drag reaches the layer's own handler.
    EXPECT_EQ(layer.presses, 1);
    // The editing never called setCursor on the layer, so the attribute is still clear.
    EXPECT_FALSE(layer.testAttribute(Qt::WA_SetCursor));
}

TEST_F(FocusEditingTest, TheCursorShowsWhatAPressWouldDo) {
    const QRectF a = areaOnStage();
    struct Case {
        const char* where;
        QPointF point;
        Qt::CursorShape cursor;
    };
    // These cases bound the grab band. Edges answer at 4 and 8 points on either side, and 10
    // points right of the right edge is already past the band.
    const Case cases[] = {
        {"far outside", a.topLeft() - QPointF(40, 40), Qt::CrossCursor},
        {"inside", a.center(), Qt::OpenHandCursor},
        {"left edge", {a.left() - 4, a.center().y()}, Qt::SizeHorCursor},
        {"right edge", {a.right() + 8, a.center().y()}, Qt::SizeHorCursor},
        {"top edge", {a.center().x(), a.top() + 4}, Qt::SizeVerCursor},
        {"bottom edge", {a.center().x(), a.bottom() - 8}, Qt::SizeVerCursor},
        {"top-left corner", a.topLeft(), Qt::SizeFDiagCursor},
        {"bottom-right corner", a.bottomRight(), Qt::SizeFDiagCursor},
        {"top-right corner", a.topRight(), Qt::SizeBDiagCursor},
        {"bottom-left corner", a.bottomLeft() + QPointF(3, -3), Qt::SizeBDiagCursor},
        {"just past the grab band", {a.right() + 10, a.center().y()}, Qt::CrossCursor},
    };
    for (const Case& c : cases) {
        testing::hoverAt(layer, c.point);
        EXPECT_EQ(layer.cursor().shape(), c.cursor) << c.where;
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&layer, &leave);
    // Leaving the layer restores the default arrow.
    EXPECT_EQ(layer.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FocusEditingTest, TheCursorIsTheCrosshairWhileTheFocusIsOffOrNoShotIsOnStage) {
    setFocus({0, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});
    testing::hoverAt(layer, areaOnStage().center());
    EXPECT_EQ(layer.cursor().shape(), Qt::CrossCursor);

    setFocus({0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});
    // The centre is taken before clearing, while the layout still yields handles for the shot.
    const QPointF centre = areaOnStage().center();
    model->clear();
    model->selectTool(EditorTool::focus);
    testing::hoverAt(layer, centre);
    EXPECT_EQ(layer.cursor().shape(), Qt::CrossCursor);
}

TEST_F(FocusEditingTest, ChoosingAnotherToolGivesTheLayerItsOwnCursorBack) {
    // Hovering over the area makes the editing set a cursor on the layer.
    testing::hoverAt(layer, areaOnStage().center());
    ASSERT_TRUE(layer.testAttribute(Qt::WA_SetCursor));
    model->selectTool(EditorTool::angle);
    // Switching tools unsets the cursor, so the layer falls back to its own.
    EXPECT_FALSE(layer.testAttribute(Qt::WA_SetCursor));
}

TEST_F(FocusEditingTest, ASmallAreaKeepsItsInsideMovable) {
    // A 0.08 by 0.08 area is small enough that its edge bands could reach the middle. The centre
    // must still give the move cursor.
    setFocus({0.6, 0.5, 0.5, 0.08, 0.08, FocusSettings::Shape::rectangle});
    testing::hoverAt(layer, areaOnStage().center());
    EXPECT_EQ(layer.cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(FocusEditingTest, OnATiltedShotTheDrawnAreaFollowsTheInverseOfTheTilt) {
    auto settings = model->settings();
    settings.tilt = {-14, 9, 0, 2.2};
    model->setSettings(settings);
    const QPointF from(300, 180);
    const QPointF to(460, 300);
    // The shot points are mapped after the tilt is applied, so they account for it.
    const auto a = shotAt(from);
    const auto b = shotAt(to);
    // The focus is set off so that the drag draws wherever it starts.
    setFocus({0, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});

    testing::drag(layer, from, to);

    const auto focus = model->settings().focus;
    EXPECT_NEAR(focus.left(), std::min(a.x, b.x), 1e-9);
    EXPECT_NEAR(focus.bottom(), std::max(a.y, b.y), 1e-9);
}

}  // namespace
}  // namespace pelmora
