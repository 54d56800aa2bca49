// Shared main of every test executable: a Qt application on the offscreen platform, so
// tests that draw text or use Qt GUI types run without a display. The process is marked as
// a test host and its configuration folder is a fresh temporary one, so no test ever reads
// or writes the user's own preferences. A test that ends with a pointer button still held
// or a popup or modal window still open fails itself: left behind, either would change what
// the tests after it see, so they would pass or fail by the order they run in.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/store/TestHost.h"

namespace {

class LeftoverInput : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton) << "a pointer button is still held";
        // Let go of it here, so that only the test that left it fails.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            QWidget elsewhere;
            for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
                if (QGuiApplication::mouseButtons() & button) QTest::mouseRelease(&elsewhere, button);
            }
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a popup is still open";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a modal window is still open";
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir configHome;
    if (!configHome.isValid()) {
        std::fprintf(stderr, "Cannot make a temporary configuration folder\n");
        return 1;
    }
    setenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()).constData(), 1);
    pelmora::platform::TestHost::set(true);

    testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new LeftoverInput);
    return RUN_ALL_TESTS();
}
