/*
 * Backs the shared colour panel with one Qt colour dialog, made on first use, with no buttons and
 * no native dialog, converting colours to and from sRGB with alpha forced to 1. The dialog reports
 * changes through its signal to the handler, and a flag silences that path while code sets the
 * colour. The test panel stores the colour and counts shows and hides instead.
 */
#include "platform/desktop/ColorPanel.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QPointer>

#include "platform/ui/WindowForward.h"

namespace pelmora::platform {
namespace {

QColor toQColor(const Color& color) {
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), 1.0f);
}

Color fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), 1.0};
}

class DialogColorPanel final : public ColorPanel {
public:
    // At exit the application may be gone already, and a widget must not outlive it.
    ~DialogColorPanel() override {
        if (QCoreApplication::instance()) delete dialog_.data();
    }

    void setColor(const Color& color) override {
        QColorDialog& panel = dialog();
        // Cleared around the set, so the currentColorChanged signal it triggers does not reach the
        // handler.
        reporting_ = false;
        panel.setCurrentColor(toQColor(color));
        reporting_ = true;
    }

    // Before the dialog exists, the panel reads as opaque white, the same starting colour as the
    // test panel.
    Color color() const override { return dialog_ ? fromQColor(dialog_->currentColor()) : Color{1, 1, 1, 1}; }

    void setHandler(Handler handler) override { handler_ = std::move(handler); }

    void show() override {
        bringForward(dialog());
    }

    bool isVisible() const override { return dialog_ && dialog_->isVisible(); }

    void hide() override {
        if (dialog_) dialog_->hide();
    }

private:
    QColorDialog& dialog() {
        if (!dialog_) {
            dialog_ = new QColorDialog;
            dialog_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
            dialog_->setWindowModality(Qt::NonModal);
            // The dialog is the connection's context, so the connection ends with the dialog.
            QObject::connect(dialog_, &QColorDialog::currentColorChanged, dialog_, [this](const QColor& color) {
                if (reporting_ && handler_) handler_(fromQColor(color));
            });
        }
        return *dialog_;
    }

    QPointer<QColorDialog> dialog_;
    Handler handler_;
    bool reporting_ = true;
};

}  // namespace

ColorPanel& ColorPanel::shared() {
    static DialogColorPanel panel;
    return panel;
}

void ScriptedColorPanel::show() {
    visible_ = true;
    ++shows_;
}

void ScriptedColorPanel::hide() {
    visible_ = false;
    ++hides_;
}

void ScriptedColorPanel::pick(const Color& color) {
    color_ = color;
    if (handler_) handler_(color);
}

}  // namespace pelmora::platform
