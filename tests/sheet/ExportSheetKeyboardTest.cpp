#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "SheetTestSupport.h"
#include "kit/PillButton.h"
#include "kit/PillGroup.h"
#include "kit/ProminentButton.h"
#include "sheet/ExportSheet.h"
#include "sheet/ExportSizePicker.h"
#include "sheet/SheetText.h"
#include "platform/ui/Motion.h"
#include "support/TabWalk.h"

namespace pelmora::testing {
namespace {

using testing_support::TabStop;

// The export sheet on a fake editor, shown, active and with the focus on the sheet itself, as
// its dialog opens it.
class ExportSheetKeyboard : public ::testing::Test {
protected:
    void SetUp() override { platform::Motion::setAnimationsOff(true); }
    void TearDown() override {
        sheet.reset();
        platform::Motion::setAnimationsOff(false);
    }

    ExportSheet& open(ExportPreset preset, bool savesLooks = true, ExportFormat format = ExportFormat::png) {
        sheet.reset();
        ExportSheetModel& model = harness.make(preset, format);
        ExportSheet::SaveLookForm form;
        if (savesLooks) form = [](std::function<void()>) { return new QWidget; };
        sheet = std::make_unique<ExportSheet>(model, [this] { ++cancels; }, [this] { ++saves; }, std::move(form));
        sheet->resize(sheet->sizeHint());
        model.refresh();
        harness.editor.answerLatest();
        sheet->show();
        QApplication::setActiveWindow(sheet.get());
        sheet->setFocus();
        return *sheet;
    }
    ExportSheetModel& model() { return *harness.model; }
    ExportSizePicker& picker() { return *sheet->sizePicker(); }

    // Every stop the sheet can have, in reading order.
    std::vector<TabStop> allStops() {
        return {{"ratio", picker().ratioPills()},     {"platform", picker().platformButton()},
                {"custom", picker().customButton()},   {"width", picker().widthField()},
                {"height", picker().heightField()},    {"scale", sheet->scalePills()},
                {"format", sheet->formatPills()},      {"change-folder", sheet->changeFolderLink()},
                {"save-look", sheet->saveLookLink()},  {"copy", sheet->copyButton()},
                {"cancel", sheet->cancelButton()},     {"save", sheet->saveButton()}};
    }
    std::vector<TabStop> stops(const std::vector<std::string>& names) {
        std::vector<TabStop> chosen;
        for (const std::string& name : names) {
            for (const TabStop& stop : allStops()) {
                if (stop.name == name) chosen.push_back(stop);
            }
        }
        return chosen;
    }

