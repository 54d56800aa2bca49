// The editor window's keys, scrolling, clicks on the stage and drops.
#include "editor/window/EditorWindowTestSupport.h"
#include "platform/codecs/ImageFormatMakers.h"

#include <functional>

#include <QDialog>

#include "support/Patience.h"

namespace pelmora::testing {
namespace {

// ---- Keys ----

TEST_F(EditorWindow, DigitsChooseTheToolsInOrderAndTheSameDigitAgainClosesIt) {
    // Key '1' plus the index gives each tool's digit in turn, so the first listed tool sits on '1'
    // and every later one on the next digit.
    for (std::size_t i = 0; i < allEditorTools.size(); ++i) {
        key(char('1' + i));
        EXPECT_EQ(editor->tool(), allEditorTools[i]) << "key " << i + 1;
    }
    // The loop leaves the last listed tool open, and pressing '6' is expected to close it, as
    // pressing the open tool's digit a second time does.
    key('6');
    EXPECT_FALSE(editor->tool());
}

// Each Escape undoes one layer, in this order: the shortcuts overlay, then the running tilt, then
// the chosen tool, and only then the window itself.
TEST_F(EditorWindow, EscapeStepsBackOneLevelPerPressAndFinallyClosesTheWindow) {
    shotOnStage();
    key('2');
    click(pictureCentre());
    showShortcuts(true);
    // Taken before the pointer moves, so the second Escape can be checked against the tilt that
    // held before the drag.
    const auto before = editor->tiltBeforeEngaging();
    // Two moves are made, and the tilt is read only after the second, as in every tilt test here.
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

    // The spy is made just before the last Escape, so the count sees only the close caused by that
    // key.
    QSignalSpy closed(controller.get(), &EditorWindowController::windowClosed);
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(editor->source()) << "closing clears the stage";
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(EditorWindow, BackspaceAndDeleteClearTheShotOnlyAfterTheQuestion) {
    // Both keys run the same script: each is asked about twice, once cancelled and once confirmed,
    // which adds up to the four questions checked below.
    for (const Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete}) {
        shotOnStage();
        // The extra padding is unsaved work, so clearing asks first. Each pass puts a fresh shot
        // on stage because the previous pass cleared it.
        editPadding();
        alerts.answer(3);   // Cancel
        key(k);
        EXPECT_TRUE(editor->source()) << "cancel keeps the shot";
        alerts.answer(2);   // Discard Changes
        key(k);
        EXPECT_FALSE(editor->source());
    }
    // Two keys times two questions each gives four alerts, and the first one must name the clear
    // reason in its informative text.
    ASSERT_EQ(alerts.shown().size(), 4u);
    EXPECT_NE(alerts.shown()[0].informativeText.find(EditorModel::clearReason), std::string::npos);
}

TEST_F(EditorWindow, DeleteWithoutAShotChangesNothing) {
    key(Qt::Key_Backspace);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_FALSE(editor->source());
}

// The first Return comes with nothing engaged, so it must change nothing and add no cursor lock.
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
    // Only the click locks and only the second Return unlocks, so exactly one true and then one
    // false are recorded.
    EXPECT_EQ(cursorLocks, (std::vector<bool>{true, false}));
}

TEST_F(EditorWindow, CtrlZUndoesAndShiftCtrlZRedoes) {
    shotOnStage();
    const double padding = editor->settings().padding;
    editPadding();
    key('z', Qt::ControlModifier);
    EXPECT_EQ(editor->settings().padding, padding);
    key('z', Qt::ControlModifier | Qt::ShiftModifier);
    // editPadding adds 10, so after a redo the padding is back to the original plus 10.
    EXPECT_EQ(editor->settings().padding, padding + 10);
}

TEST_F(EditorWindow, CtrlCCopiesCtrlSQuickSavesAndCtrlEOpensTheExportSheet) {
    shotOnStage();
    standardDefaults->set("quickSaveFolder", folderPath().string());
    key('c', Qt::ControlModifier);
    EXPECT_EQ(editor->background().copy, 1);
    key('s', Qt::ControlModifier);
    // The copy is still queued at this point, so its pin and the quick save's pin are both held.
    EXPECT_EQ(editor->outputPins().size(), 2u) << "a copy and a quick save under way";
    key('e', Qt::ControlModifier);
    EXPECT_EQ(exportSheet.shown.size(), 1u);
    // Queued jobs run here; until they do, the copy is counted only in the model and the
    // pasteboard has not been written.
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
    // '?' is typed as Shift plus the '?' character, the way the platform delivers it.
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

// The first 'm' comes with no tool chosen, so the mode must stay as it was. Two presses with the
// angle tool bring it back to the start.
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
    // With no shot on stage 'd' must store nothing at all, not even a false value.
    EXPECT_FALSE(standardDefaults->boolValue("looksIn3D").has_value());
    shotOnStage();
    const bool before = editor->storedLooksIn3D();
    key('d');
    // The stored default and the look the model applies must both flip.
    EXPECT_EQ(standardDefaults->boolValue("looksIn3D"), !before);
    EXPECT_EQ(editor->appliedLooksIn3D(), !before);
}

// Ctrl+/ is sent while the tilt is engaged. It must first end the tilt and keep the angle, then
// still open the overlay.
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
    // ClickFocus on the field means it gets keys only after this explicit focus, which this line
    // confirms.
    ASSERT_EQ(controller->window()->focusWidget(), field);
    const qint64 look = editor->lookIndex();
    const double padding = editor->settings().padding;
    editPadding();

