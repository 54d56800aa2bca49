/*
 * Checks that copying a real screenshot through the editor model puts a PNG on the system
 * pasteboard, sized as the model's output. The model is rebuilt with the general pasteboard in its
 * services, a fixture image is loaded, the manual runner finishes the copy, and the pasted PNG is
 * decoded and measured.
 */
#include <cstdlib>

#include "editor/model/EditorModelTestSupport.h"
#include "platform/codecs/ImageIO.h"
#include "platform/desktop/Pasteboard.h"

namespace pelmora::testing {
namespace {

// Fixtures come from the folder named by PELMORA_FIXTURES, or from tests/fixtures under the
// working directory when it is unset.
std::filesystem::path fixture(const char* name) {
    const char* folder = std::getenv("PELMORA_FIXTURES");
    return std::filesystem::path(folder ? folder : "tests/fixtures") / name;
}

class RealClipboardCopyTest : public EditorModelTest {};

TEST_F(RealClipboardCopyTest, ACopyOfARealScreenshotReachesTheSystemClipboardAsPNG) {
    auto s = services();
    s.pasteboard = &platform::Pasteboard::general();
    // A new model is made so it holds the services with the general pasteboard.
    model = std::make_unique<EditorModel>(s);
    const auto shot = platform::ImageIO::decode(fixture("app-window.png"));
    model->loadShot(shot, shot, false);
    // Taken with the same default preset the copy uses, so both sizes describe the same output.
    const auto expected = model->outputPixelSize(ExportPreset());
    ASSERT_TRUE(expected);

    model->copy(ExportPreset(), true);
    // The copy completes only when the manual runner runs its queued work.
    runner.runAll();

    const auto contents = platform::Pasteboard::general().contents();
    ASSERT_EQ(contents.data.count(platform::Pasteboard::pngType), 1u);
    const auto copied = platform::ImageIO::decode(contents.data.at(platform::Pasteboard::pngType));
    EXPECT_EQ(copied.width(), int(expected->width));
    EXPECT_EQ(copied.height(), int(expected->height));
}

}  // namespace
}  // namespace pelmora::testing
