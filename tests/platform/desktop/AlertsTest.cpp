/*
 * Tests the two ways of putting up an alert: ScriptedAlerts, which hands out queued answers and
 * records each alert with its window and blocking, and Alerts::shared(), which shows a real modal
 * dialog. For the real dialog, each test arms whenShown before calling run, because run blocks in
 * its modal loop until the dialog closes. The queued action then finds the active modal widget,
 * clicks or types into it, and run returns the answer. Answers give the chosen button as its index
 * in the order the buttons were listed.
 */
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/desktop/Alerts.h"

namespace pelmora::platform {
namespace {

// The unsaved-work question: four buttons, Return on the first, Escape on the last.
Alert unsavedWork() {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = "Save your changes first?";
    alert.informativeText = "Your edits to this screenshot haven't been copied or exported yet.";
    // The flags after each title mark Return's button, Escape's button and the destructive one, in
    // that order, as the tests below rely on.
    alert.buttons = {{"Export\u2026", true, false, false},
                     {"Copy", false, false, false},
                     {"Discard Changes", false, false, true},
                     {"Cancel", false, true, false}};
    return alert;
}

// Acts on the alert once it is up, from inside its modal loop.
void whenShown(std::function<void(QWidget&)> act) {
    // A zero-delay timer fires on the next pass of the event loop, which is run's own modal loop,
    // so this must be scheduled before run is called. A failing ASSERT here only returns from the
    // lambda.
    QTimer::singleShot(0, [act] {
        QWidget* alert = QApplication::activeModalWidget();
        ASSERT_NE(alert, nullptr);
        act(*alert);
    });
}

// Matches the exact button text and gives the first such button, or null if none. Callers
// dereference the result without checking.
QAbstractButton* buttonTitled(QWidget& alert, const QString& title) {
    for (QAbstractButton* button : alert.findChildren<QAbstractButton*>()) {
        if (button->text() == title) return button;
    }
    return nullptr;
}

TEST(ScriptedAlerts, HandsOutScriptedAnswersInOrderAndKeepsWhatWasShown) {
    ScriptedAlerts alerts;
    // Answers are handed out in the order they were queued; answerClosed queues an answer with no
    // button.
    alerts.answer(2);
    alerts.answerClosed();
    EXPECT_EQ(alerts.run(unsavedWork()).button, 2u);
    EXPECT_EQ(alerts.run(unsavedWork()).button, std::nullopt);
    // Once the queue is empty, each further run answers as if the alert were closed.
    EXPECT_EQ(alerts.run(unsavedWork()).button, std::nullopt);  // out of answers: closed
    ASSERT_EQ(alerts.shown().size(), 3u);
    // Shown alerts are kept as values and compared with equality.
    EXPECT_EQ(alerts.shown().front(), unsavedWork());
}

TEST(MessageBoxAlerts, AnswersTheIndexOfTheClickedButtonInTheOrderGiven) {
    // Index 2, because "Discard Changes" is third in the list given.
    whenShown([](QWidget& alert) { buttonTitled(alert, QStringLiteral("Discard Changes"))->click(); });
    EXPECT_EQ(Alerts::shared().run(unsavedWork()).button, 2u);
}

TEST(MessageBoxAlerts, ReturnChoosesTheDefaultButtonAndEscapeTheEscapeButton) {
    whenShown([](QWidget& alert) { QTest::keyClick(&alert, Qt::Key_Return); });
    EXPECT_EQ(Alerts::shared().run(unsavedWork()).button, 0u);
    whenShown([](QWidget& alert) { QTest::keyClick(&alert, Qt::Key_Escape); });
    EXPECT_EQ(Alerts::shared().run(unsavedWork()).button, 3u);
}

// Delete is destructive and no button is the default, so Return must land on Cancel at index 1,
// not on index 0.
TEST(MessageBoxAlerts, WithoutANamedDefaultReturnTakesTheEscapeButtonNotTheDestructiveOne) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = "Delete \u201cMine\u201d?";
    alert.buttons = {{"Delete", false, false, true}, {"Cancel", false, true, false}};
    whenShown([](QWidget& shown) { QTest::keyClick(&shown, Qt::Key_Return); });
    EXPECT_EQ(Alerts::shared().run(alert).button, 1u);
}

TEST(MessageBoxAlerts, AnAlertWithATextFieldAnswersTheTypedText) {
    Alert rename;
    rename.message = "Rename look";
    rename.buttons = {{"Rename", true, false, false}, {"Cancel", false, true, false}};
    rename.textField = Alert::TextField{"Name", "Sunset"};
    whenShown([](QWidget& alert) {
        auto* field = alert.findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("Sunset"));
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
        field->setText(QStringLiteral("Dusk"));
        buttonTitled(alert, QStringLiteral("Rename"))->click();
    });
    // The answer pairs the clicked button's index with the text in the field when it was clicked.
    const AlertAnswer answer = Alerts::shared().run(rename);
    EXPECT_EQ(answer, (AlertAnswer{0u, "Dusk"}));

