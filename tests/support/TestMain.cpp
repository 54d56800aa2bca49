// Shared main of every test executable: a Qt application on the offscreen platform, so
// tests that draw text or use Qt GUI types run without a display.
#include <cstdlib>

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
