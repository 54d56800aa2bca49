// The editor window's stage, its size on the screen and pictures of it.
#include "editor/window/EditorWindowTestSupport.h"
#include "editor/window/TipView.h"
#include "editor/window/ToastView.h"
#include "kit/ProminentButton.h"

namespace pelmora::testing {
namespace {

// ---- The stage ----

TEST_F(EditorWindow, TheEmptyStageCentresTheDropPromptAboveASmallBottomInset) {
    // The empty stage keeps an inset of 24 and centres the prompt in its content rect.
    EXPECT_EQ(stage().bottomInset(), 24);
    ASSERT_TRUE(stage().dropPrompt()->isVisible());
    EXPECT_EQ(QRectF(stage().dropPrompt()->geometry()).center().toPoint(), stage().contentRect().center().toPoint());
    EXPECT_FALSE(stage().overlay()->isVisible());
}

TEST_F(EditorWindow, AShotWithoutItsFirstPreviewPromptsOnlyOnceThatRenderFailedWithTheTallInset) {
    const auto shot = solidImage(640, 400, {200, 210, 220, 255});
    // false brings no toast; the shot is on the stage before any render finishes.
    editor->loadShot(shot, shot, false);
    EXPECT_FALSE(editor->preview());
    EXPECT_FALSE(stage().dropPrompt()->isVisible()) << "its picture is still being drawn";
    // With a shot the inset grows to 96, even before its first picture.
    EXPECT_EQ(stage().bottomInset(), 96);
    EXPECT_EQ(stage().contentRect().bottom(), stage().height() - 96);

    // The renderer fails before the renders finish, so no first preview comes and the prompt
    // returns.
    renderer.fails = true;
    finishAllRenders();
    EXPECT_FALSE(editor->preview());
    EXPECT_TRUE(stage().dropPrompt()->isVisible());
    EXPECT_EQ(QRectF(stage().dropPrompt()->geometry()).center().toPoint(), stage().contentRect().center().toPoint());
}

// An image opened into the empty editor (a file given at launch, a drop, a paste): from the
// request to its first picture the stage waits, without the prompt, whatever step it is at.
TEST_F(EditorWindow, TheDropPromptStaysAwayWhileAnArrivalIsPendingAndComesBackWhenItFails) {
    ASSERT_TRUE(stage().dropPrompt()->isVisible());
    editor->loadImage(ScreenshotImage::Pasted::file(pngFile("Opened.png", 64, 40)));
    EXPECT_FALSE(stage().dropPrompt()->isVisible()) << "while the file is read";
    // runDetached reads the file; runMain then puts it on the stage.
    runner.runDetached();
    EXPECT_FALSE(stage().dropPrompt()->isVisible()) << "read, not yet on the stage";
    runner.runMain();
    ASSERT_TRUE(editor->source());
    EXPECT_FALSE(editor->preview());
    EXPECT_FALSE(stage().dropPrompt()->isVisible()) << "on the stage, its picture being drawn";
    finishAllRenders();
    ASSERT_TRUE(editor->preview());
    EXPECT_FALSE(stage().dropPrompt()->isVisible());

    editor->clear();
    ASSERT_TRUE(stage().dropPrompt()->isVisible());
    // A file named as a PNG whose bytes are not an image.
    editor->loadImage(ScreenshotImage::Pasted::file(writeFile(path("notes.png"), {'n', 'o', 't', 'e', 's'})));
    EXPECT_FALSE(stage().dropPrompt()->isVisible());
    // The read fails, no source arrives, and the empty stage prompts again.
    runner.runAll();
    EXPECT_FALSE(editor->source());
    EXPECT_TRUE(stage().dropPrompt()->isVisible()) << "nothing came: the empty stage prompts again";
}

TEST_F(EditorWindow, ThePictureIsFittedAndItsLayersShareItsFrame) {
    shotOnStage();   // previews are 4 × 3
    const QRectF area = stage().contentRect();
    const QRectF picture = stage().pictureRect();
    EXPECT_NEAR(picture.width() / picture.height(), 4.0 / 3.0, 0.01);
    // Fitted: one side matches the area within a pixel while the other fits inside.
    EXPECT_TRUE(std::abs(picture.height() - area.height()) < 1 || std::abs(picture.width() - area.width()) < 1);
    EXPECT_EQ(picture.center().toPoint(), area.center().toPoint());
    // Overlay and backdrop take the picture's exact frame.
    EXPECT_EQ(stage().overlay()->geometry(), picture.toRect());
    EXPECT_EQ(stage().backdrop()->geometry(), picture.toRect());
    EXPECT_FALSE(stage().dropPrompt()->isVisible());
}

TEST_F(EditorWindow, ComparingShowsTheUnbalancedShotFittedIntoTheSameArea) {
    // A 300 × 600 portrait, so its height is what fills the area.
    const auto shot = solidImage(300, 600, {200, 210, 220, 255});
    editor->loadShot(shot, shot, false);
    finishAllRenders();
    editor->setShowsOriginal(true);
    // Comparing shows the original shot, 300 wide.
    EXPECT_EQ(stage().shownImage()->width(), 300);
    EXPECT_NEAR(stage().pictureRect().height(), stage().contentRect().height(), 1);
    EXPECT_EQ(stage().overlay()->geometry(), stage().pictureRect().toRect());
}

TEST_F(EditorWindow, TheCheckerboardShowsOnlyForATransparentBackdrop) {
    shotOnStage();
    EXPECT_FALSE(stage().backdrop()->showsChecker());
    auto settings = editor->settings();
    // A default-constructed Background turns the checker on.
    settings.background = Background();
    editor->setSettings(settings);
    EXPECT_TRUE(stage().backdrop()->showsChecker());
}

TEST_F(EditorWindow, TheStageReportsItsInnerAreaInDevicePixels) {
    // At scale 2 each side doubles: 900 × 500 becomes 1800 × 1000.
    EXPECT_EQ(EditorStage::devicePixels({900, 500}, 2), (platform::Size{1800, 1000}));
    const QRectF area = stage().contentRect();
    EXPECT_EQ(editor->stageSize(), (platform::Size{area.width(), area.height()}));
}

TEST_F(EditorWindow, TheWindowKeepsItsMinimumAndGrowsToFourK) {
    shotOnStage();
    controller->window()->resize(200, 100);
    // Asking for 200 × 100 leaves the window at its 720 × 520 minimum.
    EXPECT_EQ(controller->window()->size(), QSize(720, 520));
    // The stage is the window less 36 across and 18 plus the 96 inset down: 684 × 406.
    EXPECT_EQ(editor->stageSize(), (platform::Size{720 - 36, 520 - 18 - 96}));
    controller->window()->resize(3840, 2160);
    // At 3840 × 2160 the same subtraction gives 3804 × 2046.
    EXPECT_EQ(editor->stageSize(), (platform::Size{3840 - 36, 2160 - 18 - 96}));
    EXPECT_TRUE(editor->source()) << "the stage keeps its shot";
    EXPECT_EQ(stage().overlay()->geometry(), stage().pictureRect().toRect());
}

TEST_F(EditorWindow, TheWindowOpensAtItsSizeWithinItsScreenAndFocusToolKeepsItFromMovingByItsBackground) {
    // 980 x 660 where the screen has room; never beyond the screen's free area, title bar included.
    QWidget* window = controller->window();
    const QRect available = window->screen()->availableGeometry();
    const QMargins frame = platform::frameAllowance(window);
    // Only a screen of at least 1100 × 800 is expected to give the full 980 × 660.
    if (available.width() >= 1100 && available.height() >= 800) {
        EXPECT_EQ(window->size(), QSize(980, 660));
    } else {
        // The test screen is smaller than the window's own size: it takes the whole free area.
        EXPECT_GE(window->width(), std::min(980, available.width() - 40));
    }
    // The frame allowance is added so the title bar also lies within the free area.
    EXPECT_TRUE(available.contains(QRect(window->pos(), window->size().grownBy(frame))));
    EXPECT_TRUE(stage().isMovableByBackground());
    // '3' chooses the focus tool, which stops the window from moving by its background; '1' brings
    // that back.
    key('3');
    EXPECT_FALSE(stage().isMovableByBackground());
    key('1');
    EXPECT_TRUE(stage().isMovableByBackground());
}

TEST_F(EditorWindow, TheFeedbackButtonRunsItsAction) {
    int runs = 0;
    controller->setFeedbackAction([&runs] { ++runs; });
    auto* button = controller->feedbackButton();
    // The capsule's centre, mapped into window coordinates, so the press is delivered to the
    // window as a user's would be.
    const QPoint centre = button->mapTo(controller->window(), button->capsuleRect().center().toPoint());
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(button->toolTip().toStdString(), TitlebarFeedbackButton::helpText);
}

TEST_F(EditorWindow, ShowingTheViewAsksForAFreshPreview) {
    shotOnStage();
    // A later generation after hide and show means a new preview was asked for.
    const qint64 generation = editor->renderGeneration();
    controller->window()->hide();
    controller->window()->show();
    EXPECT_GT(editor->renderGeneration(), generation);
}

// ---- Pictures ----

class EditorWindowWithItsBar : public EditorWindow {
protected:
    void SetUp() override {
        realBar = true;
        EditorWindow::SetUp();
    }
    // Found by class in the view and dereferenced without a check.
    EditorBar& bar() { return *controller->view()->findChild<EditorBar*>(); }
};

TEST_F(EditorWindowWithItsBar, TheBarAndItsButtonsLieInsideTheWindowAtEverySize) {
    shotOnStage();
    // The 720 × 520 minimum, the opening size and a large one.
    for (const QSize size : {QSize(720, 520), QSize(980, 660), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        controller->window()->resize(size);
        QCoreApplication::processEvents();
        const QRect view = controller->view()->rect();
        // The bar's widget covers the whole view at every size.
        EXPECT_EQ(bar().geometry(), view);
        ASSERT_FALSE(bar().barRect().isEmpty());
        EXPECT_TRUE(view.contains(bar().barRect()));
        for (QWidget* button : std::initializer_list<QWidget*>{bar().exportButton(), bar().compareButton(),
                                                              bar().button(EditorBar::Button::copy)}) {
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isVisible());
            // Each button's rect is mapped into view coordinates before the containment check.
            const QRect inView(button->mapTo(controller->view(), QPoint()), button->size());
            EXPECT_TRUE(view.contains(inView)) << inView.x() << "," << inView.y();
        }
    }
}

TEST_F(EditorWindowWithItsBar, ClickingExportInTheBarOpensTheSheet) {
    shotOnStage();
    QWidget* exportButton = bar().exportButton();
    QTest::mouseClick(window(), Qt::LeftButton, {},
                      exportButton->mapTo(controller->window(), exportButton->rect().center()));
    // runMain lets the sheet appear after the click's queued work.
    runner.runMain();
    EXPECT_EQ(exportSheet.shown.size(), 1u);
}

TEST_F(EditorWindowWithItsBar, TheStageAboveTheBarStillTakesThePointer) {
    shotOnStage();
    // With the bar over the whole view, a click on the picture's centre still reaches the stage
    // and picks the angle tool.
    click(pictureCentre());
    EXPECT_EQ(editor->tool(), EditorTool::angle);
}

class EditorWindowPictures : public EditorWindow {
protected:
    void SetUp() override {
        // Real renders and the real bar, so the written pictures show what a user would see.
        realRenders = true;
        realBar = true;
        EditorWindow::SetUp();
    }