    key('d');
    key('1');
    key(Qt::Key_Space);
    key(Qt::Key_Escape);
    // Escape added nothing to the text, so the field has taken it and the window stays open.
    EXPECT_EQ(field->text(), "d1 ");
    key(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "d1");
    // The caret is at the end, so Delete leaves "d1". Neither it nor Return may reach the stage.
    key(Qt::Key_Delete);
    key(Qt::Key_Return);
    EXPECT_TRUE(editor->source()) << "Delete belongs to the field";
    EXPECT_FALSE(editor->tool());
    EXPECT_EQ(editor->lookIndex(), look);
    EXPECT_TRUE(controller->window()->isVisible()) << "Escape belongs to the field";

    key('z', Qt::ControlModifier);
    // Undo ran inside the field, which took back its typing. The padding step on the stage stays
    // at plus 10.
    EXPECT_EQ(editor->settings().padding, padding + 10) << "Ctrl+Z undoes the field's typing, not the stage";
    EXPECT_NE(field->text(), "d1");

    key('e', Qt::ControlModifier);
    EXPECT_EQ(exportSheet.shown.size(), 1u) << "other Ctrl shortcuts still act on the editor";
}

TEST_F(EditorWindow, TheValueBeingTypedIntoGetsTheKeysToo) {
    // No widget has focus here; the model's own editing flag alone must hold back plain keys,
    // while Ctrl shortcuts still act.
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
    // 120 is one standard wheel notch in Qt's angle delta. The event is sent at a fixed window
    // point, whatever widget lies there.
    scroll(120);
    EXPECT_GT(editor->settings().padding, padding);

    key('5');   // the colour tool steps a backdrop per notch
    const qint64 backdrop = editor->backgroundPresetIndex();
    // Renders are finished before scrolling so the preset index read above is settled.
    finishAllRenders();
    // Two halves of 60 add up to one notch, so only the second one steps the backdrop.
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
    // The lock list records requests in order: true when a tilt grabs the pointer, false when it
    // lets go.
    EXPECT_EQ(cursorLocks, std::vector<bool>{true});

    const auto before = editor->rawTilt();
    move(pictureCentre() + QPointF(10, 0));
    move(pictureCentre() + QPointF(40, 20));
    EXPECT_NE(editor->rawTilt(), before);

    // The margin click ends the tilt. It must not also close the tool, as a margin click with no
    // tilt would.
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
    // These are the tools other than angle. None of them engages on a picture click, so no cursor
    // lock may ever be requested.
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
    // Making a second window active takes activation away from the editor, which must end the tilt
    // at that moment.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_EQ(editor->settings().tilt, tilted) << "losing focus keeps the angle";
    EXPECT_EQ(cursorLocks, (std::vector<bool>{true, false}));

    // Activation is handed back so the click reaches the stage again and starts a second tilt,
    // which adds a second true to the lock list.
    activate();
    click(pictureCentre());
    // The answer is queued before close is called, because closing asks at once and the answer has
    // to be waiting.
    alerts.answer(2);   // the kept angle is unsaved work: Discard Changes
    controller->window()->close();
    EXPECT_FALSE(editor->isEngaged());
    EXPECT_EQ(cursorLocks, (std::vector<bool>{true, false, true, false}));
}

