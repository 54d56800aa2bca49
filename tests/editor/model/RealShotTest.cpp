#include <cstdlib>
#include <filesystem>
#include <limits>

#include "editor/model/EditorModelTestSupport.h"
#include "look/Look.h"
#include "platform/codecs/ImageIO.h"
#include "render/RenderLayout.h"
#include "render/ScreenshotSample.h"

namespace pelmora::testing {
namespace {

std::filesystem::path fixture(const char* name) {
    const char* folder = std::getenv("PELMORA_FIXTURES");
    return std::filesystem::path(folder ? folder : "tests/fixtures") / name;
}

// The real renderer on the test's own thread: the manual runner runs each render when told.
class RealShot : public EditorModelTest {
protected:
    void SetUp() override {
        auto s = services();
        s.render = EditorModel::Services::application().render;
        model = std::make_unique<EditorModel>(s);
    }
};

TEST_F(RealShot, ScreenshotFromAFileIsShownInItsOpeningLook) {
    const auto shot = platform::ImageIO::decode(fixture("app-window.png"));
    model->loadShot(shot, shot, true);
    finishAllRenders();

    ASSERT_TRUE(model->preview());
    EXPECT_EQ(model->shownGeneration(), model->renderGeneration());
    EXPECT_FALSE(model->isRendering());

    const Look look = Look::all(*myLooks)[std::size_t(model->lookIndex())];
    EXPECT_EQ(model->settings(), look.settings(screenshotColors(shot), FrameStyle::none, false));

    // The settled render shows the whole composition at its own scale.
    const RenderRequest settled{shot, model->settings(),
                                {2600, std::numeric_limits<double>::infinity()}, 0, false};
    const RenderLayout layout(shot, model->settings(), settled.scale());
    const auto& preview = *model->preview();
    EXPECT_EQ(preview.size(), layout.canvasSize);

    // The shot's blue button is on the canvas, and the canvas is wider than the shot.
    int blue = 0;
    for (int y = 0; y < preview.height(); y += 2) {
        for (int x = 0; x < preview.width(); x += 2) {
            const auto p = preview.pixel(x, y);
            if (p.b > 200 && p.r < 110 && p.g > 80 && p.g < 160) ++blue;
        }
    }
    EXPECT_GT(blue, 50);
    EXPECT_GT(layout.canvasSize.width, layout.screenRect.width());
}

}  // namespace
}  // namespace pelmora::testing
