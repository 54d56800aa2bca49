// Draws every control of the bar and the kit in its states into pictures (build folder,
// view-pictures/) at scale 1 and 2, light and dark, and keeps a few as regression pictures.
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/window/CompareButton.h"
#include "editor/window/DepthToggle.h"
#include "editor/window/DropPrompt.h"
#include "kit/BarButton.h"
#include "kit/BarDivider.h"
#include "kit/CheckerPattern.h"
#include "kit/ChoiceOutline.h"
#include "kit/ModeTrough.h"
#include "kit/PillButton.h"
#include "kit/PillGroup.h"
#include "kit/ValueField.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"
#include "support/Patience.h"

namespace pelmora {
namespace {

using testing_support::Appearance;
using testing_support::drawView;
using testing_support::writeViewPictures;
using Role = BarButton::Role;

// Sends a hover enter at (2, 2) with an old position of (-1, -1), so the pointer arrives from
// outside. It only takes effect on shown widgets.
void hover(QWidget& w) {
    QHoverEvent event(QEvent::HoverEnter, QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)), QPointF(-1, -1));
    QApplication::sendEvent(&w, &event);
}

// A page of widgets in rows, with room around them.
class Page : public QWidget {
public:
    // Rows are added to this column through row(). Call finish() after the last widget, so the
    // page takes its size.
    Page() {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(16, 16, 16, 16);
        column_->setSpacing(12);
    }
    // The column takes ownership of each new row. Widgets sit 8 apart within a row and rows 12
    // apart.
    QHBoxLayout* row() {
        auto* r = new QHBoxLayout;
        r->setSpacing(8);
        column_->addLayout(r);
        return r;
    }
    // A stretch at the end of each row packs its widgets to the left. adjustSize then sizes the
    // page to its contents before it is drawn.
    void finish() {
        for (int i = 0; i < column_->count(); ++i) {
            if (auto* r = dynamic_cast<QHBoxLayout*>(column_->itemAt(i)->layout())) r->addStretch(1);
        }
        adjustSize();
    }

private:
    QVBoxLayout* column_;
};

// Parented at once, so the page or trough deletes it; `on` and `accented` default to off.
BarButton* barButton(QWidget* parent, Role role, SymbolLabel label, bool on = false, bool accented = false) {
    auto* b = new BarButton(role, parent);
    b->setLabel(std::move(label));
    b->setOn(on);
    b->setAccented(accented);
    return b;
}

// A stand-in application icon: a rounded tile with a small picture on it.
QIcon sampleIcon() {
    // A 224-pixel image holds a 200-pixel rounded tile inset 12 on each side, with a lighter
    // rounded card on it. The transparent fill keeps the corners clear.
    QImage image(224, 224, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 224);
    g.setColorAt(0, QColor(0x5b, 0x8d, 0xef));
    g.setColorAt(1, QColor(0x8a, 0x5c, 0xf6));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(12, 12, 200, 200), 46, 46);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(52, 62, 120, 90), 12, 12);
    return QIcon(QPixmap::fromImage(image));
}

class ViewPicturesTest : public testing::EditorModelTest {
protected:
    // Animations are off during each test and back on in TearDown, so later fixtures in the same
    // run start with them on.
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(true);
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }
};

