#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include "editor/model/OutputServicesTestSupport.h"
#include "editor/window/CompareButton.h"
#include "editor/window/DropPrompt.h"
#include "editor/window/EditorBar.h"
#include "editor/window/EditorStage.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowController.h"
#include "editor/window/ShortcutsOverlay.h"
#include "editor/window/StageOverlay.h"
#include "editor/window/TitlebarFeedbackButton.h"
#include "editor/window/TransparentBackdrop.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "platform/ui/WindowPlacement.h"
#include "support/ImageHeaders.h"
#include "render/RenderBeautified.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

// The editor window with its model on manual time and jobs and doubles for every desktop
// service. The bar column is a plain widget holding one text field; the cursor lock records
// what it was asked. Events go through the window as the platform delivers them.
class EditorWindow : public OutputServicesTest {
protected:
    std::unique_ptr<EditorWindowController> controller;
    QLineEdit* field = nullptr;
    std::vector<bool> cursorLocks;
    EditorModel* editor = nullptr;

    bool realRenders = false;
    // The application's own bar column instead of a plain strip with a text field.
    bool realBar = false;

    void SetUp() override {
        OutputServicesTest::SetUp();
        platform::Motion::setAnimationsOff(true);
        EditorWindowController::Services s;
        s.model = services();
        if (realRenders) {
            s.model.render = [](const platform::Image& source, const BeautifySettings& settings, double scale) {
                return std::optional(renderBeautified(source, settings, scale, std::nullopt, true));
            };
        }
        s.model.pasteboard = &pasteboard;
        s.model.alerts = &alerts;
        s.model.fileDialogs = &fileDialogs;
        s.model.workspace = &workspace;
        s.model.analytics = &analytics;
        s.model.exportSheet = &exportSheet;
        s.runner = &runner;
        s.pasteboard = &pasteboard;
        s.makeBar = [this](EditorModel& model, QWidget* parent) -> QWidget* {
            if (realBar) return new EditorBar(model, parent);
            // Like the real column it lies over the whole stage and takes the pointer only
            // where it shows something.
            auto* column = new QWidget(parent);
            field = new QLineEdit(column);
            field->setGeometry(10, 10, 200, 30);
            column->setMask(QRegion(field->geometry()));
            // Typed into only when a test gives it the focus.
            field->setFocusPolicy(Qt::ClickFocus);
            return column;
        };
        controller = std::make_unique<EditorWindowController>(s);
        standardLock = controller->lockCursor;
        controller->lockCursor = [this](bool on) { cursorLocks.push_back(on); };
        editor = &controller->model();
        controller->show();
        activate();
    }

    void TearDown() override {
        controller.reset();
        platform::Motion::setAnimationsOff(false);
    }

    // The lock the controller installs by itself, kept before the test replaces it.
    std::function<void(bool)> standardLock;

    void activate() { QApplication::setActiveWindow(controller->window()); }
    QWindow* window() { return controller->window()->windowHandle(); }
    EditorStage& stage() { return *controller->view()->stage(); }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window(), k, modifiers);
        runner.runMain();
    }
    void key(char c, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window(), c, modifiers);
        runner.runMain();
    }

    // A point of the stage in the window's coordinates.
    QPoint inWindow(QPointF stagePoint) { return stage().mapTo(controller->window(), stagePoint.toPoint()); }
    void click(QPointF stagePoint) {
        QTest::mouseClick(window(), Qt::LeftButton, {}, inWindow(stagePoint));
        runner.runMain();
    }
    void move(QPointF stagePoint, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseMove(window(), inWindow(stagePoint));
        Q_UNUSED(modifiers);
    }
    void scroll(int angle) {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, window()->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(window(), &wheel);
    }

    // A shot on stage with its preview in, no tool chosen.
    void shotOnStage() {
        const auto shot = solidImage(640, 400, {200, 210, 220, 255});
        editor->loadShot(shot, shot, false);
        finishAllRenders();
        ASSERT_TRUE(editor->preview());
    }
    void editPadding() {
        auto settings = editor->settings();
        settings.padding += 10;
        editor->setSettings(settings);
        editor->commitHistoryStep();
    }
    void showShortcuts(bool shows) {
        auto guidance = editor->guidance();
        guidance.showsShortcuts = shows;
        editor->setGuidance(guidance);
    }
    QPointF pictureCentre() { return stage().pictureRect().center(); }
    QPointF margin() { return {5, 5}; }

    void drop(const QList<QUrl>& urls) {
        auto* data = new QMimeData;
        data->setUrls(urls);
        // As a drag does: the drop goes to the widget that took the drag when it entered.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(controller->view(), &enter);
        QDropEvent event(QPointF(200, 200), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(controller->view(), &event);
        delete data;
        runner.runAll();
    }
};

