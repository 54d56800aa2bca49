#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/ViewPictures.h"

namespace pelmora::testing_support {

// One stop of a window's Tab order: a name for messages and pictures, and the control.
struct TabStop {
    std::string name;
    QWidget* control;
};

// The name of the stop that has the keyboard focus, or what else has it.
inline std::string focusedStop(const std::vector<TabStop>& stops) {
    for (const TabStop& stop : stops) {
        if (stop.control && stop.control == QApplication::focusWidget()) return stop.name;
    }
    const QWidget* focused = QApplication::focusWidget();
    return focused ? std::string("a ") + focused->metaObject()->className() : "nothing";
}

// From where the focus is in `window`, Tab reaches `stops` in their order and around to the
// first again, and Shift+Tab comes back the same way. Each stop draws its focus: the window's
// picture around it, at scale 1 and 2, changes once the focus has moved on by at least half a
// ring's worth of pixels. With a `pictures` name, each stop's look is written as that name,
// "-" and the stop's name.
inline void expectTabWalk(QWidget& window, const std::vector<TabStop>& stops, const std::string& pictures = {}) {
    const std::size_t count = stops.size();
    std::vector<QImage> drawn[2];
    for (std::size_t step = 0; step <= count; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(focusedStop(stops), stops[step % count].name) << "after " << step + 1 << " tabs";
        for (int scale = 1; scale <= 2; ++scale) drawn[scale - 1].push_back(drawView(window, scale, Appearance::light));
        if (!pictures.empty() && step < count) writeViewPictures(window, QString::fromStdString(pictures + "-" + stops[step].name));
    }
    for (std::size_t step = count; step-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusedStop(stops), stops[step].name) << "back to step " << step;
    }
    for (std::size_t step = 0; step < count; ++step) {
        const QWidget* control = stops[step].control;
        const QRect placed(control->mapTo(&window, QPoint()), control->size());
        for (int scale = 1; scale <= 2; ++scale) {
            const QRect pixels(placed.topLeft() * scale, placed.size() * scale);
            const long changed = comparePictures(drawn[scale - 1][step].copy(pixels),
                                                 drawn[scale - 1][step + 1].copy(pixels), 60).pixelsOver;
            EXPECT_GE(changed, (placed.width() + placed.height()) * scale) << stops[step].name << " at scale " << scale;
        }
    }
}

}  // namespace pelmora::testing_support
