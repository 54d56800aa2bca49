#include "platform/ui/ScrollColumn.h"

#include <functional>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

constexpr int sideMargin = 24;
constexpr int rowHeight = 40;
constexpr int rows = 10;
constexpr int columnWidth = 300;

void settle() {
    // Each layout asks the one around it in turn, and the bar comes or goes after them.
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
}

// A window holding a column of fixed rows above a footer that must stay whole, as a sheet does.
struct Sheet {
    QWidget window;
    QWidget* content = new QWidget;
    QVBoxLayout* rowsLayout = new QVBoxLayout(content);
    std::vector<QWidget*> items;
    ScrollColumn* column;
    QWidget* footer = new QWidget;

    Sheet() {
        rowsLayout->setContentsMargins(sideMargin, sideMargin, sideMargin, 0);
        rowsLayout->setSpacing(0);
        for (int i = 0; i < rows; ++i) {
            auto* row = new QWidget(content);
            row->setFixedHeight(rowHeight);
            row->setMinimumWidth(columnWidth);
            rowsLayout->addWidget(row);
            items.push_back(row);
        }
        column = new ScrollColumn(content, &window);
        footer->setFixedHeight(rowHeight);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(column, 1);
        layout->addWidget(footer);
        window.show();
        settle();
    }
};

TEST(ScrollColumn, AsksForTheWholeContentAndShowsItAllWithoutABar) {
    Sheet sheet;
    const QSize wish(columnWidth + 2 * sideMargin, rows * rowHeight + sideMargin);
    EXPECT_EQ(sheet.column->sizeHint(), wish);
    EXPECT_EQ(sheet.window.sizeHint().height(), wish.height() + rowHeight);
    sheet.window.resize(sheet.window.sizeHint());
    settle();
    EXPECT_FALSE(sheet.column->scrolls());
    EXPECT_FALSE(sheet.column->verticalScrollBar()->isVisible());
    EXPECT_EQ(sheet.items.back()->mapTo(&sheet.window, QPoint(0, rowHeight)).y(), wish.height());
}

TEST(ScrollColumn, GivenLessItScrollsAndLendsItsRightMarginToTheBarSoTheColumnKeepsItsWidth) {
    Sheet sheet;
    const QSize wish = sheet.window.sizeHint();
    for (const int shortBy : {1, rowHeight * 3, wish.height() - rowHeight - 10}) {
        sheet.window.resize(wish.width(), wish.height() - shortBy);
        settle();
        EXPECT_TRUE(sheet.column->scrolls()) << shortBy;
        const int bar = sheet.column->verticalScrollBar()->width();
        ASSERT_LT(bar, sideMargin);
        EXPECT_EQ(sheet.rowsLayout->contentsMargins().right(), sideMargin - bar) << shortBy;
        EXPECT_EQ(sheet.items.front()->width(), columnWidth) << shortBy;
        // The rows stay clear of the bar; the footer keeps its place below them.
        EXPECT_LE(sheet.items.front()->mapTo(&sheet.window, QPoint(columnWidth, 0)).x(),
                  sheet.column->verticalScrollBar()->mapTo(&sheet.window, QPoint()).x())
            << shortBy;
        EXPECT_EQ(sheet.footer->geometry(), QRect(0, sheet.window.height() - rowHeight, wish.width(), rowHeight))
            << shortBy;
    }
    // Its wish is the same however it is shown, and at its wish the margin comes back.
    EXPECT_EQ(sheet.window.sizeHint(), wish);
    sheet.window.resize(wish);
    settle();
    EXPECT_FALSE(sheet.column->scrolls());
    EXPECT_EQ(sheet.rowsLayout->contentsMargins().right(), sideMargin);
}

TEST(ScrollColumn, TellsTheLayoutsAroundItWhenItsContentGrows) {
    Sheet sheet;
    const int before = sheet.window.sizeHint().height();
    sheet.items.front()->setFixedHeight(rowHeight + 25);
    settle();
    EXPECT_EQ(sheet.window.sizeHint().height(), before + 25);
}

