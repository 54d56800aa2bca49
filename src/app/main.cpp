// Pelmora's entry point. One running instance per user: a later launch hands its request
// (come forward, open files, beautify) to the running one and exits. The first runs the
// start-up sequence, puts its menu-bar window in the tray (or shows it as a small window
// where there is no tray), opens the files it was given in the editor and watches the
// screenshot folder until a quit request passes the quit guard.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QSessionManager>
#include <QTimer>

#include "app/AppDelegate.h"
#include "app/DisplayOpeningGuard.h"
#include "app/MenuBarExtra.h"
#include "app/WidgetReport.h"
#include "app/settings/SettingsView.h"

#include "app/LaunchRequest.h"
#include "app/LaunchRequests.h"
#include "app/NotOpenedFiles.h"
#include "app/SingleInstance.h"
#include "editor/model/EditorModel.h"
#include "editor/panels/SaveLookPopover.h"
#include "editor/window/EditorWindowController.h"
#include "sheet/ExportPanel.h"
#include "feedback/FeedbackWindowController.h"
#include "intake/ScreenshotImage.h"
#include "watch/ImageService.h"
#include "watch/WatchCoordinator.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/ApplicationIcon.h"
#include "platform/ui/WindowPlacement.h"

namespace {

using namespace pelmora;

std::vector<std::string> argumentsAfterProgram(int argc, char** argv) {
    return {argv + std::min(argc, 1), argv + argc};
}

void printError(const std::string& text) { std::fprintf(stderr, "pelmora: %s\n", text.c_str()); }

int printInfo(LaunchInfo info) {
    if (info == LaunchInfo::usage) std::fputs(launchUsage().c_str(), stdout);
    else std::printf("%s %s\n", platform::appDisplayName().c_str(), platform::appVersion().c_str());
    return 0;
}

// Tool tips wait as long as the stored (or registered) delay says.
class ToolTipDelayStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) {
            return static_cast<int>(platform::Defaults::standard()
                                        .integer(AppDelegate::toolTipDelayKey)
                                        .value_or(AppDelegate::toolTipDelayMilliseconds));
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool editorIsVisible() { return EditorWindowController::shared().windowOnScreen() != nullptr; }

// Ctrl+E and the bar's Export show the sheet on the editor window; the sheet's save-look link
// opens the same form the looks panel uses.
ExportPanelPresenter& exportSheet() {
    static ExportPanelPresenter presenter([] { return EditorWindowController::shared().window(); },
                                          {&platform::Scheduler::shared(), &platform::FileDialogs::shared(),
                                           &platform::Alerts::shared(), &platform::availableArea});
    presenter.setSaveLookForm([](std::function<void()> done) -> QWidget* {
        return new SaveLookPopover(EditorWindowController::shared().model(), std::move(done));
    });
    return presenter;
}

// A launch's request, and its files named as they were given.
struct Launch {
    LaunchRequest request;
    std::vector<std::string> names;
};

// Why none of the first `weighed` files of an opening launch opened: a line for each.
void printWhyNotOpened(const Launch& launch, std::size_t weighed) {
    const std::size_t count = std::min(weighed, launch.request.files.size());
    for (const auto& line : NotOpenedFiles::lines(std::span(launch.request.files).first(count), launch.names,
                                                  launch.request.files.size() - count)) {
        printError(line);
    }
}

// The running application's answer that no image among the files opened.
bool saysNoImage(const std::string& error) {
    return error == ImageService::couldNotReadText || error == ScreenshotImage::tooLargeText;
}

// A later launch: hands the request to the running application and says how that went.
int forwardToPrimary(SingleInstance& instance, const Launch& launch) {
    const LaunchRequest& request = launch.request;
    const bool opens = request.verb == LaunchRequest::Verb::open;
    // Only what the running application takes is sent: a request over its limits would be
    // refused whole.
    const auto fitted = launch_message::fitted(request, platform::isImageFile);
    if (!fitted) {
        if (opens) printWhyNotOpened(launch, request.files.size());
        else printError(ImageService::couldNotReadText);
        return 1;
    }
    const SingleInstance::Forwarded forwarded = instance.forward(fitted->request);
    if (forwarded.kind == SingleInstance::Forwarded::Kind::unreachable) {
        printError("Pelmora is running but did not answer.");
        return 1;
    }
    if (forwarded.reply.error) {
        if (opens && saysNoImage(*forwarded.reply.error)) printWhyNotOpened(launch, fitted->weighed);
        else printError(*forwarded.reply.error);
        return 1;
    }
    return 0;
}

// Reads the launch's request; on a mistake says what it was and gives the exit status.
std::variant<Launch, int> requestOf(int argc, char** argv) {
    const auto arguments = argumentsAfterProgram(argc, argv);
    const auto parsed = LaunchRequest::parse(arguments, std::filesystem::current_path());
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        printError(*error);
        return 2;
    }
    if (const auto* info = std::get_if<LaunchInfo>(&parsed)) return printInfo(*info);
    // Read against no folder, the files stay as they were given.
    const auto given = LaunchRequest::parse(arguments, {});
    std::vector<std::string> names;
    for (const auto& file : std::get<LaunchRequest>(given).files) names.push_back(file.native());
    return Launch{std::get<LaunchRequest>(parsed), std::move(names)};
}

void connectFeedback(EditorWindowController& editor) {
    FeedbackWindowController::shared().setShotProvider(
        FeedbackWindowController::offerOf(editor.model(), editorIsVisible));
    editor.setFeedbackAction([] { FeedbackWindowController::shared().show(); });
}

}  // namespace