TEST_F(EditorWindow, TheStandardCursorLockHidesAndGrabsUntilTheTiltEnds) {
    // The recording lock from SetUp is replaced by one that both records and calls the
    // controller's own lock, so real cursor hiding and grabbing take place.
    controller->lockCursor = [this](bool on) {
        cursorLocks.push_back(on);
        standardLock(on);
    };
    shotOnStage();
    click(pictureCentre());
    // The standard lock blanks the cursor through an override cursor and makes the window the
    // mouse grabber.
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(QWidget::mouseGrabber(), controller->window());
    move(pictureCentre() + QPointF(10, 0));
    const auto before = editor->rawTilt();
    move(pictureCentre() + QPointF(40, 0));
    EXPECT_NE(editor->rawTilt(), before) << "motion keeps flowing under the lock";

    // Ending the tilt with Return must remove both the override cursor and the grab.
    key(Qt::Key_Return);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_FALSE(QWidget::mouseGrabber());
}

TEST_F(EditorWindow, EventsPassUntouchedWhileTheWindowIsNotActive) {
    QWidget other;
    other.show();
    // With another window active the window's filter ignores the key, so no tool is chosen.
    QApplication::setActiveWindow(&other);
    key('3');
    EXPECT_FALSE(editor->tool());
}

TEST_F(EditorWindow, TheWindowTakesTheKeyboardBackWhenADialogItOpenedEnds) {
    // The dialog is parented to the editor window, which is what lets the window take the keys
    // back once it ends.
    QDialog dialog(controller->window());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    key('3');
    EXPECT_FALSE(editor->tool()) << "the dialog has the keys";
    dialog.hide();
    // Without a window manager nobody else hands the keyboard on.
    QApplication::setActiveWindow(nullptr);
    // Queued main work runs and Qt events are processed, so activation can pass back to the editor
    // after the dialog hides.
    runner.runMain();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), controller->window());
    key('3');
    EXPECT_EQ(editor->tool(), EditorTool::focus);
}

// Here another window was shown after the dialog and is active; the editor must not take the
// keyboard from it.
TEST_F(EditorWindow, AnotherWindowInFrontKeepsTheKeyboardWhenADialogEnds) {
    QDialog dialog(controller->window());
    dialog.show();
    QWidget other;
    other.show();
    dialog.hide();
    QApplication::setActiveWindow(&other);
    runner.runMain();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

// Closing stops routing. Showing twice must install routing only once, since a key routed twice
// would toggle the overlay on and then straight back off.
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
    // With Cancel queued, close() returns false and the shot stays on stage.
    EXPECT_FALSE(controller->window()->close());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(editor->source());
    alerts.answer(2);
    EXPECT_TRUE(controller->window()->close());
    EXPECT_FALSE(editor->source());
    EXPECT_NE(alerts.shown()[0].informativeText.find(EditorModel::closeReason), std::string::npos);
}

TEST_F(EditorWindow, TheQuestionStandsOverTheEditorWhileItIsOnScreenAndTheWholeApplicationWaits) {
    struct Case {
        const char* what;
        std::function<void(QWidget&)> state;
        bool overTheEditor;
    };
    // Only a window on screen carries the question; a minimised or hidden one gets a question with
    // no parent. Every case blocks the whole application.
    const Case cases[] = {
        {"shown", [](QWidget&) {}, true},
        {"minimised", [](QWidget& w) { w.showMinimized(); }, false},
        {"hidden", [](QWidget& w) { w.hide(); }, false},
    };
    for (const Case& c : cases) {
        controller->show();
        shotOnStage();
        editPadding();
        // The window state is applied after the edit, so the question is asked in that state.
        c.state(*controller->window());
        const std::size_t asked = alerts.shown().size();
        EXPECT_FALSE(editor->confirmDiscard(EditorModel::openReason)) << c.what;   // closed: not answered
        ASSERT_EQ(alerts.shown().size(), asked + 1) << c.what;
        EXPECT_EQ(alerts.shownOver().back(), c.overTheEditor ? controller->window() : nullptr) << c.what;
        EXPECT_EQ(alerts.blocked().back(), platform::Alerts::Blocking::application) << c.what;
    }
}

