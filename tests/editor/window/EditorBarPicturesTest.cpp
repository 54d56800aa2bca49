// Pictures of the editor bar's column over a stage, at its three widths, with and without a
// shot, with a tool card open, a toast and a tip, to look at while building it.
#include <QPainter>
#include <gtest/gtest.h>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/window/EditorBar.h"
#include "kit/CheckerPattern.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

using BarLayout = EditorBar::BarLayout;
using testing_support::Appearance;
using testing_support::drawView;
using testing_support::writeViewPictures;

// The stage as the window paints it, with a stand-in shot in the middle when there is one.
class StageStandIn : public QWidget {
public:
    explicit StageStandIn(bool hasShot) : hasShot_(hasShot) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto colors = platform::ViewPalette::from(palette());
        p.fillRect(rect(), colors.isDark ? QColor(30, 30, 32) : QColor(236, 236, 238));
        if (!hasShot_) return;
        const QRectF canvas = QRectF(rect()).adjusted(width() * 0.18, 40, -width() * 0.18, -150);
        QLinearGradient backdrop(canvas.topLeft(), canvas.bottomRight());
        backdrop.setColorAt(0, QColor(0x8e, 0xc5, 0xfc));
        backdrop.setColorAt(1, QColor(0xe0, 0xc3, 0xfc));
        p.fillRect(canvas, backdrop);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 250, 252));
        p.drawRoundedRect(canvas.adjusted(canvas.width() * 0.1, canvas.height() * 0.12, -canvas.width() * 0.1,
                                          -canvas.height() * 0.12),
                          10, 10);
    }

private:
    bool hasShot_;
};

class EditorBarPictures : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(true);
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // The stage with the bar over it, `width` × `height`.
    std::unique_ptr<QWidget> window(int width, int height = 360) {
        auto stage = std::make_unique<StageStandIn>(model->source().has_value());
        stage->resize(width, height);
        auto* bar = new EditorBar(*model, stage.get());
        bar->setGeometry(0, 0, width, height);
        bars.push_back(bar);
        return stage;
    }
    std::vector<EditorBar*> bars;
};

TEST_F(EditorBarPictures, TheColumnAtItsThreeWidthsWithAndWithoutAShot) {
    // The widths of a wide window, a middling one and the narrowest the window allows.
    const std::vector<std::pair<int, BarLayout>> widths{
        {1200, BarLayout::full}, {900, BarLayout::compact}, {720, BarLayout::minimal}};
    model->showToast(EditorToast::plain("Drop a screenshot here to start"));
    for (const auto& [width, layout] : widths) {
        auto empty = window(width);
        writeViewPictures(*empty, QString("editor-bar-empty-%1").arg(width));
    }
    loadShot();
    model->dismissToast();
    auto settings = model->settings();
    settings.padding += 0.05;
    model->setSettings(settings);
    for (const auto& [width, layout] : widths) {
        auto plain = window(width);
        writeViewPictures(*plain, QString("editor-bar-shot-%1").arg(width));
        EXPECT_EQ(bars.back()->barLayout(), layout)
            << width << ": " << bars.back()->naturalWidth(BarLayout::full) << " "
            << bars.back()->naturalWidth(BarLayout::compact) << " " << bars.back()->naturalWidth(BarLayout::minimal);
    }
    EditorGuidance guidance = model->guidance();
    guidance.tip = EditorTip::space;
    model->setGuidance(guidance);
    model->selectTool(EditorTool::color);
    for (const auto& [width, layout] : widths) {
        auto tool = window(width, 420);
        writeViewPictures(*tool, QString("editor-bar-tool-%1").arg(width));
    }
    EditorToast undo = EditorToast::plain("Screenshot cleared");
    undo.actionTitle = "Undo";
    undo.action = [] {};
    model->showToast(undo);
    auto withToast = window(1200, 420);
    writeViewPictures(*withToast, "editor-bar-toast");
}

}  // namespace
}  // namespace pelmora::testing
