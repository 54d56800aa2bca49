#include "platform/ui/ScrollColumn.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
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

}  // namespace
}  // namespace pelmora::platform
