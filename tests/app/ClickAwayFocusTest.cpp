/*
 * Checks that clicking away from an edited text field takes the focus off it, through the
 * installed filter and through direct calls to resignFieldOnClickAway. A direct call returns true
 * only when it took the focus away. Clicks into another editable field, into the edited text
 * view's own scroll bar or viewport, or with no field being edited return false and leave the
 * focus where it was.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/ClickAwayFocus.h"
#include "support/Patience.h"

namespace pelmora {
namespace {

class ClickAwayFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        installClickAwayFocus();
        installClickAwayFocus();  // a second install adds no second filter
        auto* layout = new QVBoxLayout(&window);
        // All six widgets share one window, so focus can move between them.
        for (QWidget* widget : std::initializer_list<QWidget*>{&field, &other, &readOnly, &label, &button, &notes}) {
            layout->addWidget(widget);
        }
        readOnly.setReadOnly(true);
        // Two hundred lines in a 60-pixel box give the text view content to scroll through its
        // vertical scroll bar.
        notes.setPlainText(QString("line\n").repeated(200));
        notes.setFixedHeight(60);
        window.show();
        window.activateWindow();
        // Waiting for exposure lets the later focus changes and clicks take effect.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pelmora::testing::patientWaitMs));
    }

    void startEditing(QWidget& widget) {
        widget.setFocus();
        ASSERT_TRUE(widget.hasFocus());
    }

    QWidget window;
    QLineEdit field;
    QLineEdit other;
    QLineEdit readOnly;
    QLabel label{"Label"};
    QPushButton button{"Button"};
    QTextEdit notes;
};

TEST_F(ClickAwayFocusTest, AClickOnAButtonEndsTheEditingAndStillReachesTheButton) {
    startEditing(field);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // A real click through the filter. The button must still emit clicked, so the press is not
    // swallowed.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(field.hasFocus());
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ClickAwayFocusTest, AClickOnALabelOrAReadOnlyFieldEndsTheEditing) {
    // A label and a read-only field both end the editing.
    for (QWidget* target : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&readOnly)}) {
        startEditing(field);
        EXPECT_TRUE(resignFieldOnClickAway(target)) << target->metaObject()->className();
        EXPECT_FALSE(field.hasFocus());
    }
}

TEST_F(ClickAwayFocusTest, AClickIntoAnotherEditableFieldMovesTheFocusThereDirectly) {
    startEditing(field);
    // Returns false because the other field takes the focus itself on the click that follows.
    EXPECT_FALSE(resignFieldOnClickAway(&other));
    EXPECT_TRUE(field.hasFocus());
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_TRUE(other.hasFocus());
}

TEST_F(ClickAwayFocusTest, AClickInsideTheEditedTextViewKeepsTheEditing) {
    startEditing(notes);
    // The scroll bar and the viewport both belong to the focused text view, so neither ends its
    // editing.
    EXPECT_FALSE(resignFieldOnClickAway(notes.verticalScrollBar()));
    EXPECT_FALSE(resignFieldOnClickAway(notes.viewport()));
    EXPECT_TRUE(notes.hasFocus());
}

TEST_F(ClickAwayFocusTest, AClickChangesNothingWhenNoTextIsBeingEdited) {
    startEditing(button);
    EXPECT_FALSE(resignFieldOnClickAway(&label));
    EXPECT_TRUE(button.hasFocus());
    // A null target returns false.
    EXPECT_FALSE(resignFieldOnClickAway(nullptr));
}

}  // namespace
}  // namespace pelmora