// ---- Keys ----

TEST_F(EditorWindow, DigitsChooseTheToolsInOrderAndTheSameDigitAgainClosesIt) {
    for (std::size_t i = 0; i < allEditorTools.size(); ++i) {
        key(char('1' + i));
        EXPECT_EQ(editor->tool(), allEditorTools[i]) << "key " << i + 1;
    }
    key('6');
    EXPECT_FALSE(editor->tool());
}

TEST_F(EditorWindow, EscapeStepsBackOneLevelPerPressAndFinallyClosesTheWindow) {
    shotOnStage();
    key('2');
    click(pictureCentre());
    showShortcuts(true);
    const auto before = editor->tiltBeforeEngaging();
    move(pictureCentre() + QPointF(30, 0));
    move(pictureCentre() + QPointF(60, 10));

    key(Qt::Key_Escape);
    EXPECT_FALSE(editor->guidance().showsShortcuts);
    EXPECT_TRUE(editor->isEngaged());

    key(Qt::Key_Escape);
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_EQ(editor->settings().tilt, before) << "Escape discards the tilt";
    EXPECT_EQ(editor->tool(), EditorTool::angle);

    key(Qt::Key_Escape);
    EXPECT_FALSE(editor->tool());
    EXPECT_TRUE(controller->window()->isVisible());

    QSignalSpy closed(controller.get(), &EditorWindowController::windowClosed);
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(editor->source()) << "closing clears the stage";
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(EditorWindow, BackspaceAndDeleteClearTheShotOnlyAfterTheQuestion) {
    for (const Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete}) {
        shotOnStage();
        editPadding();
        alerts.answer(3);   // Cancel
        key(k);
        EXPECT_TRUE(editor->source()) << "cancel keeps the shot";
        alerts.answer(2);   // Discard Changes
        key(k);
        EXPECT_FALSE(editor->source());
    }
    ASSERT_EQ(alerts.shown().size(), 4u);
    EXPECT_NE(alerts.shown()[0].informativeText.find(EditorModel::clearReason), std::string::npos);
}

TEST_F(EditorWindow, DeleteWithoutAShotChangesNothing) {
    key(Qt::Key_Backspace);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_FALSE(editor->source());
}

TEST_F(EditorWindow, ReturnEndsATiltKeepingTheAngleAndOtherwisePassesOn) {
    shotOnStage();
    key(Qt::Key_Return);
    EXPECT_FALSE(editor->isEngaged());
    click(pictureCentre());
    move(pictureCentre() + QPointF(40, 0));
    move(pictureCentre() + QPointF(80, 0));
    const auto tilted = editor->settings().tilt;
    ASSERT_NE(tilted, editor->tiltBeforeEngaging());
    key(Qt::Key_Return);
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_EQ(editor->settings().tilt, tilted);
    EXPECT_EQ(cursorLocks, (std::vector<bool>{true, false}));
}

TEST_F(EditorWindow, CtrlZUndoesAndShiftCtrlZRedoes) {
    shotOnStage();
    const double padding = editor->settings().padding;
    editPadding();
    key('z', Qt::ControlModifier);
    EXPECT_EQ(editor->settings().padding, padding);
    key('z', Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->settings().padding, padding + 10);
}