TEST(ScrollColumn, WrappedTextAsksForItsHeightAtTheWidthItIsGiven) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QString("many words ").repeated(60), content);
    text->setWordWrap(true);
    layout->addWidget(text);
    ScrollColumn column(content);
    ASSERT_TRUE(column.hasHeightForWidth());
    EXPECT_EQ(column.heightForWidth(200), content->heightForWidth(200));
    EXPECT_GT(column.heightForWidth(200), column.heightForWidth(400));
}

// Rows that are fields, each handing its focus to an editor inside it, above a footer button,
// in a window that shows three rows at a time.
struct FieldSheet {
    QWidget window;
    QWidget* content = new QWidget;
    std::vector<QWidget*> fields;
    ScrollColumn* column;
    QPushButton* footer = new QPushButton(QStringLiteral("Done"));

    FieldSheet() {
        auto* rowsLayout = new QVBoxLayout(content);
        rowsLayout->setContentsMargins(sideMargin, sideMargin, sideMargin, sideMargin);
        for (int i = 0; i < rows; ++i) {
            auto* field = new QWidget(content);
            field->setFixedSize(columnWidth, rowHeight);
            auto* editor = new QLineEdit(field);
            editor->setObjectName(QStringLiteral("editor %1").arg(i));
            editor->setGeometry(8, 10, columnWidth - 16, rowHeight - 20);
            field->setFocusProxy(editor);
            rowsLayout->addWidget(field);
            fields.push_back(field);
        }
        column = new ScrollColumn(content, &window);
        footer->setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(column, 1);
        layout->addWidget(footer);
        window.resize(columnWidth + 2 * sideMargin, 3 * rowHeight + 2 * sideMargin + footer->sizeHint().height());
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }

    // Whether the whole field lies in the column's view.
    bool inView(int row) const {
        QWidget* field = fields[std::size_t(row)];
        const QRect placed(field->mapTo(column->viewport(), QPoint()), field->size());
        return column->viewport()->rect().contains(placed);
    }
};

// However the keyboard focus comes to a field inside the column (Tab or Shift+Tab from a
// control outside it, or the code), the whole field is scrolled into view, not its caret alone.
TEST(ScrollColumn, AFieldThatTakesTheFocusFromOutsideComesWhollyIntoView) {
    struct Case {
        const char* name;
        int scrolledTo;  // where the column stood: 0 the top, 1 the bottom
        std::function<void(FieldSheet&)> move;
        int row;
    } cases[] = {
        {"Tab from the footer to the first field", 1,
         [](FieldSheet& s) {
             s.footer->setFocus(Qt::TabFocusReason);
             QTest::keyClick(s.footer, Qt::Key_Tab);
         },
         0},
        {"Shift+Tab from the footer to the last field", 0,
         [](FieldSheet& s) {
             s.footer->setFocus(Qt::TabFocusReason);
             QTest::keyClick(s.footer, Qt::Key_Tab, Qt::ShiftModifier);
         },
         rows - 1},
        {"the code focusing a field", 0, [](FieldSheet& s) { s.fields[6]->setFocus(Qt::OtherFocusReason); }, 6},
    };
    for (const auto& c : cases) {
        FieldSheet sheet;
        ASSERT_TRUE(sheet.column->scrolls()) << c.name;
        QScrollBar* bar = sheet.column->verticalScrollBar();
        bar->setValue(c.scrolledTo ? bar->maximum() : bar->minimum());
        ASSERT_FALSE(sheet.inView(c.row)) << c.name;
        c.move(sheet);
        EXPECT_EQ(QApplication::focusWidget(), sheet.fields[std::size_t(c.row)]->focusProxy()) << c.name;
        EXPECT_TRUE(sheet.inView(c.row)) << c.name;
    }
}

}  // namespace
}  // namespace pelmora::platform
