/*
 * Shows alerts through Qt: a message box for a plain alert, or a small dialog with a line edit
 * when the alert asks for text. Both paths place the window the same way and answer with the index
 * of the pressed button, in the order of the alert's buttons, or no index at all. The text dialog
 * also returns the field's text. Alerts::shared hands out one process-wide instance of this
 * implementation. ScriptedAlerts records every alert it is asked to show and returns queued
 * answers instead of showing anything.
 */
#include "platform/desktop/Alerts.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace pelmora::platform {
namespace {

QMessageBox::Icon iconFor(Alert::Style style) {
    switch (style) {
        case Alert::Style::informational: return QMessageBox::Information;
        case Alert::Style::warning: return QMessageBox::Warning;
        case Alert::Style::critical: return QMessageBox::Critical;
    }
    // Reached only for a value outside the enum, which is shown as a warning.
    return QMessageBox::Warning;
}

QMessageBox::ButtonRole roleFor(const Alert::Button& button) {
    // Destructive takes precedence over escape, and escape over default, when a button has several
    // flags.
    if (button.isDestructive) return QMessageBox::DestructiveRole;
    if (button.isEscape) return QMessageBox::RejectRole;
    if (button.isDefault) return QMessageBox::AcceptRole;
    return QMessageBox::ActionRole;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The index of the clicked button in the order given.
std::optional<std::size_t> indexOf(const std::vector<QAbstractButton*>& buttons, QAbstractButton* clicked) {
    const auto found = std::find(buttons.begin(), buttons.end(), clicked);
    // A null or unlisted button, as when the window is closed without a listed button, gives no
    // index.
    if (!clicked || found == buttons.end()) return std::nullopt;
    return std::size_t(found - buttons.begin());
}

// The alert's parent and modality: over the given window, else over the active window;
// blocking that window alone only when one is given.
void placeAlert(QDialog& dialog, QWidget* window, Alerts::Blocking blocking) {
    // Parents to the given widget's top-level window. The dialog's own flags are passed again so
    // it stays a separate window.
    dialog.setParent(window ? window->window() : QApplication::activeWindow(), dialog.windowFlags());
    const bool windowAlone = window && blocking == Alerts::Blocking::window;
    dialog.setWindowModality(windowAlone ? Qt::WindowModal : Qt::ApplicationModal);
}

AlertAnswer runMessageBox(const Alert& alert, QWidget* window, Alerts::Blocking blocking) {
    QMessageBox box;
    placeAlert(box, window, blocking);
    box.setIcon(iconFor(alert.style));
    box.setText(qs(alert.message));
    box.setInformativeText(qs(alert.informativeText));
    std::vector<QAbstractButton*> buttons;
    const bool namesADefault =
        std::any_of(alert.buttons.begin(), alert.buttons.end(), [](const auto& b) { return b.isDefault; });
    for (const Alert::Button& button : alert.buttons) {
        QPushButton* added = box.addButton(qs(button.title), roleFor(button));
        if (button.isDefault) box.setDefaultButton(added);
        if (button.isEscape) box.setEscapeButton(added);
        // Otherwise Return would press the first button, which may be the destructive one.
        if (button.isEscape && !namesADefault) box.setDefaultButton(added);
        buttons.push_back(added);
    }
    // exec blocks until the box closes.
    box.exec();
    // A message box has no text field, so the answer's text is left empty.
    return {indexOf(buttons, box.clickedButton()), {}};
}

// A message box has no place for a text field, so an alert that asks for text is a small
// dialog of its own.
AlertAnswer runTextDialog(const Alert& alert, QWidget* window, Alerts::Blocking blocking) {
    QDialog dialog;
    placeAlert(dialog, window, blocking);
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(qs(alert.message), &dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setWordWrap(true);
    layout->addWidget(message);
    if (!alert.informativeText.empty()) {
        auto* informative = new QLabel(qs(alert.informativeText), &dialog);
        informative->setWordWrap(true);
        layout->addWidget(informative);
    }
    auto* field = new QLineEdit(&dialog);
    field->setPlaceholderText(qs(alert.textField->placeholder));
    field->setText(qs(alert.textField->text));
    layout->addWidget(field);
    auto* box = new QDialogButtonBox(&dialog);
    std::vector<QAbstractButton*> buttons;
    QAbstractButton* clicked = nullptr;
    QAbstractButton* escape = nullptr;
    for (const Alert::Button& button : alert.buttons) {
        QPushButton* added = box->addButton(qs(button.title), QDialogButtonBox::ActionRole);
        // Setting auto-default to match means only the default button responds to Return, even
        // while the text field has focus.
        added->setDefault(button.isDefault);
        added->setAutoDefault(button.isDefault);
        if (button.isEscape) escape = added;
        buttons.push_back(added);
    }
    // Any button click records the button and closes the dialog.
    QObject::connect(box, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* button) {
        clicked = button;
        dialog.accept();
    });
    // Escape closes the dialog; it then answers as the escape button.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        // With no escape button, clicked stays null and the answer has no index.
        if (!clicked) clicked = escape;
    });
    layout->addWidget(box);
    field->setFocus();
    dialog.exec();
    // The field's text is returned whichever button ended the dialog.
    return {indexOf(buttons, clicked), field->text().toStdString()};
}

class MessageBoxAlerts final : public Alerts {
public:
    using Alerts::run;
    AlertAnswer run(const Alert& alert, QWidget* window, Blocking blocking) override {
        // The choice depends only on whether the alert has a text field.
        return alert.textField ? runTextDialog(alert, window, blocking) : runMessageBox(alert, window, blocking);
    }
};

}  // namespace

Alerts& Alerts::shared() {
    // A single instance, created on first use.
    static MessageBoxAlerts alerts;
    return alerts;
}

// Records the alert, its window and its blocking. A pending during_ callback runs once, and is
// cleared before it runs. Answers are handed out first in, first out, and an empty queue gives a
// default answer.
AlertAnswer ScriptedAlerts::run(const Alert& alert, QWidget* window, Blocking blocking) {
    shown_.push_back(alert);
    shownOver_.push_back(window);
    blocked_.push_back(blocking);
    if (auto during = std::exchange(during_, nullptr)) during();
    if (answers_.empty()) return {};
    AlertAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

}  // namespace pelmora::platform
