#include "kit/KeyboardButton.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QVariant>

namespace pelmora {

namespace {

bool isReturn(const QKeyEvent& key) {
    // Enter comes from the keypad, with the keypad's modifier.
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && held == Qt::NoModifier;
}

// Presses its button on Return and Enter. The toolkit's own buttons do so only as a dialog's
// default button, and pass the key on otherwise.
class ReturnPresses : public QObject {
public:
    explicit ReturnPresses(QAbstractButton& button) : QObject(&button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &button_ || event->type() != QEvent::KeyPress) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (!isReturn(key)) return false;
        // A held key repeats: one press, and no repeat reaches the dialog's default button.
        if (!key.isAutoRepeat() && button_.isEnabled()) button_.click();
        return true;
    }

private:
    QAbstractButton& button_;
};

}  // namespace

void makeKeyboardButton(QAbstractButton& button) {
    button.setFocusPolicy(Qt::TabFocus);
    // Once: a second filter would press the button twice.
    static constexpr const char* pressesOnReturn = "pelmoraPressesOnReturn";
    if (button.property(pressesOnReturn).toBool()) return;
    button.setProperty(pressesOnReturn, true);
    button.installEventFilter(new ReturnPresses(button));
}

}  // namespace pelmora
