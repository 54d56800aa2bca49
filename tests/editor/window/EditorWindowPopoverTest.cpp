// The editor window's keys and wheel while one of its panels' popovers is open.
#include "editor/window/EditorWindowTestSupport.h"
#include "platform/ui/Popover.h"

namespace pelmora::testing {
namespace {

class EditorWindowWithAPopover : public EditorWindow {
protected:
    void SetUp() override {
        realBar = true;
        EditorWindow::SetUp();
    }
    platform::Popover* openPopover() { return platform::Popover::openWithin(controller->window()); }
};

// A tool whose panel hangs a popover off one of its controls, and the model flag behind it.
struct PopoverCase {
    const char* name;
    char toolKey;
    void (*setShows)(EditorModel&, bool);
    bool (*shows)(const EditorModel&);
};

const PopoverCase popoverCases[] = {
    {"all backdrops", '5', [](EditorModel& m, bool on) { m.setShowsBackdropPalette(on); },
     [](const EditorModel& m) { return m.showsBackdropPalette(); }},
    {"border colour", '6', [](EditorModel& m, bool on) { m.setShowsBorderPalette(on); },
     [](const EditorModel& m) { return m.showsBorderPalette(); }},
};

TEST_F(EditorWindowWithAPopover, TheEditorsKeysAndTheStagesWheelWaitAndEscapeClosesOnlyThePopover) {
    shotOnStage();
    for (const PopoverCase& c : popoverCases) {
        SCOPED_TRACE(c.name);
        key(c.toolKey);
        ASSERT_TRUE(editor->tool());
        const EditorTool tool = *editor->tool();
        c.setShows(*editor, true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(openPopover());
        finishAllRenders();
        const BeautifySettings settings = editor->settings();
        const qint64 backdrop = editor->backgroundPresetIndex();

        key(' ');
        key(' ', Qt::ShiftModifier);
        key('1');
        key('3');
        scroll(120);
        scroll(-240);
        finishAllRenders();
        EXPECT_EQ(editor->tool(), tool);
        EXPECT_EQ(editor->backgroundPresetIndex(), backdrop);
        EXPECT_TRUE(editor->settings() == settings);
        EXPECT_TRUE(c.shows(*editor));

        key(Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(openPopover());
        EXPECT_FALSE(c.shows(*editor));
        EXPECT_EQ(editor->tool(), tool) << "the tool card stays";
        EXPECT_TRUE(controller->window()->isVisible());

        // Closed, the popover gives the editor its keys back.
        key('1');
        EXPECT_EQ(editor->tool(), EditorTool::look);
    }
}

}  // namespace
}  // namespace pelmora::testing