    // Escape still picks Cancel, index 1, with a text field present.
    whenShown([](QWidget& alert) { QTest::keyClick(&alert, Qt::Key_Escape); });
    EXPECT_EQ(Alerts::shared().run(rename).button, 1u);
}

TEST(MessageBoxAlerts, AnAlertGivenAWindowIsModalToThatWindowOnly) {
    Alert rename;
    rename.message = "Rename look";
    rename.buttons = {{"Rename", true, false, false}, {"Cancel", false, true, false}};
    rename.textField = Alert::TextField{"Name", "Sunset"};
    const Alert question = unsavedWork();
    QWidget editor;
    editor.show();
    // The escape button of each: "Cancel", fourth of the question's and second of the rename's.
    const std::pair<const Alert*, std::size_t> cases[] = {{&question, 3}, {&rename, 1}};
    for (const auto& [alert, escape] : cases) {
        // Captures by reference, which works because the timer fires during this iteration's run,
        // while the loop variables are still live.
        whenShown([&](QWidget& shown) {
            EXPECT_EQ(shown.windowModality(), Qt::WindowModal);
            EXPECT_EQ(shown.parentWidget(), &editor);
            QTest::keyClick(&shown, Qt::Key_Escape);
        });
        EXPECT_EQ(Alerts::shared().run(*alert, &editor).button, escape);
    }
    // Without a window: the whole application waits.
    whenShown([](QWidget& shown) {
        EXPECT_EQ(shown.windowModality(), Qt::ApplicationModal);
        QTest::keyClick(&shown, Qt::Key_Escape);
    });
    EXPECT_EQ(Alerts::shared().run(question).button, 3u);
}

TEST(MessageBoxAlerts, AnAlertOverAWindowMayStillBlockTheWholeApplication) {
    QWidget editor;
    editor.show();
    whenShown([&](QWidget& shown) {
        EXPECT_EQ(shown.parentWidget(), &editor);
        EXPECT_EQ(shown.windowModality(), Qt::ApplicationModal);
        QTest::keyClick(&shown, Qt::Key_Escape);
    });
    // Blocking::application makes the dialog application modal while it keeps the editor as its
    // parent.
    EXPECT_EQ(Alerts::shared().run(unsavedWork(), &editor, Alerts::Blocking::application).button, 3u);
}

TEST(ScriptedAlerts, KeepsTheWindowEachAlertWasShownOverAndWhatItBlocked) {
    ScriptedAlerts alerts;
    QWidget window;
    alerts.run(unsavedWork(), &window);
    alerts.run(unsavedWork());
    alerts.run(unsavedWork(), &window, Alerts::Blocking::application);
    // A run with no window records nullptr. Blocking defaults to window when a window is given and
    // to application when none is.
    EXPECT_EQ(alerts.shownOver(), (std::vector<const QWidget*>{&window, nullptr, &window}));
    using B = Alerts::Blocking;
    EXPECT_EQ(alerts.blocked(), (std::vector<B>{B::window, B::application, B::application}));
}

}  // namespace
}  // namespace pelmora::platform
