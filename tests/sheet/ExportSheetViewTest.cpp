/*
 * Checks the export sheet widget over a harness with a fake editor, fake dialogs and a scheduler
 * that advances only when told. Each test makes a sheet on a fresh model, changes the choice
 * through the model, a click or typed keys, and reads back the buttons, lines, captions, preview
 * rectangle, and the counts of the cancel and save callbacks. Animations are off in SetUp so
 * changes land at once; tests of fades and rolls show the sheet and turn them on, then end each
 * animation by setting its time. TearDown destroys the sheet before animations come back on, and
 * the layout tests resize the sheet and let the event loop settle before measuring.
 */
#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "SheetTestSupport.h"
#include "kit/PillButton.h"
#include "kit/PillGroup.h"
#include "kit/ProminentButton.h"
#include "sheet/ExportPreviewBox.h"
#include "sheet/ExportSheet.h"
#include "sheet/ExportSizePicker.h"
#include "sheet/SheetText.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollColumn.h"
#include "platform/ui/TextChange.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

using namespace std::chrono_literals;
using testing_support::Appearance;

class ExportSheetView : public ::testing::Test {
protected:
    void SetUp() override { platform::Motion::setAnimationsOff(true); }
    void TearDown() override {
        sheet.reset();
        platform::Motion::setAnimationsOff(false);
    }

    // Builds a sheet whose cancel and save callbacks count into cancels and saves; an empty form
    // means the sheet has no save-look link.
    ExportSheet& make(ExportPreset preset = {}, ExportFormat format = ExportFormat::png, bool transparent = false,
                      ExportSheet::SaveLookForm form = {}) {
        // The old sheet goes before harness.make gives the harness a new model, since the sheet is
        // built on its model.
        sheet.reset();
        ExportSheetModel& model = harness.make(preset, format, transparent);
        sheet = std::make_unique<ExportSheet>(model, [this] { ++cancels; }, [this] { ++saves; }, std::move(form));
        // At its wish, as its dialog makes it where the screen has room.
        sheet->resize(sheet->sizeHint());
        // The first preview request goes out here, so a test can answer it at once with
        // answerLatest.
        model.refresh();
        return *sheet;
    }
    ExportSheetModel& model() { return *harness.model; }
    ExportSizePicker& picker() { return *sheet->sizePicker(); }

    void type(QLineEdit* field, const QString& text) {
        // Select all and Backspace empty the field first, so the text replaces what was there.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Typed as the keyboard would deliver it, also for characters without a key code.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &key);
    }
    // Keys go to the sheet itself, so Return and Escape are taken as the sheet's, not a control's.
    void press(int key) { QTest::keyClick(sheet.get(), Qt::Key(key)); }
    // Each layout asks the one around it in turn, and a scroll bar comes or goes after them.
    static void settle() {
        // Six turns give the nested layouts and a scroll bar's coming or going time to finish.
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }

    SheetHarness harness;
    std::unique_ptr<ExportSheet> sheet;
    int cancels = 0;
    int saves = 0;
};

TEST_F(ExportSheetView, AnInvalidCustomSizeDisablesCopyAndSaveAndSaysWhatToType) {
    make(ExportPreset::custom({1600, 900}));
    harness.editor.answerLatest();
    // Empty, zero, negative, exponent and full-width input each count as invalid, while the model
    // keeps the raw text.
    for (const QString& text : {QString(""), QString("0"), QString("-5"), QString("1e9"), QString("８０００")}) {
        type(picker().widthField(), text);
        EXPECT_EQ(model().choice().customWidth(), text.toStdString());
        EXPECT_FALSE(sheet->copyButton()->isEnabled()) << text.toStdString();
        EXPECT_FALSE(sheet->saveButton()->isEnabled());
        EXPECT_TRUE(sheet->invalidSizeLine()->isVisibleTo(sheet.get()));
        EXPECT_FALSE(sheet->pixelSizeLine()->isVisibleTo(sheet.get()));
        EXPECT_EQ(picker().caption()->text(), "Each side 64 to 8000 pixels");
        EXPECT_EQ(picker().caption()->tone(), SheetTone::orange);
        EXPECT_FALSE(sheet->previewBox()->showsSpinner());
        // Return saves only while the size is valid; 64, the least side, brings saving back.
        press(Qt::Key_Return);
        EXPECT_EQ(saves, 0);
    }
    type(picker().widthField(), "64");
    EXPECT_EQ(picker().caption()->text(), "px — backdrop fills the rest");
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    press(Qt::Key_Return);
    EXPECT_EQ(saves, 1);
}

