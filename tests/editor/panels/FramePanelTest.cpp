// The frame panel's tiles and the background pictures behind them.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/panels/FramePanel.h"
#include "editor/panels/FrameThumbnails.h"
#include "editor/panels/PanelTestSupport.h"

namespace pelmora {
namespace {

using platform::TaskPriority;

class FramePanelTest : public testing::PanelTest {
protected:
    platform::Image shotOf(int width, int height, platform::Pixel8 colour) {
        return testing::solidImage(width, height, colour);
    }
    void putOnStage(const platform::Image& shot) { model->loadShot(shot, shot, false); }
    // The frame pictures' job and its delivery; look thumbnails share the runner, so the
    // frame job is told apart by the pictures it publishes.
    void finishPictures() { thumbnailRunner.runAll(); }
};

TEST_F(FramePanelTest, ShowsOneTilePerFrameStyleInOrderWithItsName) {
    FramePanel panel(*model);
    QStringList names;
    for (const FrameStyle style : allFrameStyles) names << panel.tile(style)->text();
    EXPECT_EQ(names, QStringList({"None", "Window", "Browser", "Stack", "Glass"}));
    EXPECT_EQ(panel.tile(FrameStyle::glass)->toolTip(), "Glass");
}

TEST_F(FramePanelTest, WithoutAShotTheWellsStayBareAndNothingIsRendered) {
    FramePanel panel(*model);
    panel.show();
    EXPECT_EQ(thumbnailRunner.waitingDetached(), 0u);
    for (const FrameStyle style : allFrameStyles) EXPECT_TRUE(panel.tile(style)->picture().isNull());
}

TEST_F(FramePanelTest, ComingOnScreenRendersAllFivePicturesInOneUtilityJobAndTheyFillTogether) {
    putOnStage(shotOf(640, 400, {40, 90, 200, 255}));
    thumbnailRunner.runAll();   // the look thumbnails of the load
    FramePanel panel(*model);
    EXPECT_EQ(thumbnailRunner.waitingDetached(), 0u) << "nothing before the panel is on screen";
    panel.show();
    ASSERT_EQ(thumbnailRunner.waitingPriorities(), std::deque<TaskPriority>{TaskPriority::utility});

    QSignalSpy changes(&panel.thumbnails(), &FrameThumbnails::imagesChanged);
    finishPictures();
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(panel.thumbnails().images().size(), 5u);
    for (const FrameStyle style : allFrameStyles) EXPECT_FALSE(panel.tile(style)->picture().isNull());
    // The bare shot, shrunk to 120 pixels wide with square corners.
    const QImage none = panel.tile(FrameStyle::none)->picture();
    EXPECT_EQ(none.size(), QSize(120, 75));
    EXPECT_EQ(QColor(none.pixel(0, 0)), QColor(40, 90, 200));
}

TEST_F(FramePanelTest, ClickingATileChoosesItsFrameAndMovesTheOutline) {
    putOnStage(shotOf(640, 400, {40, 90, 200, 255}));
    FramePanel panel(*model);
    panel.adjustSize();
    panel.show();
    FrameTile* browser = panel.tile(FrameStyle::browser);
    QTest::mouseClick(browser, Qt::LeftButton, {}, browser->rect().center());
    EXPECT_EQ(model->settings().frame, FrameStyle::browser);
    EXPECT_TRUE(browser->isChosen());
    EXPECT_FALSE(panel.tile(FrameStyle::none)->isChosen());

    // The chosen well carries the accent outline.
    const QImage image = browser->grab().toImage();
    const QRectF well = browser->wellRect();
    const QColor edge = image.pixelColor(QPoint(int(well.center().x()), int(well.top()) + 1));
    const QColor accent = browser->palette().color(QPalette::Highlight);
    EXPECT_NEAR(edge.red(), accent.red(), 30);
    EXPECT_NEAR(edge.blue(), accent.blue(), 30);

    // Choosing the frame in use again still asks the model.
    const std::size_t steps = model->undoStack().size();
    QTest::mouseClick(browser, Qt::LeftButton, {}, browser->rect().center());
    EXPECT_EQ(model->settings().frame, FrameStyle::browser);
    EXPECT_EQ(model->undoStack().size(), steps);
}

TEST_F(FramePanelTest, ANewShotBlanksThePicturesAtOnceAndOnlyTheNewestShotsPicturesArrive) {
    putOnStage(shotOf(640, 400, {200, 30, 30, 255}));
    FramePanel panel(*model);
    panel.show();
    finishPictures();
    ASSERT_EQ(panel.thumbnails().images().size(), 5u);

    putOnStage(shotOf(640, 400, {30, 200, 30, 255}));
    EXPECT_TRUE(panel.thumbnails().images().empty()) << "blank at once";
    EXPECT_TRUE(panel.tile(FrameStyle::window)->picture().isNull());

    // A third shot arrives while the second's pictures render; the second's finish last.
    while (thumbnailRunner.waitingDetached() > 0) thumbnailRunner.runDetached();
    putOnStage(shotOf(640, 400, {30, 30, 200, 255}));
    thumbnailRunner.runMain();   // the second shot's pictures come back now, too late
    EXPECT_TRUE(panel.thumbnails().images().empty());
    finishPictures();
    ASSERT_EQ(panel.thumbnails().images().size(), 5u);
    EXPECT_EQ(QColor(panel.tile(FrameStyle::none)->picture().pixel(3, 3)), QColor(30, 30, 200));
}

TEST_F(FramePanelTest, AClosedPanelDropsThePicturesStillRendering) {
    putOnStage(shotOf(640, 400, {200, 30, 30, 255}));
    auto panel = std::make_unique<FramePanel>(*model);
    panel->show();
    panel.reset();
    finishPictures();   // must not reach the gone panel
    SUCCEED();
}

TEST_F(FramePanelTest, PicturesShowTheFrameAloneWhateverTheShotsSize) {
    const auto narrow = shotOf(60, 40, {240, 240, 240, 255});
    const auto pictures = FrameThumbnails::render(narrow);
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(pictures.at(FrameStyle::none).width(), 60) << "a narrow shot is used unchanged";
    for (const FrameStyle style : {FrameStyle::window, FrameStyle::browser, FrameStyle::stack, FrameStyle::glass})
        EXPECT_GE(pictures.at(style).width(), 60) << rawValue(style);

    // A cancelled refresh stops with what it has.
    platform::Cancellation cancelled;
    cancelled.cancel();
    EXPECT_TRUE(FrameThumbnails::render(narrow, cancelled).empty());
}

TEST_F(FramePanelTest, ADarkShotGetsTheDarkChrome) {
    const auto light = FrameThumbnails::render(shotOf(240, 150, {235, 235, 235, 255}));
    const auto dark = FrameThumbnails::render(shotOf(240, 150, {20, 20, 24, 255}));
    // The title bar's middle, above the shot.
    const auto bar = [](const platform::Image& image) { return image.pixel(image.width() / 2, 3); };
    EXPECT_GT(int(bar(light.at(FrameStyle::window)).r), 128);
    EXPECT_LT(int(bar(dark.at(FrameStyle::window)).r), 128);
}

}  // namespace
}  // namespace pelmora
