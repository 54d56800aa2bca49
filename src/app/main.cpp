// Pelmora's entry point: the editor window, showing the drop prompt or the image named on the
// command line. Ctrl+Q quits; so does closing the editor, the last window for now.

#include <filesystem>

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

#include "editor/model/EditorModel.h"
#include "editor/window/EditorWindowController.h"
#include "intake/ScreenshotImage.h"
#include "platform/desktop/BundleInfo.h"

namespace {

using pelmora::EditorModel;
using pelmora::EditorWindowController;

// The first argument that is not an option: the image to open.
std::optional<std::filesystem::path> fileArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-'))) return std::filesystem::path(arguments[i].toStdString());
    }
    return std::nullopt;
}

// Quits once unsaved work is dealt with and the last pending output has ended.
void requestQuit(EditorModel& model) {
    if (!model.confirmDiscard(EditorModel::quitReason)) return;
    model.replyToTerminate([] { QCoreApplication::quit(); });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(pelmora::platform::appDisplayName()));
    // The editor window is hidden, not destroyed, when it closes; quitting is decided below.
    QApplication::setQuitOnLastWindowClosed(false);

    // The editor bar column joins here once it is built.
    EditorWindowController::useBarColumn([](EditorModel&, QWidget* parent) { return new QWidget(parent); });
    EditorWindowController& editor = EditorWindowController::shared();
    QObject::connect(&editor, &EditorWindowController::windowClosed, &app, &QCoreApplication::quit);

    const auto file = fileArgument(QApplication::arguments());
    QTimer::singleShot(0, &app, [&editor, file] {
        editor.show();
        if (file) editor.model().loadImage(pelmora::ScreenshotImage::Pasted::file(*file));
        auto* quit = new QShortcut(QKeySequence::Quit, editor.window());
        quit->setContext(Qt::ApplicationShortcut);
        // The question may open a dialog: asked from a task, not inside the key's delivery.
        QObject::connect(quit, &QShortcut::activated, &editor, [&editor] {
            QTimer::singleShot(0, &editor, [&editor] { requestQuit(editor.model()); });
        });
    });
    return app.exec();
}