TEST_F(ExportSheetView, PastedTextWithLineBreaksIsKeptAndCountsAsInvalid) {
    make(ExportPreset::custom({1600, 900}));
    picker().widthField()->setText("1200\n800");
    // setText does not emit textEdited, so it is emitted by hand to reach the model as pasted text
    // would; the line break is kept and the preset becomes empty.
    picker().widthField()->textEdited(picker().widthField()->text());
    EXPECT_FALSE(model().choice().preset());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
}

TEST_F(ExportSheetView, EscapeCancelsAndSaveRunsOnlyItsAction) {
    make();
    press(Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    sheet->saveButton()->click();
    EXPECT_EQ(saves, 1);
    sheet->cancelButton()->click();
    EXPECT_EQ(cancels, 2);
}

TEST_F(ExportSheetView, APlatformOrCustomSizeFixesTheScaleButKeepsItShown) {
    make(ExportPreset::ratio(ExportRatio::wide, 2));
    EXPECT_TRUE(sheet->scalePills()->isEnabled());
    EXPECT_FALSE(sheet->scaleCaption()->isVisibleTo(sheet.get()));
    for (const auto kind : {ExportSizeKind::platform(ExportPlatform::twitter), ExportSizeKind::custom()}) {
        model().choice().setKind(kind);
        EXPECT_FALSE(sheet->scalePills()->isEnabled());
        // A platform or custom size disables the scale pills but leaves them on option 1, the
        // doubled scale kept from the preset.
        EXPECT_EQ(sheet->scalePills()->chosenOption(), 1);
        EXPECT_TRUE(sheet->scaleCaption()->isVisibleTo(sheet.get()));
    }
    // Option 1 of the ratio pills is square; with a ratio back, the kept doubling gives square at
    // 2, and option 0 of the scale then gives 1.
    QTest::mouseClick(picker().ratioPills(), Qt::LeftButton, {},
                      picker().ratioPills()->optionRect(1).center().toPoint());
    EXPECT_EQ(model().choice().preset(), ExportPreset::ratio(ExportRatio::square, 2));
    EXPECT_TRUE(sheet->scalePills()->isEnabled());
    QTest::mouseClick(sheet->scalePills(), Qt::LeftButton, {}, sheet->scalePills()->optionRect(0).center().toPoint());
    EXPECT_EQ(model().choice().preset(), ExportPreset::ratio(ExportRatio::square, 1));
}

TEST_F(ExportSheetView, TheFlatteningNoticeShowsOnlyForJPEGOverTransparency) {
    struct Case {
        ExportFormat format;
        bool transparent;
        bool notice;
    };
    // The flattening notice shows only for JPEG over a transparent picture; the last part checks
    // that choosing JPEG by click brings it up.
    for (const Case c : {Case{ExportFormat::png, true, false}, Case{ExportFormat::jpeg, true, true},
                         Case{ExportFormat::jpeg, false, false}, Case{ExportFormat::png, false, false}}) {
        make({}, c.format, c.transparent);
        EXPECT_EQ(sheet->flatteningNotice()->isVisibleTo(sheet.get()), c.notice);
    }
    make({}, ExportFormat::png, true);
    QTest::mouseClick(sheet->formatPills(), Qt::LeftButton, {}, sheet->formatPills()->optionRect(1).center().toPoint());
    EXPECT_EQ(model().format(), ExportFormat::jpeg);
    EXPECT_TRUE(sheet->flatteningNotice()->isVisibleTo(sheet.get()));
}

TEST_F(ExportSheetView, TheSizeLineShowsTheByteCountOnlyOnceThePreviewArrived) {
    make(ExportPreset::ratio(ExportRatio::automatic, 2));
    // The pixel size shows before any answer, the byte count only after it; a new format drops the
    // count until its own answer comes.
    EXPECT_EQ(sheet->pixelSizeLine()->text(), "3200 × 2000 px");
    EXPECT_EQ(sheet->formatSizeLine()->text(), "PNG");
    EXPECT_TRUE(sheet->previewBox()->showsSpinner());
    harness.editor.answerLatest(1'234'567);
    EXPECT_EQ(sheet->formatSizeLine()->text(), "PNG · about 1.2 MB");
    EXPECT_FALSE(sheet->previewBox()->showsSpinner());
    model().setFormat(ExportFormat::jpeg);
    EXPECT_EQ(sheet->formatSizeLine()->text(), "JPEG");
}

TEST_F(ExportSheetView, CopyTurnsIntoCopiedForOneAndAHalfSeconds) {
    make();
    sheet->copyButton()->click();
    EXPECT_EQ(sheet->copyButton()->text(), "Copied");
    // 1600 ms after the click Copy is back, and only one copy reached the editor.
    harness.scheduler.advance(1600ms);
    EXPECT_EQ(sheet->copyButton()->text(), "Copy");
    EXPECT_EQ(harness.editor.copies.size(), 1u);
}

// Runs a widget's fade in or out to its end, checking it is the settings' 0.15 s ease-out.
void finishFade(QWidget* widget) {
    // visibilityFade is the animation running the widget's show or hide; setting it to its full
    // duration ends it at once.
    QVariantAnimation* fade = platform::visibilityFade(widget);
    ASSERT_TRUE(fade) << widget->metaObject()->className();
    EXPECT_EQ(fade->duration(), 150);
    fade->setCurrentTime(fade->duration());
}

TEST_F(ExportSheetView, CaptionsNoticeAndDetailRowFadeWhileTheSheetIsShown) {
    make(ExportPreset::ratio(ExportRatio::wide, 2), ExportFormat::png, true);
    sheet->show();
    platform::Motion::setAnimationsOff(false);
    QWidget* caption = sheet->scaleCaption();
    QWidget* help = picker().helpLine();
    QWidget* fields = picker().customRow();

    // A custom size: "Fixed by the size above" and the fields fade in as the help fades out.
    model().choice().setKind(ExportSizeKind::custom());
    for (QWidget* coming : {caption, fields}) {
        EXPECT_TRUE(coming->isVisible());
        // A widget fading in is visible from the start, at nearly no opacity.
        EXPECT_LT(platform::visibilityProgress(coming), 0.05);
    }
    EXPECT_TRUE(help->isVisible());
    // The help stays visible while it fades out and is hidden only once its fade ends.
    EXPECT_TRUE(platform::isFadingOut(help));
    for (QWidget* widget : {caption, fields, help}) finishFade(widget);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_TRUE(fields->isVisible());
    EXPECT_FALSE(help->isVisible());
    // After a finished fade-in no graphics effect is left on the caption.
    EXPECT_FALSE(caption->graphicsEffect());

    // Back to a ratio: the caption fades out and is gone only at the end.
    model().choice().setKind(ExportSizeKind::ratio(ExportRatio::square));
    EXPECT_TRUE(caption->isVisible());
    finishFade(caption);
    EXPECT_FALSE(caption->isVisible());

    // JPEG over transparency: the notice fades in, PNG again fades it out.
    QWidget* notice = sheet->flatteningNotice();
    model().setFormat(ExportFormat::jpeg);
    EXPECT_TRUE(notice->isVisible());
    finishFade(notice);
    model().setFormat(ExportFormat::png);
    EXPECT_TRUE(notice->isVisible());
    finishFade(notice);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(ExportSheetView, TheSizeLineRollsItsNumbersAndCopyIsReplacedByCopied) {
    make(ExportPreset::ratio(ExportRatio::automatic, 2));
    sheet->show();
    // Animations come on only after the sheet is shown, so its first layout is not animated.
    platform::Motion::setAnimationsOff(false);
    const QString before = sheet->pixelSizeLine()->text();
    model().choice().setDoubled(false);
    const platform::TextChange& roll = sheet->pixelSizeLine()->change();
    EXPECT_EQ(roll.kind(), platform::TextChange::Kind::roll);
    ASSERT_TRUE(roll.animation());
    EXPECT_EQ(roll.animation()->duration(), platform::Timing::springy(platform::Spring{0.3, 0.85}).milliseconds());
    // During the roll the old text is held as leaving while the new one is already the text; at
    // the end leaving is empty.
    EXPECT_EQ(roll.leaving(), before);
    EXPECT_NE(sheet->pixelSizeLine()->text(), before);
    roll.animation()->setCurrentTime(roll.animation()->duration());
    EXPECT_TRUE(roll.leaving().isEmpty());

    ProminentButton* copy = sheet->copyButton();
    copy->click();
    EXPECT_EQ(copy->text(), "Copied");
    ASSERT_TRUE(copy->labelChange());
    EXPECT_EQ(copy->labelChange()->duration(), platform::Timing::springy(platform::Spring{0.5, 0.85}).milliseconds());
    EXPECT_EQ(copy->label().symbol, "checkmark.circle.fill");
    // Progress runs from 0 at the click to 1 at the animation's end; 1600 ms later the label
    // changes back with the same animation and symbol swap.
    EXPECT_EQ(copy->labelChangeProgress(), 0);
    copy->labelChange()->setCurrentTime(copy->labelChange()->duration());
    EXPECT_EQ(copy->labelChangeProgress(), 1);
    harness.scheduler.advance(1600ms);
    EXPECT_EQ(copy->text(), "Copy");
    ASSERT_TRUE(copy->labelChange());   // and back again the same way
    EXPECT_EQ(copy->label().symbol, "doc.on.doc");
}

TEST_F(ExportSheetView, ThePlatformMenuChoosesAndKeepsItsPlatform) {
    make();
    // Action 7 is the platform checked below; a second trigger keeps it chosen and checked rather
    // than turning it off.
    QAction* youTube = picker().platformMenu()->actions().at(7);
    youTube->trigger();
    youTube->trigger();
    EXPECT_EQ(model().choice().kind(), ExportSizeKind::platform(ExportPlatform::youTube));
    EXPECT_TRUE(youTube->isChecked());
    EXPECT_TRUE(picker().platformButton()->isOn());
    EXPECT_EQ(picker().platformButton()->text(), "For YouTube");
    EXPECT_EQ(youTube->text(), "YouTube — 1280 × 720");
    EXPECT_EQ(picker().platformMenu()->actions().at(8)->text(), "README — 1280 wide");
    EXPECT_FALSE(picker().customButton()->isOn());
    // Choosing custom unchecks the platform action and moves the kind away from it.
    picker().customButton()->click();
    EXPECT_TRUE(model().choice().kind().isCustom());
    EXPECT_FALSE(youTube->isChecked());
}

TEST_F(ExportSheetView, TheDetailRowKeepsItsHeightWithHelpOrFields) {
    make();
    EXPECT_FALSE(picker().helpLine()->text().isEmpty());
    // The row holding the help line and the row holding the fields are measured by their parents,
    // so the height stays the same whichever shows.
    const int helpHeight = picker().helpLine()->parentWidget()->height();
    model().choice().setKind(ExportSizeKind::custom());
    EXPECT_TRUE(picker().customRow()->isVisibleTo(sheet.get()));
    EXPECT_EQ(picker().customRow()->parentWidget()->height(), helpHeight);
    EXPECT_EQ(helpHeight, int(ExportSizePicker::detailHeight));
}

TEST_F(ExportSheetView, TheFolderLineNamesTheFolderAndChangeOpensTheChooser) {
    make();
    // The line names only the folder's last part; the tool tip holds the full path.
    EXPECT_EQ(sheet->folderLine()->text(), "Ctrl+S saves to Pictures ·");
    EXPECT_EQ(sheet->folderLine()->toolTip(), "/home/ann/Pictures");
    harness.dialogs.answerFolder(std::filesystem::path("/srv/shots"));
    sheet->changeFolderLink()->click();
    // Not inside the click: the chooser opens once the event loop turns.
    EXPECT_TRUE(harness.dialogs.requests().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(harness.dialogs.requests().size(), 1u);
    // After the queued answer the line names the new folder's last part.
    EXPECT_EQ(sheet->folderLine()->text(), "Ctrl+S saves to shots ·");
}

TEST_F(ExportSheetView, TheSaveLookLinkOpensTheFormAndItsDoneClosesIt) {
    make();
    // Without a form there is no save-look link at all.
    EXPECT_EQ(sheet->saveLookLink(), nullptr);

    std::function<void()> finish;
    // The form keeps the done callback it is given; calling it closes the form again.
    make({}, ExportFormat::png, false, [&](std::function<void()> done) {
        finish = std::move(done);
        return new QWidget;
    });
    ASSERT_NE(sheet->saveLookLink(), nullptr);
    sheet->saveLookLink()->click();
    EXPECT_TRUE(sheet->showsSaveLook());
    ASSERT_TRUE(finish);
    finish();
    EXPECT_FALSE(sheet->showsSaveLook());
}

TEST_F(ExportSheetView, ThePreviewTakesTheTargetsShapeAndKeepsItWhileTheSizeIsInvalid) {
    make(ExportPreset::ratio(ExportRatio::square, 1));
    sheet->show();
    const QRectF square = sheet->previewBox()->previewRect();
    EXPECT_NEAR(square.width(), square.height(), 1e-6);
    // A square target fills the box's height less an inset on each side.
    EXPECT_NEAR(square.height(), ExportPreviewBox::boxHeight - 2 * ExportPreviewBox::inset, 1e-6);

    model().choice().setKind(ExportSizeKind::custom());
    // Custom starts at the preset's 1600 × 900, so the frame takes that aspect once the preview is
    // answered.
    harness.editor.answerLatest();
    const QRectF wide = sheet->previewBox()->previewRect();
    EXPECT_NEAR(wide.width() / wide.height(), 1600.0 / 900, 1e-6);
    model().choice().setCustomWidth("");
    // Emptying the width makes the size invalid, yet the frame keeps the last valid shape.
    EXPECT_EQ(sheet->previewBox()->previewRect(), wide);
}

// On a screen too short for the whole sheet the preview gives up height first, down to its
// least; only then does what stands above the button row scroll, clear of the scroll bar. The
// button row stays whole at the bottom.
TEST_F(ExportSheetView, AShortSheetShrinksThePreviewFirstThenScrollsAboveItsWholeButtonRow) {
    make(ExportPreset::ratio(ExportRatio::wide, 1));
    sheet->show();
    const int wish = sheet->sizeHint().height();
    const int full = int(ExportPreviewBox::boxHeight);
    const int least = int(ExportPreviewBox::leastHeight);
    const int padding = int(ExportSheet::padding);
    struct Case {
        const char* what;
        int height;
    };
    const Case cases[] = {
        {"its wish", wish},
        {"a little short", wish - 40},
        {"short by all the preview gives", wish - (full - least)},
        {"shorter still", wish - (full - least) - 60},
        {"very short", 200},
    };
    for (const Case& c : cases) {
        sheet->resize(int(ExportSheet::sheetWidth), c.height);
        settle();
        EXPECT_EQ(sheet->height(), c.height) << c.what;
        // The preview gives up the shortfall first, between its least and full height: 40 short
        // gives full − 40. Scrolling starts only once the shortfall exceeds what the preview can
        // give, full − least.
        EXPECT_EQ(sheet->previewBox()->height(), std::clamp(full - (wish - c.height), least, full)) << c.what;
        EXPECT_EQ(sheet->body()->scrolls(), c.height < wish - (full - least)) << c.what;
        const QRect body = sheet->body()->geometry();
        for (QWidget* button : {static_cast<QWidget*>(sheet->copyButton()), static_cast<QWidget*>(sheet->cancelButton()),
                                static_cast<QWidget*>(sheet->saveButton())}) {
            const QRect placed(button->mapTo(sheet.get(), QPoint()), button->size());
            // Each button lies inside the padding at the sides and bottom and wholly below the
            // scrolling body.
            EXPECT_TRUE(sheet->rect().adjusted(padding, 0, -padding, -padding).contains(placed)) << c.what;
            EXPECT_GT(placed.top(), body.bottom()) << c.what;
        }
        // Nothing of the column hides under the scroll bar.
        const QWidget* viewport = sheet->body()->viewport();
        for (QWidget* part : {static_cast<QWidget*>(sheet->previewBox()), static_cast<QWidget*>(sheet->sizePicker())}) {
            // The right edge of the preview and of the size picker stays within the viewport's
            // width, so the scroll bar covers neither.
            EXPECT_LE(part->mapTo(viewport, QPoint(part->width(), 0)).x(), viewport->width()) << c.what;
        }
    }
    sheet->resize(int(ExportSheet::sheetWidth), wish - (full - least) - 60);
    settle();
    testing_support::writeViewPictures(*sheet, "ExportSheet-short");
    sheet->resize(int(ExportSheet::sheetWidth), wish - 40);
    settle();
    testing_support::writeViewPictures(*sheet, "ExportSheet-a-little-short");
}

TEST_F(ExportSheetView, ThePreviewIsDrawnInItsPlace) {
    make(ExportPreset::ratio(ExportRatio::square, 1));
    // A 200 × 200 preview of one colour, with a byte count of 10; its colour is read back inside
    // the frame and 4 pixels left of it.
    harness.editor.requests.back().answer(FakeEditor::preview(200, 200, 10, QColor(250, 20, 10)));
    ExportPreviewBox& box = *sheet->previewBox();
    box.resize(480, int(ExportPreviewBox::boxHeight));
    const QImage picture = testing_support::drawView(box, 1, Appearance::light);
    const QRectF frame = box.previewRect();
    EXPECT_EQ(picture.pixelColor(frame.center().toPoint()), QColor(250, 20, 10));
    EXPECT_NE(picture.pixelColor(QPoint(int(frame.left()) - 4, int(frame.center().y()))), QColor(250, 20, 10));
}

TEST_F(ExportSheetView, PicturesOfTheSheet) {
    for (const ExportRatio ratio : allExportRatios) {
        make(ExportPreset::ratio(ratio, 1), ExportFormat::png, ratio == ExportRatio::square,
             [](std::function<void()>) { return new QWidget; });
        const platform::Size size = FakeEditor::sizeOf(ExportPreset::ratio(ratio, 1));
        // Each picture gets a preview a quarter of its target size; the square one is fully
        // transparent, so the checks show in its picture.
        harness.editor.requests.back().answer(FakeEditor::preview(int(size.width / 4), int(size.height / 4),
                                                                  812'345, ratio == ExportRatio::square
                                                                               ? QColor(0, 0, 0, 0)
                                                                               : QColor(60, 110, 220)));
        testing_support::writeViewPictures(*sheet, "ExportSheet-" + QString::fromUtf8(rawValue(ratio).data()));
    }
    make(ExportPreset::custom({1600, 900}), ExportFormat::jpeg, true);
    // 12 is under the least side, so this picture shows the invalid state.
    model().choice().setCustomWidth("12");
    testing_support::writeViewPictures(*sheet, "ExportSheet-invalid-custom");
    make(ExportPreset::platform(ExportPlatform::youTube));
    // The platform's preview is never answered, so the picture shows it still rendering, with Copy
    // just clicked.
    sheet->copyButton()->click();
    testing_support::writeViewPictures(*sheet, "ExportSheet-platform-rendering");
    SUCCEED();
}

}  // namespace
}  // namespace pelmora::testing