TEST_F(EditorWindow, CtrlCCopiesCtrlSQuickSavesAndCtrlEOpensTheExportSheet) {
    shotOnStage();
    standardDefaults->set("quickSaveFolder", folderPath().string());
    key('c', Qt::ControlModifier);
    EXPECT_EQ(editor->background().copy, 1);
    key('s', Qt::ControlModifier);
    EXPECT_EQ(editor->outputPins().size(), 2u) << "a copy and a quick save under way";
    key('e', Qt::ControlModifier);
    EXPECT_EQ(exportSheet.shown.size(), 1u);
    runner.runAll();
    EXPECT_EQ(pasteboard.writeCount(), 1) << "the copy reached the clipboard";
}

TEST_F(EditorWindow, SpaceStepsWithinTheToolAndShiftSpaceStepsBack) {
    shotOnStage();
    const qint64 look = editor->lookIndex();
    key(Qt::Key_Space);
    EXPECT_NE(editor->lookIndex(), look);
    key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(editor->lookIndex(), look);
}

TEST_F(EditorWindow, QuestionMarkTogglesTheOverlaySlashOnlyClosesItAndCtrlSlashToggles) {
    key('?', Qt::ShiftModifier);
    EXPECT_TRUE(editor->guidance().showsShortcuts);
    EXPECT_TRUE(controller->view()->shortcutsOverlay());
    key('/');
    EXPECT_FALSE(editor->guidance().showsShortcuts);
    key('/');
    EXPECT_FALSE(editor->guidance().showsShortcuts) << "slash opens nothing";
    key('/', Qt::ControlModifier);
    EXPECT_TRUE(editor->guidance().showsShortcuts);
    key('/', Qt::ControlModifier);
    EXPECT_FALSE(editor->guidance().showsShortcuts);
}

TEST_F(EditorWindow, MSwitchesTheAngleModeOnlyWithTheAngleTool) {
    shotOnStage();
    const AngleMode mode = editor->mode();
    key('m');
    EXPECT_EQ(editor->mode(), mode);
    key('2');
    key('m');
    EXPECT_NE(editor->mode(), mode);
    key('m');
    EXPECT_EQ(editor->mode(), mode);
}

TEST_F(EditorWindow, DSwitchesThreeDLooksOnlyWithAShot) {
    key('d');
    EXPECT_FALSE(standardDefaults->boolValue("looksIn3D").has_value());
    shotOnStage();
    const bool before = editor->storedLooksIn3D();
    key('d');
    EXPECT_EQ(standardDefaults->boolValue("looksIn3D"), !before);
    EXPECT_EQ(editor->appliedLooksIn3D(), !before);
}

TEST_F(EditorWindow, ACtrlKeyDuringATiltEndsItKeepingTheAngleThenActs) {
    shotOnStage();
    click(pictureCentre());
    move(pictureCentre() + QPointF(20, 0));
    move(pictureCentre() + QPointF(50, 0));
    const auto tilted = editor->settings().tilt;
    key('/', Qt::ControlModifier);
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_EQ(editor->settings().tilt, tilted);
    EXPECT_TRUE(editor->guidance().showsShortcuts);
}

// ---- Keys while a text field is typed into ----

TEST_F(EditorWindow, ATextFieldGetsPlainKeysAndItsEditingShortcuts) {
    shotOnStage();
    field->setFocus();
    ASSERT_EQ(controller->window()->focusWidget(), field);
    const qint64 look = editor->lookIndex();
    const double padding = editor->settings().padding;
    editPadding();

    key('d');
    key('1');
    key(Qt::Key_Space);
    key(Qt::Key_Escape);
    EXPECT_EQ(field->text(), "d1 ");
    key(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "d1");
    key(Qt::Key_Delete);
    key(Qt::Key_Return);
    EXPECT_TRUE(editor->source()) << "Delete belongs to the field";
    EXPECT_FALSE(editor->tool());
    EXPECT_EQ(editor->lookIndex(), look);
    EXPECT_TRUE(controller->window()->isVisible()) << "Escape belongs to the field";

    key('z', Qt::ControlModifier);
    EXPECT_EQ(editor->settings().padding, padding + 10) << "Ctrl+Z undoes the field's typing, not the stage";
    EXPECT_NE(field->text(), "d1");

    key('e', Qt::ControlModifier);
    EXPECT_EQ(exportSheet.shown.size(), 1u) << "other Ctrl shortcuts still act on the editor";
}

