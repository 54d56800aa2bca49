// The bar's compare button and depth toggle, and the drop prompt, as the user works them.
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/window/CompareButton.h"
#include "editor/window/DepthToggle.h"
#include "editor/window/DropPrompt.h"
#include "kit/ProminentButton.h"
#include "platform/ui/Motion.h"
#include "support/Patience.h"

namespace pelmora {
namespace {

// Animations are off for each test, so controls show their end states at once and the checks need
// no waiting.
class ControlsTest : public testing::EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(true);
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // The changed button is NoButton while the held set is LeftButton, as a drag reports it;
    // sendEvent delivers the move synchronously to the widget.
    static void moveHeld(QWidget& w, QPoint to) {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), w.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    }
};

TEST_F(ControlsTest, CompareShowsTheOriginalOnlyWhileHeldEvenWithThePointerOffIt) {
    CompareButton compare(*model);
    compare.resize(compare.sizeHint());
    // (5, 5) lies inside the button; the move to (300, 200) is far outside it, yet the original
    // stays shown until release.
    QTest::mousePress(&compare, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(model->showsOriginal());
    moveHeld(compare, {300, 200});
    EXPECT_TRUE(model->showsOriginal());
    QTest::mouseRelease(&compare, Qt::LeftButton, {}, {300, 200});
    EXPECT_FALSE(model->showsOriginal());
}

TEST_F(ControlsTest, ACompareClickShowsTheOriginalForTheClickOnly) {
    CompareButton compare(*model);
    compare.resize(compare.sizeHint());
    std::vector<bool> seen;
    // Each change is recorded, so the check proves a click yields exactly one true and one false
    // and nothing more.
    QObject::connect(model.get(), &EditorModel::showsOriginalChanged, [&] { seen.push_back(model->showsOriginal()); });
    QTest::mouseClick(&compare, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(compare.toolTip(), "Hold to see the original");
}

TEST_F(ControlsTest, CompareWithoutItsNameIsTheSymbolInAFifteenPixelFrame) {
    CompareButton compare(*model);
    compare.setShowsName(false);
    EXPECT_EQ(compare.sizeHint().width(), 15 + 20);
}

TEST_F(ControlsTest, DepthToggleIsOnWhileThePreferenceIsAbsent) {
    // The fixture's defaults hold no looksIn3D key, and an absent key reads as on.
    DepthToggle toggle(*standardDefaults);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggle.toolTip(), "3D on: every look tilted. Press D for flat.");
    EXPECT_EQ(toggle.accessibleName(), "3D");
    EXPECT_EQ(toggle.accessibleDescription(), "On");
}

TEST_F(ControlsTest, DepthToggleClicksWriteFalseThenTrueAndTheModelFollows) {
    DepthToggle toggle(*standardDefaults);
    toggle.resize(toggle.sizeHint());
    // The store is written by the click itself; the toggle and the model are checked only after
    // processEvents, so they may follow the store through posted events.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(standardDefaults->boolValue("looksIn3D"), false);
    QApplication::processEvents();
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(toggle.toolTip(), "Flat: every look straight on. Press D for 3D.");
    EXPECT_EQ(toggle.accessibleDescription(), "Off");
    EXPECT_FALSE(model->appliedLooksIn3D());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(standardDefaults->boolValue("looksIn3D"), true);
    QApplication::processEvents();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(model->appliedLooksIn3D());
}

TEST_F(ControlsTest, DepthToggleFollowsTheKeyWrittenElsewhere) {
    DepthToggle toggle(*standardDefaults);
    // Writing the key straight to the defaults, not through the toggle, still turns the toggle
    // off.
    standardDefaults->set("looksIn3D", false);
    QApplication::processEvents();
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(ControlsTest, DropPromptButtonsCallPasteAndOpen) {
    int pasted = 0;
    int opened = 0;
    // The open callback comes first and paste second, so each counter shows which button reached
    // which callback.
    DropPrompt prompt([&] { ++opened; }, [&] { ++pasted; });
    prompt.resize(600, 400);
    prompt.show();
    QTest::mouseClick(prompt.pasteButton(), Qt::LeftButton);
    EXPECT_EQ(pasted, 1);
    EXPECT_EQ(opened, 0);
    QTest::mouseClick(prompt.openButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(pasted, 1);
    EXPECT_EQ(prompt.pasteButton()->toolTip(), "Paste an image from the clipboard (Ctrl+V)");
    EXPECT_EQ(prompt.openButton()->toolTip(), "Open a screenshot (Ctrl+O)");
    // keycap and keycapKey give two forms of the same shortcut text.
    EXPECT_EQ(prompt.openButton()->keycap(), "Ctrl+O");
    EXPECT_EQ(prompt.openButton()->keycapKey(), "⌘O");
    EXPECT_EQ(prompt.pasteButton()->keycapKey(), "⌘V");
}

TEST_F(ControlsTest, ThePasteButtonIsProminentOnlyWhileItsWindowIsActive) {
    DropPrompt prompt({}, {});
    prompt.resize(600, 400);
    prompt.show();
    prompt.activateWindow();
    // ASSERT stops the test if the window never becomes active, since prominence is read from
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&prompt, pelmora::testing::patientWaitMs));
    EXPECT_TRUE(prompt.pasteButton()->appearsProminent());
    EXPECT_FALSE(prompt.openButton()->appearsProminent());
    // Another window taking activation leaves the prompt inactive, which must drop the paste
    // button's prominence.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, pelmora::testing::patientWaitMs));
    EXPECT_FALSE(prompt.pasteButton()->appearsProminent());
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    // Number of paint events seen since the filter was installed or last reset.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets every event reach the button, so counting never changes what it
        // paints.
        return false;
    }
};

TEST_F(ControlsTest, AProminentButtonInsideAWindowRepaintsWhenTheWindowGoesToTheBackAndReturns) {
    QWidget window;
    window.resize(300, 120);
    auto* button = new ProminentButton({"square.and.arrow.up", "Export…", true}, true, &window);
    button->setGeometry(20, 20, 160, 40);
    // As in the bar: the keyboard goes to the editor, so no focus change repaints the button.
    button->setFocusPolicy(Qt::NoFocus);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pelmora::testing::patientWaitMs));
    // Activation repaints are drained before the counter is installed, so only paints caused by
    // later activation changes count.
    QCoreApplication::processEvents();
    PaintCounter counter;
    button->installEventFilter(&counter);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, pelmora::testing::patientWaitMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->appearsProminent());
    // Without at least one paint after deactivation, the picture would still show the prominent
    // fill.
    EXPECT_GE(counter.paints, 1) << "the accent fill would stay until something else repainted the button";

    // Reset, so the second check counts only the repaint from coming back to the front.
    counter.paints = 0;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pelmora::testing::patientWaitMs));
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->appearsProminent());
    EXPECT_GE(counter.paints, 1);
}

}  // namespace
}  // namespace pelmora