TEST_F(EditorWindow, ShowingAMinimisedEditorRestoresItActiveWithTheSizeItHad) {
    QWidget* window = controller->window();
    // Each pass minimises the window from a plain or a maximised state, then checks that show()
    // brings back exactly that earlier state.
    for (const Qt::WindowStates before : {Qt::WindowStates(Qt::WindowNoState), Qt::WindowStates(Qt::WindowMaximized)}) {
        window->setWindowState(before | Qt::WindowMinimized);
        QWidget other;
        other.show();
        other.activateWindow();
        // Another window is made active first, so show() must activate the editor itself.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, patientWaitMs));

        controller->show();
        EXPECT_EQ(window->windowState(), before);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, patientWaitMs));
        EXPECT_EQ(controller->windowOnScreen(), window);
    }
}

// ---- Drops ----

TEST_F(EditorWindow, DroppingTwoFilesOpensOnlyTheFirst) {
    // The widths differ, 64 against 32, so the width read below tells which file was opened.
    const auto first = pngFile("first.png", 64, 40);
    const auto second = pngFile("second.png", 32, 32);
    drop({QUrl::fromLocalFile(QString::fromStdString(first.string())),
          QUrl::fromLocalFile(QString::fromStdString(second.string()))});
    ASSERT_TRUE(editor->source());
    EXPECT_EQ(editor->source()->width(), 64);
    EXPECT_EQ(editor->sourceName(), "first");
}

TEST_F(EditorWindow, DroppingAnAnimatedGifOpensItsFirstFrame) {
    using namespace platform::testing;
    const GifFrame red{0, 0, 10, 30, false, {}, -1, [](int, int) { return std::uint8_t(1); }};
    const GifFrame blue{0, 0, 50, 30, false, {}, -1, [](int, int) { return std::uint8_t(2); }};
    // The red frame covers only the first 10 columns of a 50-wide canvas. The blue frame covers
    // all of it.
    const auto file = writeFile(path("Loop.gif"), writeGif({50, 30, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {9, 9, 9}}, {red, blue}}));
    drop({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    ASSERT_TRUE(editor->original());
    EXPECT_EQ(editor->original()->width(), 50);
    EXPECT_EQ(editor->sourceName(), "Loop");
    // Pixel (5,15) lies inside the first frame and reads red.
    EXPECT_EQ(editor->original()->pixel(5, 15).r, 255);
    // Column 30 lies outside the first frame, so a transparent pixel there shows the second frame
    // was not drawn on top.
    EXPECT_EQ(editor->original()->pixel(30, 15).a, 0);
}

TEST_F(EditorWindow, DroppingOverUnsavedWorkAsksAndCancelKeepsTheShot) {
    shotOnStage();
    editPadding();
    alerts.answer(3);
    drop({QUrl::fromLocalFile(QString::fromStdString(pngFile("new.png").string()))});
    // The dropped file must not replace the 640-wide shot from shotOnStage once the question is
    // cancelled.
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
        // The toast is dismissed so the next case's toast is read fresh.
        editor->dismissToast();
    }
}

TEST_F(EditorWindow, DroppingFortyFilesOpensOnlyTheFirst) {
    QList<QUrl> urls;
    // File i is 20 + i pixels wide, so a width of 20 can only come from the first file, i = 0.
    for (int i = 0; i < 40; ++i) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(pngFile("shot" + std::to_string(i) + ".png", 20 + i, 20).string())));
    }
    drop(urls);
    ASSERT_TRUE(editor->source());
    EXPECT_EQ(editor->source()->width(), 20);
    // The model counts one arrival, which shows the other 39 files were not opened one after
    // another.
    EXPECT_EQ(editor->background().arrival, 1);
}

}  // namespace
}  // namespace pelmora::testing