    // Something like a small app window: a title strip and a few lines of content.
    static platform::Image mockScreenshot() {
        QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(250, 250, 252));
        QPainter p(&image);
        p.fillRect(0, 0, 640, 36, QColor(228, 230, 236));
        const QColor dots[] = {QColor(240, 90, 80), QColor(245, 190, 60), QColor(90, 200, 90)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(dots[i]);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(20 + i * 20, 18), 6, 6);
        }
        // Eight rows 36 apart, their widths cycling through 560, 470 and 380.
        for (int row = 0; row < 8; ++row) p.fillRect(40, 70 + row * 36, 560 - (row % 3) * 90, 14, QColor(200, 206, 220));
        p.fillRect(40, 360, 120, 24, QColor(60, 120, 240));
        p.end();
        return *platform::Image::fromQImage(image);
    }
};

TEST_F(EditorWindowPictures, EmptyAndWithAShotLightAndDark) {
    // Each call is expected to write four pictures.
    EXPECT_EQ(testing_support::writeViewPictures(*controller->view(), "EditorWindow-empty").size(), 4);
    const auto shot = mockScreenshot();
    editor->loadShot(shot, shot, false);
    finishAllRenders();
    ASSERT_TRUE(editor->preview());
    EXPECT_EQ(testing_support::writeViewPictures(*controller->view(), "EditorWindow-shot").size(), 4);
    editor->selectTool(EditorTool::angle);
    EXPECT_EQ(testing_support::writeViewPictures(*controller->view(), "EditorWindow-angle").size(), 4);
    editor->selectTool(std::nullopt);

    // The picture fills the stage's inner area at its aspect, over the stage colour.
    const QImage drawn = testing_support::drawView(*controller->view(), 1, testing_support::Appearance::light);
    const QPoint centre = stage().pictureRect().center().toPoint();
    // The picture's centre is not the stage colour, while a point 3 pixels in at mid height is.
    EXPECT_NE(drawn.pixelColor(centre), EditorView::stageColor(platform::ViewPalette::from(platform::lightViewPalette())));
    EXPECT_EQ(drawn.pixelColor(3, drawn.height() / 2).rgb(),
              EditorView::stageColor(platform::ViewPalette::from(platform::lightViewPalette())).rgb());
}