TEST_F(ViewPicturesTest, BarButtonsInEveryState) {
    Page page;
    auto* roles = page.row();
    // First row: one button of each role, then, after a divider, a mode button that is on and one
    // that is on and accented.
    roles->addWidget(barButton(&page, Role::action, {"doc.on.doc", "Copy", true}));
    roles->addWidget(barButton(&page, Role::destructive, {"trash", "Clear", true}));
    roles->addWidget(barButton(&page, Role::mode, {"sparkles", "Looks", true}));
    roles->addWidget(barButton(&page, Role::chip, {{}, "16:9", true}));
    auto* icon = barButton(&page, Role::icon, {"arrow.counterclockwise", {}, false});
    icon->setFixedSize(24, 24);
    roles->addWidget(icon);
    roles->addWidget(new BarDivider(20, &page));
    roles->addWidget(barButton(&page, Role::mode, {"rotate.3d", "Angle", true}, true));
    roles->addWidget(barButton(&page, Role::mode, {"paintpalette", "Colour", true}, true, true));

    auto* states = page.row();
    // Hover reaches only shown buttons, as on screen.
    page.show();
    // These are created after page.show(), so hover() reaches them; setDown gives the pressed
    // state without a mouse.
    auto* hovered = barButton(&page, Role::action, {{}, "Hovered", true});
    hover(*hovered);
    states->addWidget(hovered);
    auto* pressed = barButton(&page, Role::action, {{}, "Pressed", true});
    pressed->setDown(true);
    states->addWidget(pressed);
    auto* destructiveHover = barButton(&page, Role::destructive, {"trash", "Clear", true});
    hover(*destructiveHover);
    states->addWidget(destructiveHover);
    auto* onHover = barButton(&page, Role::mode, {{}, "On, hovered", true}, true, true);
    hover(*onHover);
    states->addWidget(onHover);
    auto* disabledOn = barButton(&page, Role::mode, {{}, "Disabled on", true}, true);
    disabledOn->setEnabled(false);
    states->addWidget(disabledOn);
    auto* disabled = barButton(&page, Role::action, {{}, "Disabled", true});
    disabled->setEnabled(false);
    states->addWidget(disabled);

    auto* bar = page.row();
    // Two compare buttons, with and without their name, share the fixture's model.
    auto* compare = new CompareButton(*model, &page);
    bar->addWidget(compare);
    auto* compareIcon = new CompareButton(*model, &page);
    compareIcon->setShowsName(false);
    bar->addWidget(compareIcon);
    bar->addWidget(new BarDivider(20, &page));
    bar->addWidget(new DepthToggle(*standardDefaults, &page));
    // The flat toggle reads appDefaults. Setting looksIn3D to false and processing events lets the
    // change reach it before drawing.
    auto* flat = new DepthToggle(*appDefaults, &page);
    appDefaults->set("looksIn3D", false);
    QApplication::processEvents();
    flat->setShowsName(false);
    bar->addWidget(flat);
    // Buttons added to the trough are parented to it; only the first is on.
    auto* trough = new ModeTrough(&page);
    trough->addButton(barButton(trough, Role::mode, {"sparkles", "Looks", true}, true));
    trough->addButton(barButton(trough, Role::mode, {"rotate.3d", "Angle", true}));
    trough->addButton(barButton(trough, Role::mode, {"square.dashed.inset.filled", "Focus", true}));
    bar->addWidget(trough);
    page.finish();
    // Four pictures: scale 1 and 2, each in light and dark.
    EXPECT_EQ(writeViewPictures(page, "window-bar-buttons").size(), 4);
}

class KitPage : public QWidget {
public:
    // Fixed at 360×120: the checker is 132 wide from x 16, then three swatches at x 164, 226 and
    // 288. Each swatch is 54 wide with 8 between, and the last ends at 342.
    KitPage() { resize(360, 120); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto colors = platform::ViewPalette::from(palette());
        p.save();
        p.translate(16, 16);
        // Translated so the checker's origin is the page's (16, 16), with 11-point squares over
        // 132×88.
        CheckerPattern::paint(p, {132, 88}, CheckerPattern::Square::points(11), CheckerPattern::stageLight(),
                              CheckerPattern::stageDark());
        p.restore();
        for (int i = 0; i < 3; ++i) {
            const QRectF swatch(164 + i * 62, 16, 54, 36);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            // Clipping to the swatch's rounded rect (radius 8) trims the checker at the corners.
            // The outline is painted after restore, so the clip does not cut it.
            QPainterPath clip;
            clip.addRoundedRect(swatch, 8, 8);
            p.setClipPath(clip);
            p.translate(swatch.topLeft());
            CheckerPattern::paint(p, swatch.size(), CheckerPattern::Square::thirdOfHeight(), Qt::white,
                                  CheckerPattern::swatchDark());
            p.restore();
            // Only the middle swatch (i == 1) is drawn as chosen.
            ChoiceOutline{i == 1, 8, 0.15}.paint(p, swatch, colors);
        }
    }
};

TEST_F(ViewPicturesTest, CheckerboardsAndChoiceOutlines) {
    KitPage page;
    EXPECT_EQ(writeViewPictures(page, "window-checker-outline").size(), 4);
}

