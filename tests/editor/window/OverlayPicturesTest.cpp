// Pictures of every overlay in its states, to look at while building them, and a few kept as
// pixel references.
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/HintLine.h"
#include "editor/window/ShortcutsButton.h"
#include "editor/window/ShortcutsOverlay.h"
#include "editor/window/TipView.h"
#include "editor/window/ToastView.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

using testing_support::Appearance;
using testing_support::comparePictures;
using testing_support::drawView;
using testing_support::referencePicture;
using testing_support::writeViewPictures;

// Each test starts with animations on, so the drain and the pulse run as on screen. The
// shortcuts-button test turns them off for one picture.
class OverlayPictures : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(false);
    }

    // A frame of window colour around `view`, so the card's edges show.
    static std::unique_ptr<QWidget> framed(QWidget* view) {
        // The layout reparents `view` into the returned frame, so the frame owns and deletes it.
        // The 12-pixel margins are the visible border of window colour.
        auto frame = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(view);
        return frame;
    }

    // Draws `widget` at `scale` and `appearance` and compares the result with the kept picture for
    // `name`. A missing reference stops the test; otherwise the sizes must match and no pixel may
    // exceed the threshold 8 passed to comparePictures.
    static void expectLikeReference(QWidget& widget, const QString& name, double scale, Appearance appearance) {
        const QImage actual = drawView(widget, scale, appearance);
        const QImage expected = referencePicture(name, actual);
        ASSERT_FALSE(expected.isNull()) << name.toStdString();
        const auto difference = comparePictures(actual, expected, 8);
        EXPECT_TRUE(difference.sameSize) << name.toStdString();
        EXPECT_EQ(difference.pixelsOver, 0) << name.toStdString();
    }

    // An offer with both an action and its title, so the toast shows a button and a drain bar. The
    // action does nothing because only the look matters here.
    EditorToast undoToast() {
        EditorToast toast = EditorToast::plain("New screenshot replaced your edits");
        toast.actionTitle = "Undo";
        toast.action = [] {};
        return toast;
    }
};

TEST_F(OverlayPictures, ToastsWithAndWithoutActionAndMidDrain) {
    auto plain = framed(new ToastView(EditorToast::plain("Copied to the clipboard"), model.get()));
    writeViewPictures(*plain, "toast-plain");

    auto* full = new ToastView(undoToast(), model.get());
    auto fullFrame = framed(full);
    // Starting the drain and pausing it at once freezes the bar, so the picture does not depend on
    // how long drawing takes.
    full->startDrain();
    full->drainAnimation()->pause();
    writeViewPictures(*fullFrame, "toast-action");

    auto* mid = new ToastView(undoToast(), model.get());
    auto midFrame = framed(mid);
    mid->startDrain();
    mid->drainAnimation()->pause();
    // Moving the paused six-second drain to 2500 ms leaves, at the constant rate OverlaysTest
    // checks, about (6000 − 2500) / 6000 ≈ 58% of the bar.
    mid->drainAnimation()->setCurrentTime(2500);
    writeViewPictures(*midFrame, "toast-action-draining");
    expectLikeReference(*midFrame, "overlay-toast-draining@2x-dark", 2, Appearance::dark);

    EditorToast untitled = undoToast();
    // Keeps the action but drops its title: the toast drains but shows no button.
    untitled.actionTitle.reset();
    auto* bare = new ToastView(untitled, model.get());
    auto bareFrame = framed(bare);
    bare->startDrain();
    bare->drainAnimation()->pause();
    writeViewPictures(*bareFrame, "toast-action-untitled");
}

TEST_F(OverlayPictures, TipCardsAndHintLines) {
    auto column = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(column.get());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    // Each card is added left-aligned, so it keeps its own width instead of stretching to the
    // column's.
    for (EditorTip tip : allEditorTips) layout->addWidget(new TipView(tip, [] {}), 0, Qt::AlignLeft);
    const ToolHint hint{"Click to tilt by hand", "next angle", "Scroll to zoom"};
    // Only the densities that show something are drawn; minimal density yields no parts.
    for (ToolPanelDensity density : {ToolPanelDensity::full, ToolPanelDensity::compact}) {
        auto* line = new HintLine(hint, density);
        line->setFont(platform::ViewFonts::system(11));
        layout->addWidget(line, 0, Qt::AlignLeft);
    }
    writeViewPictures(*column, "tips-and-hints");
    expectLikeReference(*column, "overlay-tips@1x-light", 1, Appearance::light);
}

TEST_F(OverlayPictures, ShortcutsOverlayOpen) {
    ShortcutsOverlay overlay([] {});
    overlay.resize(640, 520);
    writeViewPictures(overlay, "shortcuts-overlay");
    expectLikeReference(overlay, "overlay-shortcuts@1x-dark", 1, Appearance::dark);
}

TEST_F(OverlayPictures, ShortcutsButtonPlainAndWithCallout) {
    auto makeBar = [&](std::optional<EditorTip> tip, double blink) {
        EditorGuidance guidance = model->guidance();
        // The callout tip lives in the model's guidance, which the button reads; nullopt gives the
        // plain button.
        guidance.callout = tip;
        model->setGuidance(guidance);
        auto bar = std::make_unique<QWidget>();
        bar->resize(300, 110);
        auto* button = new ShortcutsButton(*model, bar.get());
        // The button sits near the bar's bottom-right corner, leaving room above it for the
        // callout bubble.
        button->move(250, 70);
        Q_UNUSED(blink);
        return bar;
    };
    auto plain = makeBar(std::nullopt, 0);
    writeViewPictures(*plain, "shortcuts-button");
    platform::Motion::setAnimationsOff(true);   // the pulse rests lit
    auto offered = makeBar(EditorTip::copy, 2);
    writeViewPictures(*offered, "shortcuts-button-callout");
    // Restored here because this fixture has no TearDown to do it.
    platform::Motion::setAnimationsOff(false);
}

}  // namespace
}  // namespace pelmora::testing
