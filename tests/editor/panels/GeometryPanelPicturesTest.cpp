// Draws the angle, focus and frame panels at every density, and the focus outline over a real
// shot, into pictures (build folder, view-pictures/) at scale 1 and 2, light and dark.
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "editor/panels/AnglePanel.h"
#include "editor/panels/FocusOutline.h"
#include "editor/panels/FocusPanel.h"
#include "editor/panels/FramePanel.h"
#include "editor/panels/FrameThumbnails.h"
#include "editor/panels/PanelTestSupport.h"
#include "platform/ui/ViewPalette.h"
#include "render/RenderBeautified.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

using testing_support::writeViewPictures;

// The tool panel's card around one panel, as the editor bar shows it.
class Card : public QWidget {
public:
    // The content is laid out in one row with 14-pixel sides and 11 pixels above and below.
    // Parenting it to the card means deleting the sheet also deletes every panel added to it.
    explicit Card(QWidget* content) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 11, 14, 11);
        row->addWidget(content);
        content->setParent(this);
    }

protected:
    // The card's material is filled with an 11-pixel corner radius, then a 1-pixel border is drawn
    // in the primary colour at 8 % opacity. The border rectangle is inset by half a pixel and
    // rounded at 10.5, so the antialiased stroke falls on whole pixels just inside the filled
    // shape.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto colors = platform::ViewPalette::from(palette());
        colors.paintMaterial(p, QRectF(rect()), 11);
        p.setPen(QPen(platform::ViewPalette::withOpacity(colors.primary, 0.08), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10.5, 10.5);
    }
};

// Several cards one above the other, with room around them.
class Sheet : public QWidget {
public:
    // Cards stand 16 pixels in from the sheet's edges and 12 pixels apart.
    Sheet() {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(16, 16, 16, 16);
        column_->setSpacing(12);
    }
    // Each content gets its own Card and is aligned left, so a narrow panel keeps its own width
    // instead of stretching to the widest card.
    void add(QWidget* content) { column_->addWidget(new Card(content), 0, Qt::AlignLeft); }
    // This is called after the last add, so the sheet takes its layout's size before it is drawn
    // into pictures.
    void finish() { adjustSize(); }

private:
    QVBoxLayout* column_;
};

// The fixture is read from the folder named in PELMORA_FIXTURES, or from tests/fixtures relative
// to the working directory. A missing or undecodable file throws, so SetUp fails rather than
// drawing an empty stage.
platform::Image realShot() {
    const QString folder = qEnvironmentVariable("PELMORA_FIXTURES", "tests/fixtures");
    const auto image = platform::Image::fromQImage(QImage(folder + "/app-window.png"));
    if (!image) throw std::runtime_error("the fixture app-window.png is missing");
    return *image;
}

// Each panel test adds one panel per density in this order, so a sheet shows full, compact and
// minimal from top to bottom.
const ToolPanelDensity densities[] = {ToolPanelDensity::full, ToolPanelDensity::compact, ToolPanelDensity::minimal};

class GeometryPanelPicturesTest : public testing::PanelTest {
protected:
    // Every test starts with the real shot loaded and all of its renders finished, so panels draw
    // with actual content.
    void SetUp() override {
        PanelTest::SetUp();
        const auto shot = realShot();
        model->loadShot(shot, shot, false);
        finishAllRenders();
    }
};

TEST_F(GeometryPanelPicturesTest, AnglePanelAtEveryDensityAndWhileTilting) {
    Sheet sheet;
    auto settings = model->settings();
    settings.tilt = {-8, 19, 2.5, 2.2};
    model->setSettings(settings);
    model->chooseAnglePreset(1);
    for (const auto density : densities) sheet.add(new AnglePanel(*model, density));
    sheet.finish();
    // writeViewPictures returns one path per picture written: scale 1 and 2, each light and dark,
    // so four.
    EXPECT_EQ(writeViewPictures(sheet, "panels-angle").size(), 4);

    Sheet engaged;
    // The second sheet draws one minimal-density panel after the model is set engaged, snapped and
    // in manual angle mode.
    model->setIsEngaged(true);
    model->setIsSnapped(true);
    model->setAngleMode(AngleMode::manual);
    engaged.add(new AnglePanel(*model, ToolPanelDensity::minimal));
    engaged.finish();
    EXPECT_EQ(writeViewPictures(engaged, "panels-angle-engaged").size(), 4);
}