TEST_F(EditorWindow, TheValueBeingTypedIntoGetsTheKeysToo) {
    editor->setIsEditingValue(true);
    key('3');
    key('?', Qt::ShiftModifier);
    EXPECT_FALSE(editor->tool());
    EXPECT_FALSE(editor->guidance().showsShortcuts);
    key('/', Qt::ControlModifier);
    EXPECT_TRUE(editor->guidance().showsShortcuts);
}

// ---- Scrolling ----

TEST_F(EditorWindow, ScrollingReachesTheModelInWheelUnitsWhateverLiesUnderThePointer) {
    shotOnStage();
    const double padding = editor->settings().padding;
    scroll(120);
    EXPECT_GT(editor->settings().padding, padding);

    key('5');   // the colour tool steps a backdrop per notch
    const qint64 backdrop = editor->backgroundPresetIndex();
    finishAllRenders();
    scroll(60);
    EXPECT_EQ(editor->backgroundPresetIndex(), backdrop) << "half a notch is no step yet";
    scroll(60);
    EXPECT_NE(editor->backgroundPresetIndex(), backdrop);
}

// ---- Clicks on the stage and tilting by hand ----

TEST_F(EditorWindow, AClickOnTheShotWithNoToolChoosesAngleAndTiltsWithThePointer) {
    shotOnStage();
    click(pictureCentre());
    EXPECT_EQ(editor->tool(), EditorTool::angle);
    EXPECT_TRUE(editor->isEngaged());
    EXPECT_TRUE(controller->cursorHidden());
    EXPECT_EQ(cursorLocks, std::vector<bool>{true});

    const auto before = editor->rawTilt();
    move(pictureCentre() + QPointF(10, 0));
    move(pictureCentre() + QPointF(40, 20));
    EXPECT_NE(editor->rawTilt(), before);

    click(margin());
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_FALSE(controller->cursorHidden());
    EXPECT_EQ(cursorLocks, (std::vector<bool>{true, false}));
    EXPECT_EQ(editor->tool(), EditorTool::angle) << "the ending click reaches nothing else";
}

TEST_F(EditorWindow, ASecondClickOnTheShotEndsTheTiltKeepingTheAngle) {
    shotOnStage();
    click(pictureCentre());
    move(pictureCentre() + QPointF(10, 0));
    move(pictureCentre() + QPointF(30, 0));
    const auto tilted = editor->settings().tilt;
    click(pictureCentre() + QPointF(30, 0));   // where the pointer is: a click elsewhere moves it first
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_EQ(editor->settings().tilt, tilted);
    EXPECT_EQ(cursorLocks, (std::vector<bool>{true, false}));
}

TEST_F(EditorWindow, ClicksOnTheShotWithOtherToolsDoNothingAndInTheMarginCloseThePanel) {
    shotOnStage();
    for (const auto tool : {EditorTool::look, EditorTool::focus, EditorTool::frame, EditorTool::color,
                            EditorTool::adjust}) {
        editor->selectTool(tool);
        click(pictureCentre());
        EXPECT_EQ(editor->tool(), tool);
        EXPECT_FALSE(editor->isEngaged());
        click(margin());
        EXPECT_FALSE(editor->tool());
    }
    EXPECT_TRUE(cursorLocks.empty());
}

TEST_F(EditorWindow, LosingFocusOrClosingEndsATiltAndShowsTheCursor) {
    shotOnStage();
    click(pictureCentre());
    move(pictureCentre() + QPointF(10, 0));
    move(pictureCentre() + QPointF(30, 0));
    const auto tilted = editor->settings().tilt;
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_EQ(editor->settings().tilt, tilted) << "losing focus keeps the angle";
    EXPECT_EQ(cursorLocks, (std::vector<bool>{true, false}));

    activate();
    click(pictureCentre());
    alerts.answer(2);   // the kept angle is unsaved work: Discard Changes
    controller->window()->close();
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_EQ(cursorLocks, (std::vector<bool>{true, false, true, false}));
}