    SheetHarness harness;
    std::unique_ptr<ExportSheet> sheet;
    int cancels = 0;
    int saves = 0;
};

// From the sheet, Tab goes through every control in reading order and around again, and
// Shift+Tab comes back the same way: each group of pills is one stop, the size fields are
// stops only while they show, and what cannot act (the scale while the size fixes it, Copy and
// Save… while the size is not valid) is passed over. Each stop draws its focus, at scale 1
// and 2.
TEST_F(ExportSheetKeyboard, TabGoesThroughEveryControlInReadingOrderWithAVisibleFocus) {
    struct Case {
        const char* name;
        ExportPreset preset;
        bool savesLooks;
        const char* customWidth;   // typed into the width field; none keeps the preset's
        std::vector<std::string> stops;
        bool drawn;   // pictures written of each stop
    } cases[] = {
        {"a ratio", ExportPreset::ratio(ExportRatio::automatic, 1), true, nullptr,
         {"ratio", "platform", "custom", "scale", "format", "change-folder", "save-look", "copy", "cancel", "save"}, true},
        {"a custom size", ExportPreset::custom({1600, 900}), true, nullptr,
         {"ratio", "platform", "custom", "width", "height", "format", "change-folder", "save-look", "copy", "cancel",
          "save"},
         true},
        {"a custom size that is not valid", ExportPreset::custom({1600, 900}), true, "12",
         {"ratio", "platform", "custom", "width", "height", "format", "change-folder", "save-look", "cancel"}, false},
        {"a platform, without saving looks", ExportPreset::platform(ExportPlatform::youTube), false, nullptr,
         {"ratio", "platform", "custom", "format", "change-folder", "copy", "cancel", "save"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSheet& s = open(c.preset, c.savesLooks);
        if (c.customWidth) model().choice().setCustomWidth(c.customWidth);
        const std::vector<TabStop> order = stops(c.stops);
        ASSERT_EQ(order.size(), c.stops.size());
        EXPECT_EQ(QApplication::focusWidget(), &s);
        const std::string sized = c.preset.asRatio() ? "" : "-custom";
        testing_support::expectTabWalk(s, order, c.drawn ? "ExportSheet-focus" + sized : "");
    }
}

// Space and Return each press the focused button or link as a click would, and the sheet
// stays open unless the button ends it. Return where nothing is pressed (a group of pills, a
// size field) saves, as the default button; Escape cancels from anywhere.
TEST_F(ExportSheetKeyboard, SpaceAndReturnPressTheFocusedControlAndReturnElsewhereSaves) {
    struct Case {
        const char* stop;
        Qt::Key key;
        int copies;
        int cancels;
        int saves;
    } cases[] = {
        {"copy", Qt::Key_Space, 1, 0, 0},   {"copy", Qt::Key_Return, 1, 0, 0},   {"copy", Qt::Key_Enter, 1, 0, 0},
        {"cancel", Qt::Key_Space, 0, 1, 0}, {"cancel", Qt::Key_Return, 0, 1, 0}, {"save", Qt::Key_Space, 0, 0, 1},
        {"save", Qt::Key_Return, 0, 0, 1},  {"ratio", Qt::Key_Return, 0, 0, 1},  {"format", Qt::Key_Return, 0, 0, 1},
        {"width", Qt::Key_Return, 0, 0, 1}, {"copy", Qt::Key_Escape, 0, 1, 0},   {"format", Qt::Key_Escape, 0, 1, 0},
        {"change-folder", Qt::Key_Return, 0, 0, 0}, {"save-look", Qt::Key_Space, 0, 0, 0},
        {"custom", Qt::Key_Return, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stop) + " " + QKeySequence(c.key).toString().toStdString());
        open(ExportPreset::custom({1600, 900}));
        model().choice().setKind(ExportSizeKind::ratio(ExportRatio::square));
        if (std::string(c.stop) == "width") model().choice().setKind(ExportSizeKind::custom());
        cancels = saves = 0;
        harness.editor.copies.clear();
        harness.dialogs.answerFolder(std::filesystem::path("/srv/shots"));
        const std::size_t asked = harness.dialogs.requests().size();
        QWidget* control = stops({c.stop}).at(0).control;
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(int(harness.editor.copies.size()), c.copies);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_EQ(saves, c.saves);
        const std::string stop = c.stop;
        EXPECT_EQ(harness.dialogs.requests().size() - asked, stop == "change-folder" ? 1u : 0u);
        EXPECT_EQ(sheet->showsSaveLook(), stop == "save-look");
        EXPECT_EQ(model().choice().kind().isCustom(), stop == "custom" || stop == "width");
        sheet->setShowsSaveLook(false);
    }
    // The platform button opens its menu.
    open(ExportPreset::ratio(ExportRatio::automatic, 1));
    picker().platformButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker().platformButton(), Qt::Key_Return);
    EXPECT_TRUE(picker().platformMenu()->isVisible());
    picker().platformMenu()->close();
}

// With the focus on a group of pills the arrow keys move its choice, stopping at either end;
// from no choice, Right and Down take the first option and Left and Up the last. Space
// changes nothing.
TEST_F(ExportSheetKeyboard, TheArrowKeysMoveTheChoiceOfTheFocusedPills) {
    using Kind = ExportSizeKind;
    // What the three groups show; a square at 1× as PNG unless said otherwise.
    struct Choice {
        Kind kind = Kind::ratio(ExportRatio::square);
        bool doubled = false;
        ExportFormat format = ExportFormat::png;
    };
    const auto ratio = [](ExportRatio r) { return Choice{Kind::ratio(r)}; };
    struct Case {
        const char* group;
        Choice from;
        Qt::Key key;
        Choice to;
    } cases[] = {
        {"ratio", ratio(ExportRatio::automatic), Qt::Key_Right, ratio(ExportRatio::square)},
        {"ratio", ratio(ExportRatio::square), Qt::Key_Down, ratio(ExportRatio::portrait)},
        {"ratio", ratio(ExportRatio::square), Qt::Key_Up, ratio(ExportRatio::automatic)},
        {"ratio", ratio(ExportRatio::automatic), Qt::Key_Left, ratio(ExportRatio::automatic)},
        {"ratio", ratio(ExportRatio::wide), Qt::Key_Right, ratio(ExportRatio::wide)},
        {"ratio", Choice{Kind::platform(ExportPlatform::youTube)}, Qt::Key_Right, ratio(ExportRatio::automatic)},
        {"ratio", Choice{Kind::custom()}, Qt::Key_Left, ratio(ExportRatio::wide)},
        {"ratio", ratio(ExportRatio::square), Qt::Key_Space, ratio(ExportRatio::square)},
        {"scale", {}, Qt::Key_Right, {.doubled = true}},
        {"scale", {.doubled = true}, Qt::Key_Right, {.doubled = true}},
        {"scale", {.doubled = true}, Qt::Key_Left, {}},
        {"format", {}, Qt::Key_Right, {.format = ExportFormat::jpeg}},
        {"format", {.format = ExportFormat::jpeg}, Qt::Key_Up, {}},
        {"format", {}, Qt::Key_Space, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + QKeySequence(c.key).toString().toStdString() + ", case " +
                     std::to_string(&c - cases));
        open(ExportPreset::ratio(ExportRatio::automatic, 1), true, c.from.format);
        model().choice().setDoubled(c.from.doubled);
        model().choice().setKind(c.from.kind);
        QWidget* group = stops({c.group}).at(0).control;
        group->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), group);
        QTest::keyClick(group, c.key);
        EXPECT_EQ(model().choice().kind(), c.to.kind);
        EXPECT_EQ(model().choice().doubled(), c.to.doubled);
        EXPECT_EQ(model().format(), c.to.format);
        EXPECT_EQ(QApplication::focusWidget(), group);
        EXPECT_EQ(saves + cancels, 0);
    }
}

}  // namespace
}  // namespace pelmora::testing
