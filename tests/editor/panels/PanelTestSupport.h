#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "editor/model/EditorModelTestSupport.h"
#include "platform/ui/Motion.h"
#include "render/RenderLayout.h"

namespace pelmora::testing {

// An editor model on manual jobs and time, for the panels and the stage editing; animations
// jump to their ends so a picture shows the settled state.
class PanelTest : public EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(true);
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // A shot on stage, shown flat so stage and shot map by plain scaling.
    void loadFlatShot(int width = 640, int height = 400) {
        loadShot(width, height);
        auto settings = model->settings();
        settings.tilt = TiltSettings::flat();
        model->setSettings(settings);
        model->commitHistoryStep();
    }

    void setFocus(FocusSettings focus) {
        auto settings = model->settings();
        settings.focus = focus;
        model->setSettings(settings);
        model->commitHistoryStep();
    }
};

// Mouse events straight to a widget, through its event filters, as the window would deliver them.
inline bool sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
                      Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    return QApplication::sendEvent(&widget, &event);
}
inline void press(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
inline void moveHeld(QWidget& w, QPointF at) {
    sendMouse(w, QEvent::MouseMove, at, Qt::LeftButton, Qt::NoButton);
}
inline void hoverAt(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
inline void release(QWidget& w, QPointF at) { sendMouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
inline void drag(QWidget& w, QPointF from, QPointF to) {
    press(w, from);
    moveHeld(w, (from + to) / 2);
    moveHeld(w, to);
    release(w, to);
}

// A stage layer that counts the presses that reach it.
class CountingLayer : public QWidget {
public:
    explicit CountingLayer(QWidget* parent = nullptr) : QWidget(parent) {}
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

}  // namespace pelmora::testing