TEST_F(EditorWindow, TheStandardCursorLockHidesAndGrabsUntilTheTiltEnds) {
    controller->lockCursor = [this](bool on) {
        cursorLocks.push_back(on);
        standardLock(on);
    };
    shotOnStage();
    click(pictureCentre());
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(QWidget::mouseGrabber(), controller->window());
    move(pictureCentre() + QPointF(10, 0));
    const auto before = editor->rawTilt();
    move(pictureCentre() + QPointF(40, 0));
    EXPECT_NE(editor->rawTilt(), before) << "motion keeps flowing under the lock";

    key(Qt::Key_Return);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_FALSE(QWidget::mouseGrabber());
}

TEST_F(EditorWindow, EventsPassUntouchedWhileTheWindowIsNotActive) {
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    key('3');
    EXPECT_FALSE(editor->tool());
}

TEST_F(EditorWindow, ShowingAgainAfterClosingRoutesEachKeyOnce) {
    controller->window()->close();
    EXPECT_FALSE(controller->isRoutingEvents());
    controller->show();
    controller->show();
    activate();
    key('?', Qt::ShiftModifier);
    EXPECT_TRUE(editor->guidance().showsShortcuts);
}

TEST_F(EditorWindow, ClosingAsksAboutUnsavedWorkAndCancelKeepsTheWindow) {
    shotOnStage();
    editPadding();
    alerts.answer(3);
    EXPECT_FALSE(controller->window()->close());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(editor->source());
    alerts.answer(2);
    EXPECT_TRUE(controller->window()->close());
    EXPECT_FALSE(editor->source());
    EXPECT_NE(alerts.shown()[0].informativeText.find(EditorModel::closeReason), std::string::npos);
}

// ---- Drops ----

TEST_F(EditorWindow, DroppingTwoFilesOpensOnlyTheFirst) {
    const auto first = pngFile("first.png", 64, 40);
    const auto second = pngFile("second.png", 32, 32);
    drop({QUrl::fromLocalFile(QString::fromStdString(first.string())),
          QUrl::fromLocalFile(QString::fromStdString(second.string()))});
    ASSERT_TRUE(editor->source());
    EXPECT_EQ(editor->source()->width(), 64);
    EXPECT_EQ(editor->sourceName(), "first");
}

TEST_F(EditorWindow, DroppingOverUnsavedWorkAsksAndCancelKeepsTheShot) {
    shotOnStage();
    editPadding();
    alerts.answer(3);
    drop({QUrl::fromLocalFile(QString::fromStdString(pngFile("new.png").string()))});
    EXPECT_EQ(editor->source()->width(), 640);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_NE(alerts.shown()[0].informativeText.find(EditorModel::dropReason), std::string::npos);
}

TEST_F(EditorWindow, DroppingANonImageAFolderOrAHugeImageKeepsTheShotAndSaysSo) {
    shotOnStage();
    struct Case {
        std::filesystem::path file;
        std::string toast;
    };
    const Case cases[] = {
        {writeFile(path("notes.txt"), Bytes{'h', 'i'}), ScreenshotImage::unreadableText},
        {folderPath(), ScreenshotImage::unreadableText},
        {writeFile(path("huge.png"), pngHeader(20000, 20000)), ScreenshotImage::tooLargeText},
    };
    for (const auto& c : cases) {
        drop({QUrl::fromLocalFile(QString::fromStdString(c.file.string()))});
        EXPECT_EQ(editor->source()->width(), 640) << c.file;
        ASSERT_TRUE(editor->toast()) << c.file;
        EXPECT_EQ(editor->toast()->text, c.toast) << c.file;
        editor->dismissToast();
    }
}

TEST_F(EditorWindow, DroppingFortyFilesOpensOnlyTheFirst) {
    QList<QUrl> urls;
    for (int i = 0; i < 40; ++i) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(pngFile("shot" + std::to_string(i) + ".png", 20 + i, 20).string())));
    }
    drop(urls);
    ASSERT_TRUE(editor->source());
    EXPECT_EQ(editor->source()->width(), 20);
    EXPECT_EQ(editor->background().arrival, 1);
}

// ---- The stage ----