TEST_F(GeometryPanelPicturesTest, FocusPanelAtEveryDensityOnOffAndArmed) {
    Sheet sheet;
    setFocus({0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle});
    for (const auto density : densities) sheet.add(new FocusPanel(*model, density));
    sheet.finish();
    EXPECT_EQ(writeViewPictures(sheet, "panels-focus").size(), 4);

    Sheet off;
    setFocus(FocusSettings::off());
    off.add(new FocusPanel(*model, ToolPanelDensity::full));
    model->setFocusEnabled(true);
    off.add(new FocusPanel(*model, ToolPanelDensity::full));
    off.finish();
    EXPECT_EQ(writeViewPictures(off, "panels-focus-off-armed").size(), 4);
}

TEST_F(GeometryPanelPicturesTest, FramePanelWithARealShotsPictures) {
    Sheet sheet;
    auto* panel = new FramePanel(*model);
    model->chooseFrame(FrameStyle::window);
    sheet.add(panel);
    sheet.add(new FramePanel(*model));   // never shown: bare wells
    sheet.finish();
    sheet.show();
    // Showing the sheet queues the frame pictures' job. Running every waiting job delivers those
    // pictures before the sheet is drawn, so the first panel's five wells are filled.
    thumbnailRunner.runAll();
    ASSERT_EQ(panel->thumbnails().images().size(), 5u);
    EXPECT_EQ(writeViewPictures(sheet, "panels-frame").size(), 4);
}

// The stage layer showing the finished picture as the stage would, with the outline over it.
class ShotLayer : public QWidget {
public:
    // The image is taken by value and moved into the member.
    explicit ShotLayer(QImage shot) : shot_(std::move(shot)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is stretched over the layer's whole rectangle. The caller sizes the layer to
        // the picture's aspect ratio, so nothing is distorted.
        p.drawImage(QRectF(rect()), shot_);
    }

private:
    QImage shot_;
};

TEST_F(GeometryPanelPicturesTest, FocusOutlineOnAndOffOverARealShot) {
    // The two cases differ in the first FocusSettings field, 0.6 against 0, to match their on and
    // off names. They also differ in shape, rectangle against circle.
    for (const auto& [name, focus] :
         {std::pair{"panels-focus-outline-on", FocusSettings{0.6, 0.4, 0.45, 0.4, 0.35, FocusSettings::Shape::rectangle}},
          std::pair{"panels-focus-outline-off", FocusSettings{0, 0.6, 0.5, 0.3, 0.45, FocusSettings::Shape::circle}}}) {
        setFocus(focus);
        // The finished picture is rendered at scale 1 from the model's source and current
        // settings, so the layer shows what the stage would.
        const auto finished = renderBeautified(*model->source(), model->settings(), 1, std::nullopt, false);
        ShotLayer layer(finished.qImage());
        // The layer is fitted inside 560 by 560 with the picture's aspect ratio kept; for example,
        // a 1200 by 800 result becomes 560 by 373.
        layer.resize(QSize(finished.width(), finished.height()).scaled(560, 560, Qt::KeepAspectRatio));
        // The outline is a child of the layer, so it is drawn with the layer and deleted with it
        // at the end of each pass.
        new FocusOutline(*model, &layer);
        EXPECT_EQ(writeViewPictures(layer, name).size(), 4);
    }
}

}  // namespace
}  // namespace pelmora
