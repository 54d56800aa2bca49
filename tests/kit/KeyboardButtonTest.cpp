#include "kit/KeyboardButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

// A window that counts the keys its focused button passes on, as a dialog's default button
// would hear them.
class Window : public QWidget {
public:
    int passedOn = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ++passedOn;
    }
};

// Return and Enter press the focused button once, as Space does, and go no further; a held
// key presses once; with Ctrl or Alt the key is the window's. Made a keyboard button twice, it
// still presses once.
TEST(KeyboardButton, ReturnPressesTheFocusedButtonOnceAndGoesNoFurther) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        int presses;
        int passedOn;
    } cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, false, 1, 0},
        {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier, false, 1, 0},
        {"Space", Qt::Key_Space, Qt::NoModifier, false, 1, 0},
        {"Return held", Qt::Key_Return, Qt::NoModifier, true, 0, 0},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false, 0, 1},
        {"Alt+Return", Qt::Key_Return, Qt::AltModifier, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        auto* column = new QVBoxLayout(&window);
        auto* button = new QPushButton("Copy", &window);
        // A plain button, not a dialog's default: the toolkit alone would pass Return on.
        button->setAutoDefault(false);
        column->addWidget(button);
        makeKeyboardButton(*button);
        makeKeyboardButton(*button);
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        if (c.repeat) {
            QKeyEvent held(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
            QApplication::sendEvent(button, &held);
        } else {
            QTest::keyClick(button, c.key, c.modifiers);
        }
        EXPECT_EQ(clicked.count(), c.presses);
        EXPECT_EQ(window.passedOn, c.passedOn);
    }
}

}  // namespace
}  // namespace pelmora
