// The focus outline over a plain stage layer: what it draws where, and that it takes no presses.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "editor/panels/FocusOutline.h"
#include "editor/panels/PanelTestSupport.h"

namespace pelmora {
namespace {

using testing::CountingLayer;

// A layer painted mid-grey, so white lines and dark halos both stand out.
class GreyLayer : public CountingLayer {
protected:
    // Fills the layer with mid-grey (128), the level the tests expect wherever the outline draws
    // nothing.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(128, 128, 128)); }
};

class FocusOutlineTest : public testing::PanelTest {
protected:
    GreyLayer layer;
    // Created in SetUp with the layer as parent, so the layer owns and deletes it.
    FocusOutline* outline = nullptr;

    void SetUp() override {
        PanelTest::SetUp();
        layer.resize(800, 500);
        outline = new FocusOutline(*model, &layer);
        loadFlatShot();
    }

    // Grabbing the layer also renders its children, the outline included. RGB32 gives plain pixel
    // values to read.
    QImage picture() { return layer.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    std::vector<QPointF> handles() const {
        std::vector<QPointF> points;
        // Uses the fixed 800 by 500 stage, matching the size SetUp gives the layer.
        for (auto p : model->currentLayout()->focusHandles(model->settings().focus, {800, 500}))
            points.push_back({p.x, p.y});
        return points;
    }
    // The backdrop is grey, so the red channel alone tells white, grey and dark halo apart.
    static int level(const QImage& image, QPointF p) { return qRed(image.pixel(p.toPoint())); }
    // The top edge between the top-left corner and the top-middle handle, sampled densely.
    std::vector<int> topEdgeLevels(const QImage& image) const {
        QRectF box;
        for (const QPointF& p : handles()) box = box.isNull() ? QRectF(p, QSizeF(0.001, 0.001)) : box.united(QRectF(p, QSizeF(0.001, 0.001)));
        std::vector<int> levels;
        // Samples run from 20% to 45% of the width, which keeps clear of the corner handle and of
        // the top-middle handle.
        for (double x = box.left() + box.width() * 0.2; x < box.left() + box.width() * 0.45; x += 1)
            levels.push_back(level(image, {x, box.top()}));
        return levels;
    }
};

// The outline must track the layer's geometry, including after a resize.
TEST_F(FocusOutlineTest, FillsItsLayerAndLetsPressesThrough) {
    layer.show();
    EXPECT_EQ(outline->geometry(), layer.rect());
    layer.resize(640, 300);
    EXPECT_EQ(outline->geometry(), QRect(0, 0, 640, 300));
    EXPECT_TRUE(outline->testAttribute(Qt::WA_TransparentForMouseEvents));
    layer.resize(800, 500);
}

TEST_F(FocusOutlineTest, WithTheFocusOnItDrawsASolidLineAndEightWhiteHandles) {
    setFocus({0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});
    const QImage image = picture();
    ASSERT_EQ(handles().size(), 8u);
    // A handle centre must be nearly pure white (at least 250). The line between handles must
    // reach at least 200.
    for (const QPointF& h : handles()) EXPECT_GE(level(image, h), 250) << h.x() << "," << h.y();
    for (int v : topEdgeLevels(image)) EXPECT_GE(v, 200);
    // Inside and outside the area the layer shows through.
    EXPECT_EQ(level(image, {400, 250}), 128);
    EXPECT_EQ(level(image, {20, 20}), 128);
}

TEST_F(FocusOutlineTest, WithTheFocusOffADrawnAreaIsADashedLineWithoutHandles) {
    setFocus({0, 0.4, 0.45, 0.3, 0.3, FocusSettings::Shape::rectangle});
    const QImage image = picture();
    EXPECT_TRUE(outline->handles().empty());
    const auto levels = topEdgeLevels(image);
    // Dashes make the top edge alternate: some samples are white, and some fall below the grey
    // backdrop where the dark halo shows between dashes.
    const auto brightest = *std::max_element(levels.begin(), levels.end());
    const auto darkest = *std::min_element(levels.begin(), levels.end());
    EXPECT_GE(brightest, 200) << "the dashes";
    EXPECT_LT(darkest, 128) << "the halo between the dashes";
    // No handle: a corner handle's centre lies on the outline's rounded corner, not a white dot.
    const QPointF corner = handles().front();
    EXPECT_LT(level(image, corner), 200);
}

TEST_F(FocusOutlineTest, AnArmedUntouchedAreaAndAnEmptyStageShowNothing) {
    setFocus(FocusSettings::off());
    EXPECT_TRUE(outline->outline().isEmpty());
    QImage image = picture();
    // Two points that would differ if anything were drawn must read the same.
    EXPECT_EQ(image.pixel(400, 250), image.pixel(200, 150));

    setFocus({0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});
    model->clear();
    EXPECT_TRUE(outline->outline().isEmpty());
    image = picture();
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) ASSERT_EQ(qRed(image.pixel(x, y)), 128);
}

TEST_F(FocusOutlineTest, ComparingWithTheOriginalHidesTheOutlineAndItsHandlesUntilLetGo) {
    setFocus({0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});
    model->setShowsOriginal(true);
    // While the original is shown, both the outline path and the handle list are empty.
    EXPECT_TRUE(outline->outline().isEmpty());
    EXPECT_TRUE(outline->handles().empty());
    QImage image = picture();
    for (const QPointF& h : handles()) EXPECT_EQ(level(image, h), 128) << h.x() << "," << h.y();
    model->setShowsOriginal(false);
    image = picture();
    // Letting go of the comparison brings back the white handles.
    for (const QPointF& h : handles()) EXPECT_GE(level(image, h), 250) << h.x() << "," << h.y();
}

TEST_F(FocusOutlineTest, ACircularAreaIsAnEllipseThroughTheEdgeMidpointsOfItsHandles) {
    // Width 0.3 and height 0.48 make the box non-square, so the test checks an ellipse rather than
    // a circle.
    setFocus({0.6, 0.5, 0.5, 0.3, 0.48, FocusSettings::Shape::circle});
    QRectF box;
    for (const QPointF& p : handles()) box = box.isNull() ? QRectF(p, QSizeF(0.001, 0.001)) : box.united(QRectF(p, QSizeF(0.001, 0.001)));
    const QPainterPath path = outline->outline();
    EXPECT_NEAR(path.boundingRect().left(), box.left(), 0.5);
    EXPECT_NEAR(path.boundingRect().bottom(), box.bottom(), 0.5);
    // Tests whether the path passes within 1 point of a position. That is true at the four edge
    // midpoints, but not at the box corners, which lie outside the ellipse.
    const auto near = [&](QPointF p) { return path.intersects(QRectF(p - QPointF(1, 1), QSizeF(2, 2))); };
    const QPointF c = box.center();
    for (QPointF mid : {QPointF(c.x(), box.top()), QPointF(box.right(), c.y()), QPointF(c.x(), box.bottom()),
                        QPointF(box.left(), c.y())})
        EXPECT_TRUE(near(mid));
    for (QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        EXPECT_FALSE(near(corner));
    EXPECT_GE(level(picture(), QPointF(c.x(), box.top())), 250) << "a handle on the top of the circle";
}

}  // namespace
}  // namespace pelmora