int main(int argc, char** argv) {
    // Usage, version and mistakes are told without a display; Qt's own options are read by
    // the application.
    const auto arguments = argumentsAfterProgram(argc, argv);
    const auto ours = withoutWindowingOptions(arguments);
    const auto early = LaunchRequest::parse(ours, {});
    if (const auto* info = std::get_if<LaunchInfo>(&early)) return printInfo(*info);
    if (const auto* error = std::get_if<std::string>(&early)) {
        printError(*error);
        return 2;
    }

    SingleInstance instance;
    // A later launch only forwards: the plain application object its socket needs starts in
    // a fraction of the time of one with windows, and the running editor shows the shot
    // that much sooner. With options for Qt's windowing, which only the full one takes off
    // the arguments, it takes the full path.
    const bool ownArgumentsOnly = ours.size() == arguments.size();
    if (ownArgumentsOnly && !instance.tryHoldLock()) {
        QCoreApplication app(argc, argv);
        const auto launch = requestOf(argc, argv);
        if (const int* status = std::get_if<int>(&launch)) return *status;
        return forwardToPrimary(instance, std::get<Launch>(launch));
    }

    // Without a display this says so in one line and ends, instead of Qt's abort.
    auto opening = std::make_unique<DisplayOpeningGuard>();
    QApplication app(argc, argv);
    opening.reset();
    QApplication::setApplicationName(QString::fromStdString(platform::appDisplayName()));
    QApplication::setWindowIcon(platform::applicationIcon());
    // Windows are hidden, not destroyed, when they close; quitting is decided below.
    QApplication::setQuitOnLastWindowClosed(false);

    const auto parsed = requestOf(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const Launch& launch = std::get<Launch>(parsed);
    const LaunchRequest& request = launch.request;

    if (!instance.tryBecomePrimary()) return forwardToPrimary(instance, launch);
    if (const auto& trouble = instance.trouble()) printError("Later launches will not find this one: " + *trouble);

    EditorWindowController::useExportSheet(&exportSheet());
    EditorWindowController& editor = EditorWindowController::shared();
    connectFeedback(editor);

    const auto model = [&editor]() -> EditorModel& { return editor.model(); };
    const auto showEditor = [&editor] { editor.show(); };
    ImageService imageService(model, showEditor, platform::TaskRunner::shared());
    WatchCoordinator::shared().setEditor(model, showEditor);

    AppDelegate delegate(AppDelegate::Services::application());
    // Every quit request is asked from a task: the question may open a dialog.
    const auto requestQuit = [&delegate] { QTimer::singleShot(0, &delegate, [&delegate] { delegate.requestQuit(); }); };
    delegate.handleTerminationSignals();
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager& manager) { delegate.commitData(manager); });
    const std::function<void()> openSettings = [] {
        SettingsView::shared([] { FeedbackWindowController::shared().show(); }).present();
    };
    app.installEventFilter(new ApplicationKeys({.quit = requestQuit, .openSettings = openSettings}, &app));
    app.setStyle(new ToolTipDelayStyle);

    std::unique_ptr<MenuBarExtra> extra;
    const auto comeForward = [&extra] {
        if (extra) extra->show();
    };
    LaunchRequests requests(imageService, {.raise = comeForward, .clipboard = &platform::Pasteboard::general});
    // Requests forwarded before this launch has started wait for it: should its own request
    // find no image, it ends without having done anything for them either.
    bool started = false;
    std::vector<std::pair<LaunchRequest, SingleInstance::Reply>> forwardedBeforeStart;
    const auto handleForwarded = [&requests](const LaunchRequest& forwarded, SingleInstance::Reply reply) {
        requests.handle(forwarded,
                        [reply = std::move(reply)](const LaunchRequests::Outcome& outcome) { reply(outcome.reply); });
    };
    instance.setHandler([&](const LaunchRequest& forwarded, SingleInstance::Reply reply) {
        if (started) handleForwarded(forwarded, std::move(reply));
        else forwardedBeforeStart.emplace_back(forwarded, std::move(reply));
    });

    const auto startUp = [&] {
        delegate.launch();
        extra = std::make_unique<MenuBarExtra>(
            WatchCoordinator::shared(),
            MenuBarContentView::Actions{
                .dismiss = {},   // the extra's own
                .showEditor = showEditor,
                .openSettings = openSettings,
                .activate = {},
                .showFeedback = [] { FeedbackWindowController::shared().show(); },
                .quit = requestQuit,
            },
            MenuBarExtra::trayAvailable());
        // Without a tray the menu-bar window is the way in, unless the launch opens the editor.
        if (!extra->hasTray() && request.verb == LaunchRequest::Verb::activate) extra->show();
        started = true;
        for (auto& [forwarded, reply] : std::exchange(forwardedBeforeStart, {})) {
            handleForwarded(forwarded, std::move(reply));
        }
    };
    // Start-up runs once the event loop turns, so any question it asks has a loop to run in.
    QTimer::singleShot(0, &app, [&] {
        if (request.verb == LaunchRequest::Verb::activate) {
            startUp();
            return;
        }
        // A launch with files, or one that beautifies, first finds an image that decodes.
        // Without one it says why, then starts all the same when the editor came forward to
        // say it too, and otherwise ends having started nothing.
        requests.handle(request, [&startUp, &launch](const LaunchRequests::Outcome& outcome) {
            if (const auto& error = outcome.reply.error) {
                const auto& files = launch.request.files;
                if (launch.request.verb == LaunchRequest::Verb::open) printWhyNotOpened(launch, files.size());
                else printError(*error);
                if (!outcome.failureShown) {
                    QCoreApplication::exit(1);
                    return;
                }
            }
            startUp();
        });
    });
    WidgetReport::startIfAsked(&app);
    const int status = app.exec();
    // The lock outlives the application object; the socket and its handler do not.
    instance.stopListening();
    extra.reset();
    platform::finishSharedJobsForExit();
    return status;
}
