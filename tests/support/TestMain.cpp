// Shared main of every test executable: a Qt application on the offscreen platform, so
// tests that draw text or use Qt GUI types run without a display. The process is marked as
// a test host and its configuration folder is a fresh temporary one, so no test ever reads
// or writes the user's own preferences.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/store/TestHost.h"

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
    return RUN_ALL_TESTS();
}