TEST_F(ViewPicturesTest, ValueFieldsPillsAndPillButtons) {
    Page page;
    auto* values = page.row();
    // Values 0 and 0.055 within the range 0 to 1. The hovered field is hovered after show, and the
    // typing one is clicked after finish, once the layout has placed it.
    values->addWidget(new ValueField(0, {0, 1}, &page));
    values->addWidget(new ValueField(0.055, {0, 1}, &page));
    auto* hovered = new ValueField(0.35, {0, 1}, &page);
    page.show();
    hover(*hovered);
    values->addWidget(hovered);
    auto* typing = new ValueField(0.35, {0, 1}, &page);
    typing->setFixedWidth(60);
    values->addWidget(typing);

    auto* pills = page.row();
    // Each predicate picks the chosen pill by index: JPEG here, none in Yes/No, and 1:1 in the
    // disabled group.
    pills->addWidget(new PillGroup({{{}, "PNG", true}, {{}, "JPEG", true}, {{}, "HEIF", true}},
                                   [](int i) { return i == 1; }, &page));
    pills->addWidget(new PillGroup({{{}, "Yes", true}, {{}, "No", true}}, [](int) { return false; }, &page));
    auto* disabled = new PillGroup({{{}, "1:1", true}, {{}, "4:3", true}, {{}, "16:9", true}},
                                   [](int i) { return i == 0; }, &page);
    disabled->setEnabled(false);
    pills->addWidget(disabled);

    auto* buttons = page.row();
    auto* on = new PillButton({{}, "Original", true}, &page);
    on->setOn(true);
    buttons->addWidget(on);
    buttons->addWidget(new PillButton({{}, "Custom…", true}, &page));
    page.finish();
    // Typing shows the text field in place of the read-out.
    QTest::mouseClick(typing, Qt::LeftButton, {}, {8, 12});
    EXPECT_EQ(writeViewPictures(page, "window-values-pills").size(), 4);
}

TEST_F(ViewPicturesTest, DropPromptActiveAndInactive) {
    // The prompt is drawn with the application's window icon, so a sample is set for this test and
    // cleared at its end.
    QGuiApplication::setWindowIcon(sampleIcon());
    DropPrompt inactive({}, {});
    inactive.resize(560, 360);
    EXPECT_EQ(writeViewPictures(inactive, "window-drop-prompt-inactive").size(), 4);
    DropPrompt active({}, {});
    active.resize(560, 360);
    // The active look needs a truly active window, hence show, activate and the wait, which stops
    // the test if it times out.
    active.show();
    active.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&active, pelmora::testing::patientWaitMs));
    EXPECT_EQ(writeViewPictures(active, "window-drop-prompt").size(), 4);
    QGuiApplication::setWindowIcon({});
}

// Kept pictures guard the controls' look against unnoticed change; rebuild them with
// PELMORA_UPDATE_PICTURES=1 after a deliberate one.
TEST_F(ViewPicturesTest, LooksAsTheKeptPicturesShow) {
    using testing_support::comparePictures;
    using testing_support::referencePicture;
    // Three small pages are checked against kept pictures: buttons at 1× light, pills at 2× dark,
    // and the kit page at 2× light.
    Page buttons;
    auto* row = buttons.row();
    row->addWidget(barButton(&buttons, Role::action, {"doc.on.doc", "Copy", true}));
    row->addWidget(barButton(&buttons, Role::chip, {{}, "16:9", true}));
    row->addWidget(new BarDivider(20, &buttons));
    row->addWidget(barButton(&buttons, Role::mode, {"rotate.3d", "3D", true}, true));
    row->addWidget(barButton(&buttons, Role::mode, {"paintpalette", "Colour", true}, true, true));
    buttons.finish();
    Page pills;
    pills.row()->addWidget(new PillGroup({{{}, "PNG", true}, {{}, "JPEG", true}, {{}, "HEIF", true}},
                                         [](int i) { return i == 1; }, &pills));
    auto* on = new PillButton({{}, "Original", true}, &pills);
    on->setOn(true);
    pills.row()->addWidget(on);
    pills.finish();
    KitPage checker;
    const std::pair<QString, QImage> pictures[] = {
        {"window-bar-buttons@1x-light", drawView(buttons, 1, Appearance::light)},
        {"window-pills@2x-dark", drawView(pills, 2, Appearance::dark)},
        {"window-checker-outline@2x-light", drawView(checker, 2, Appearance::light)},
    };
    for (const auto& [name, actual] : pictures) {
        const QImage expected = referencePicture(name, actual);
        ASSERT_FALSE(expected.isNull()) << name.toStdString() << " has no kept picture";
        // Up to 20 pixels may exceed the threshold 8 here, against none in OverlayPicturesTest.
        // largestDelta is printed to tell a slight drift from a real change.
        const auto difference = comparePictures(actual, expected, 8);
        EXPECT_TRUE(difference.sameSize) << name.toStdString();
        EXPECT_LE(difference.pixelsOver, 20) << name.toStdString() << " largest " << difference.largestDelta;
    }
}

}  // namespace
}  // namespace pelmora