TEST_F(EditorWindow, TheEmptyStageCentresTheDropPromptAboveASmallBottomInset) {
    EXPECT_EQ(stage().bottomInset(), 24);
    ASSERT_TRUE(stage().dropPrompt()->isVisible());
    EXPECT_EQ(QRectF(stage().dropPrompt()->geometry()).center().toPoint(), stage().contentRect().center().toPoint());
    EXPECT_FALSE(stage().overlay()->isVisible());
}

TEST_F(EditorWindow, AShotWithoutItsFirstPreviewStillShowsThePromptWithTheTallInset) {
    const auto shot = solidImage(640, 400, {200, 210, 220, 255});
    editor->loadShot(shot, shot, false);
    EXPECT_FALSE(editor->preview());
    EXPECT_TRUE(stage().dropPrompt()->isVisible());
    EXPECT_EQ(stage().bottomInset(), 96);
    EXPECT_EQ(stage().contentRect().bottom(), stage().height() - 96);
}

TEST_F(EditorWindow, ThePictureIsFittedAndItsLayersShareItsFrame) {
    shotOnStage();   // previews are 4 × 3
    const QRectF area = stage().contentRect();
    const QRectF picture = stage().pictureRect();
    EXPECT_NEAR(picture.width() / picture.height(), 4.0 / 3.0, 0.01);
    EXPECT_TRUE(std::abs(picture.height() - area.height()) < 1 || std::abs(picture.width() - area.width()) < 1);
    EXPECT_EQ(picture.center().toPoint(), area.center().toPoint());
    EXPECT_EQ(stage().overlay()->geometry(), picture.toRect());
    EXPECT_EQ(stage().backdrop()->geometry(), picture.toRect());
    EXPECT_FALSE(stage().dropPrompt()->isVisible());
}

TEST_F(EditorWindow, ComparingShowsTheUnbalancedShotFittedIntoTheSameArea) {
    const auto shot = solidImage(300, 600, {200, 210, 220, 255});
    editor->loadShot(shot, shot, false);
    finishAllRenders();
    editor->setShowsOriginal(true);
    EXPECT_EQ(stage().shownImage()->width(), 300);
    EXPECT_NEAR(stage().pictureRect().height(), stage().contentRect().height(), 1);
    EXPECT_EQ(stage().overlay()->geometry(), stage().pictureRect().toRect());
}

TEST_F(EditorWindow, TheCheckerboardShowsOnlyForATransparentBackdrop) {
    shotOnStage();
    EXPECT_FALSE(stage().backdrop()->showsChecker());
    auto settings = editor->settings();
    settings.background = Background();
    editor->setSettings(settings);
    EXPECT_TRUE(stage().backdrop()->showsChecker());
}

TEST_F(EditorWindow, TheStageReportsItsInnerAreaInDevicePixels) {
    EXPECT_EQ(EditorStage::devicePixels({900, 500}, 2), (platform::Size{1800, 1000}));
    const QRectF area = stage().contentRect();
    EXPECT_EQ(editor->stageSize(), (platform::Size{area.width(), area.height()}));
}

TEST_F(EditorWindow, TheWindowKeepsItsMinimumAndGrowsToFourK) {
    shotOnStage();
    controller->window()->resize(200, 100);
    EXPECT_EQ(controller->window()->size(), QSize(720, 520));
    EXPECT_EQ(editor->stageSize(), (platform::Size{720 - 36, 520 - 18 - 96}));
    controller->window()->resize(3840, 2160);
    EXPECT_EQ(editor->stageSize(), (platform::Size{3840 - 36, 2160 - 18 - 96}));
    EXPECT_TRUE(editor->source()) << "the stage keeps its shot";
    EXPECT_EQ(stage().overlay()->geometry(), stage().pictureRect().toRect());
}

