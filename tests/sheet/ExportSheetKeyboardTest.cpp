#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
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
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

using testing_support::Appearance;
using testing_support::drawView;

// One Tab stop: its name, for messages and pictures, and the control.
struct Stop {
    std::string name;
    QWidget* control;
};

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
    std::vector<Stop> allStops() {
        return {{"ratio", picker().ratioPills()},     {"platform", picker().platformButton()},
                {"custom", picker().customButton()},   {"width", picker().widthField()},
                {"height", picker().heightField()},    {"scale", sheet->scalePills()},
                {"format", sheet->formatPills()},      {"change-folder", sheet->changeFolderLink()},
                {"save-look", sheet->saveLookLink()},  {"copy", sheet->copyButton()},
                {"cancel", sheet->cancelButton()},     {"save", sheet->saveButton()}};
    }
    std::vector<Stop> stops(const std::vector<std::string>& names) {
        std::vector<Stop> chosen;
        for (const std::string& name : names) {
            for (const Stop& stop : allStops()) {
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

std::string focusedName(const std::vector<Stop>& stops) {
    for (const Stop& stop : stops) {
        if (stop.control && stop.control == QApplication::focusWidget()) return stop.name;
    }
    const QWidget* focused = QApplication::focusWidget();
    return focused ? std::string("a ") + focused->metaObject()->className() : "nothing";
}

// Pixels of `area` (in the sheet's coordinates) that differ clearly between two pictures of the
// sheet drawn at `scale`.
long changedPixels(const QImage& a, const QImage& b, const QRect& area, double scale) {
    const QRect pixels(QPoint(int(area.left() * scale), int(area.top() * scale)), area.size() * scale);
    return testing_support::comparePictures(a.copy(pixels), b.copy(pixels), 60).pixelsOver;
}

// From the sheet, Tab goes through every control in reading order and around again, and
// Shift+Tab comes back the same way: each group of pills is one stop, the size fields are
// stops only while they show, and what cannot act (the scale while the size fixes it, Copy and
// Save… while the size is not valid) is passed over. Each stop draws its focus: the sheet's
// picture around it, at scale 1 and 2, changes once the focus has moved on by at least half a
// ring's worth of pixels.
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
        const std::vector<Stop> order = stops(c.stops);
        ASSERT_EQ(order.size(), c.stops.size());
        EXPECT_EQ(QApplication::focusWidget(), &s);

        const std::size_t count = order.size();
        std::vector<QImage> pictures[2];
        for (std::size_t step = 0; step <= count; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(focusedName(order), order[step % count].name) << "after " << step + 1 << " tabs";
            for (int scale = 0; scale < 2; ++scale) pictures[scale].push_back(drawView(s, scale + 1, Appearance::light));
            if (c.drawn && step < count) {
                const std::string sized = c.preset.asRatio() ? "" : "custom-";
                testing_support::writeViewPictures(s, QString::fromStdString("ExportSheet-focus-" + sized + order[step].name));
            }
        }
        for (std::size_t step = count; step-- > 0;) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(focusedName(order), order[step].name) << "back to step " << step;
        }
        for (std::size_t step = 0; step < count; ++step) {
            const QWidget* control = order[step].control;
            const QRect placed(control->mapTo(&s, QPoint()), control->size());
            for (int scale = 0; scale < 2; ++scale) {
                EXPECT_GE(changedPixels(pictures[scale][step], pictures[scale][step + 1], placed, scale + 1),
                          (placed.width() + placed.height()) * (scale + 1))
                    << order[step].name << " at scale " << scale + 1;
            }
        }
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
    const Kind platform = Kind::platform(ExportPlatform::youTube);
    struct Case {
        const char* group;
        Kind kind;
        bool doubled;
        ExportFormat format;
        Qt::Key key;
        Kind toKind;
        bool toDoubled;
        ExportFormat toFormat;
    } cases[] = {
        {"ratio", Kind::ratio(ExportRatio::automatic), false, ExportFormat::png, Qt::Key_Right,
         Kind::ratio(ExportRatio::square), false, ExportFormat::png},
        {"ratio", Kind::ratio(ExportRatio::square), false, ExportFormat::png, Qt::Key_Down,
         Kind::ratio(ExportRatio::portrait), false, ExportFormat::png},
        {"ratio", Kind::ratio(ExportRatio::square), false, ExportFormat::png, Qt::Key_Up,
         Kind::ratio(ExportRatio::automatic), false, ExportFormat::png},
        {"ratio", Kind::ratio(ExportRatio::automatic), false, ExportFormat::png, Qt::Key_Left,
         Kind::ratio(ExportRatio::automatic), false, ExportFormat::png},
        {"ratio", Kind::ratio(ExportRatio::wide), false, ExportFormat::png, Qt::Key_Right,
         Kind::ratio(ExportRatio::wide), false, ExportFormat::png},
        {"ratio", platform, false, ExportFormat::png, Qt::Key_Right, Kind::ratio(ExportRatio::automatic), false,
         ExportFormat::png},
        {"ratio", Kind::custom(), false, ExportFormat::png, Qt::Key_Left, Kind::ratio(ExportRatio::wide), false,
         ExportFormat::png},
        {"ratio", Kind::ratio(ExportRatio::square), false, ExportFormat::png, Qt::Key_Space,
         Kind::ratio(ExportRatio::square), false, ExportFormat::png},
        {"scale", Kind::ratio(ExportRatio::square), false, ExportFormat::png, Qt::Key_Right,
         Kind::ratio(ExportRatio::square), true, ExportFormat::png},
        {"scale", Kind::ratio(ExportRatio::square), true, ExportFormat::png, Qt::Key_Right,
         Kind::ratio(ExportRatio::square), true, ExportFormat::png},
        {"scale", Kind::ratio(ExportRatio::square), true, ExportFormat::png, Qt::Key_Left,
         Kind::ratio(ExportRatio::square), false, ExportFormat::png},
        {"format", Kind::ratio(ExportRatio::square), false, ExportFormat::png, Qt::Key_Right,
         Kind::ratio(ExportRatio::square), false, ExportFormat::jpeg},
        {"format", Kind::ratio(ExportRatio::square), false, ExportFormat::jpeg, Qt::Key_Up,
         Kind::ratio(ExportRatio::square), false, ExportFormat::png},
        {"format", Kind::ratio(ExportRatio::square), false, ExportFormat::png, Qt::Key_Space,
         Kind::ratio(ExportRatio::square), false, ExportFormat::png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + QKeySequence(c.key).toString().toStdString() + " from case " +
                     std::to_string(&c - cases));
        open(ExportPreset::ratio(ExportRatio::automatic, 1), true, c.format);
        model().choice().setDoubled(c.doubled);
        model().choice().setKind(c.kind);
        QWidget* group = stops({c.group}).at(0).control;
        group->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), group);
        QTest::keyClick(group, c.key);
        EXPECT_EQ(model().choice().kind(), c.toKind);
        EXPECT_EQ(model().choice().doubled(), c.toDoubled);
        EXPECT_EQ(model().format(), c.toFormat);
        EXPECT_EQ(QApplication::focusWidget(), group);
        EXPECT_EQ(saves + cancels, 0);
    }
}

}  // namespace
}  // namespace pelmora::testing