// An arriving shot brings its toast; the tip takes the same place once the toast has gone, and
// on its way out it is drawn only above its own place, never over the bar.
TEST_F(EditorWindowPictures, ToastThenTipInTheSamePlaceAndTheTipLeavingAboveTheBar) {
    const auto shot = mockScreenshot();
    // true brings the shot's toast.
    editor->loadShot(shot, shot, true);
    finishAllRenders();
    EditorBar& bar = *controller->view()->findChild<EditorBar*>();
    ASSERT_TRUE(bar.toastView());
    ASSERT_FALSE(bar.tipView());
    const QRect toastPlace = bar.toastView()->geometry();
    EXPECT_EQ(testing_support::writeViewPictures(*controller->view(), "EditorWindow-toast").size(), 4);

    scheduler.advance(1600ms);
    ASSERT_FALSE(bar.toastView());
    ASSERT_TRUE(bar.tipView());
    // The tip's bottom matches the toast's, as the check's message states.
    EXPECT_EQ(bar.tipView()->geometry().bottom(), toastPlace.bottom()) << "the tip stands where the toast stood";
    EXPECT_EQ(testing_support::writeViewPictures(*controller->view(), "EditorWindow-tip").size(), 4);

    // The shortcuts button pulses while a callout shows; still, the bar draws the same each time.
    auto calm = editor->guidance();
    calm.callout = std::nullopt;
    editor->setGuidance(calm);
    const QRect barArea = bar.barRect();
    // The view drawn with the tip at rest, to compare the bar against below.
    const QImage withTip = testing_support::drawView(*controller->view(), 1, testing_support::Appearance::light);
    const QRect place = bar.tipView()->geometry();
    const int half = place.height() / 2;
    // Half the tip's height must exceed the 8 pixel gap above the bar, so the halfway slide
    // reaches past it.
    ASSERT_GT(half, 8);
    platform::Motion::setAnimationsOff(false);
    auto guidance = editor->guidance();
    guidance.tip = std::nullopt;
    editor->setGuidance(guidance);
    // By hand, to where it has slid down by half its height: further than the gap above the bar.
    const auto slid = [&] {
        const auto drawn = bar.picturesOnShow(TipView::staticMetaObject);
        return drawn.empty() || drawn.front().top() >= place.top() + half;
    };
    for (QVariantAnimation* run : bar.findChildren<QVariantAnimation*>()) {
        // Stopped runs and endless loops are skipped.
        if (run->state() != QAbstractAnimation::Running || run->loopCount() < 0) continue;
        // Each run is stepped 1 ms at a time until the tip's picture has slid down by half.
        for (int ms = 1; ms < run->duration() && !slid(); ++ms) run->setCurrentTime(ms);
    }
    ASSERT_FALSE(bar.picturesOnShow(TipView::staticMetaObject).empty());
    EXPECT_EQ(testing_support::writeViewPictures(*controller->view(), "EditorWindow-tip-leaving").size(), 4);
    const QImage leaving = testing_support::drawView(*controller->view(), 1, testing_support::Appearance::light);
    // The bar is drawn exactly as with the tip at rest: nothing passes over it.
    EXPECT_EQ(leaving.copy(barArea), withTip.copy(barArea));
    // Every finite run still going is finished before teardown.
    for (QVariantAnimation* run : bar.findChildren<QVariantAnimation*>()) {
        if (run->state() == QAbstractAnimation::Running && run->loopCount() > 0) run->setCurrentTime(run->duration());
    }
}

TEST_F(EditorWindowPictures, EngagedTiltDrawsALightBorderInsideThePicture) {
    const auto shot = mockScreenshot();
    editor->loadShot(shot, shot, false);
    finishAllRenders();
    // A click on the picture's centre engages the tilt.
    click(pictureCentre());
    ASSERT_TRUE(editor->isEngaged());
    testing_support::writeViewPictures(*controller->view(), "EditorWindow-engaged");
    const QImage drawn = testing_support::drawView(*controller->view(), 1, testing_support::Appearance::dark);
    const QRect picture = stage().pictureRect().toRect();
    // The top row of the picture against a row 3 pixels inside it.
    const QColor edge = drawn.pixelColor(picture.center().x(), picture.top());
    const QColor inside = drawn.pixelColor(picture.center().x(), picture.top() + 3);
    EXPECT_GT(edge.lightnessF(), 0.55) << "white at 60 % over the picture's edge";
    EXPECT_NE(edge, inside);
}

}  // namespace
}  // namespace pelmora::testing