TEST_F(EditorWindow, TheWindowOpensAtItsSizeWithinItsScreenAndFocusToolKeepsItFromMovingByItsBackground) {
    // 980 x 660 where the screen has room; never beyond the screen's free area, title bar included.
    QWidget* window = controller->window();
    const QRect available = window->screen()->availableGeometry();
    const QMargins frame = platform::frameAllowance(window);
    if (available.width() >= 1100 && available.height() >= 800) {
        EXPECT_EQ(window->size(), QSize(980, 660));
    } else {
        // The test screen is smaller than the window's own size: it takes the whole free area.
        EXPECT_GE(window->width(), std::min(980, available.width() - 40));
    }
    EXPECT_TRUE(available.contains(QRect(window->pos(), window->size().grownBy(frame))));
    EXPECT_TRUE(stage().isMovableByBackground());
    key('3');
    EXPECT_FALSE(stage().isMovableByBackground());
    key('1');
    EXPECT_TRUE(stage().isMovableByBackground());
}

TEST_F(EditorWindow, TheFeedbackButtonRunsItsAction) {
    int runs = 0;
    controller->setFeedbackAction([&runs] { ++runs; });
    auto* button = controller->feedbackButton();
    const QPoint centre = button->mapTo(controller->window(), button->capsuleRect().center().toPoint());
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(button->toolTip().toStdString(), TitlebarFeedbackButton::helpText);
}

TEST_F(EditorWindow, ShowingTheViewAsksForAFreshPreview) {
    shotOnStage();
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
    EditorBar& bar() { return *controller->view()->findChild<EditorBar*>(); }
};

TEST_F(EditorWindowWithItsBar, TheBarAndItsButtonsLieInsideTheWindowAtEverySize) {
    shotOnStage();
    for (const QSize size : {QSize(720, 520), QSize(980, 660), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        controller->window()->resize(size);
        QCoreApplication::processEvents();
        const QRect view = controller->view()->rect();
        EXPECT_EQ(bar().geometry(), view);
        ASSERT_FALSE(bar().barRect().isEmpty());
        EXPECT_TRUE(view.contains(bar().barRect()));
        for (QWidget* button : std::initializer_list<QWidget*>{bar().exportButton(), bar().compareButton(),
                                                              bar().button(EditorBar::Button::copy)}) {
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isVisible());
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
    runner.runMain();
    EXPECT_EQ(exportSheet.shown.size(), 1u);
}

TEST_F(EditorWindowWithItsBar, TheStageAboveTheBarStillTakesThePointer) {
    shotOnStage();
    click(pictureCentre());
    EXPECT_EQ(editor->tool(), EditorTool::angle);
}

class EditorWindowPictures : public EditorWindow {
protected:
    void SetUp() override {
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
        for (int row = 0; row < 8; ++row) p.fillRect(40, 70 + row * 36, 560 - (row % 3) * 90, 14, QColor(200, 206, 220));
        p.fillRect(40, 360, 120, 24, QColor(60, 120, 240));
        p.end();
        return *platform::Image::fromQImage(image);
    }
};

TEST_F(EditorWindowPictures, EmptyAndWithAShotLightAndDark) {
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
    EXPECT_NE(drawn.pixelColor(centre), EditorView::stageColor(platform::ViewPalette::from(platform::lightViewPalette())));
    EXPECT_EQ(drawn.pixelColor(3, drawn.height() / 2).rgb(),
              EditorView::stageColor(platform::ViewPalette::from(platform::lightViewPalette())).rgb());
}

TEST_F(EditorWindowPictures, EngagedTiltDrawsALightBorderInsideThePicture) {
    const auto shot = mockScreenshot();
    editor->loadShot(shot, shot, false);
    finishAllRenders();
    click(pictureCentre());
    ASSERT_TRUE(editor->isEngaged());
    testing_support::writeViewPictures(*controller->view(), "EditorWindow-engaged");
    const QImage drawn = testing_support::drawView(*controller->view(), 1, testing_support::Appearance::dark);
    const QRect picture = stage().pictureRect().toRect();
    const QColor edge = drawn.pixelColor(picture.center().x(), picture.top());
    const QColor inside = drawn.pixelColor(picture.center().x(), picture.top() + 3);
    EXPECT_GT(edge.lightnessF(), 0.55) << "white at 60 % over the picture's edge";
    EXPECT_NE(edge, inside);
}

}  // namespace
}  // namespace pelmora::testing
