/*
 * Checks that bringForward leaves a window visible, not minimised and active, whatever state it
 * starts in. A window that was maximised before being minimised comes back maximised. In every
 * case a second window takes activation first, so the call must win focus back from it.
 */
#include "platform/ui/WindowForward.h"

#include <functional>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/Patience.h"

namespace pelmora::platform {
namespace {

using testing::patientWaitMs;

TEST(WindowForward, AWindowComesBackShownUnminimisedAndActiveWithTheSizeItHad) {
    struct Case {
        const char* what;
        std::function<void(QWidget&)> before;
        Qt::WindowStates after;
    };
    const Case cases[] = {
        {"never shown", [](QWidget&) {}, Qt::WindowNoState},
        {"closed", [](QWidget& w) { w.show(); w.close(); }, Qt::WindowNoState},
        {"minimised", [](QWidget& w) { w.showMinimized(); }, Qt::WindowNoState},
        {"minimised while maximised", [](QWidget& w) { w.showMaximized(); w.setWindowState(w.windowState() | Qt::WindowMinimized); },
         Qt::WindowMaximized},
        {"behind another window", [](QWidget& w) { w.show(); }, Qt::WindowNoState},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(300, 200);
        // Runs the case's setup on a fresh 300 x 200 window, putting it in the starting state to
        // test.
        c.before(window);
        // Another window has the keyboard, so coming forward has something to take it from.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, patientWaitMs)) << c.what;

        bringForward(window);
        EXPECT_TRUE(window.isVisible()) << c.what;
        // Only the minimised bit goes away; the "minimised while maximised" case expects
        // Qt::WindowMaximized to remain.
        EXPECT_EQ(window.windowState(), c.after) << c.what;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, patientWaitMs)) << c.what;
    }
}

}  // namespace
}  // namespace pelmora::platform
