#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "look/BeautifySettings.h"
#include "platform/image/Image.h"
#include "render/LookThumbnails.h"

class QWidget;

namespace pelmora {

namespace platform {
class Alerts;
class Clock;
class Defaults;
class FileDialogs;
class Pasteboard;
class Scheduler;
class TaskRunner;
class UsageAnalytics;
class Workspace;
}  // namespace platform
class ExportSheetPresenter;
class MyLooks;

// What the editor model talks to. application() gives the real ones: the shared task runner
// and scheduler, the system clock, the standard and application defaults, the saved looks
// and the real renders.
struct EditorServices {
    // Renders one preview: the shot, its composition and the scale; nothing when the render
    // fails. Called on worker threads, several at once.
    using PreviewRenderer = std::function<std::optional<platform::Image>(
        const platform::Image& source, const BeautifySettings& settings, double scale)>;

    platform::TaskRunner* runner = nullptr;
    platform::TaskRunner* thumbnailRunner = nullptr;
    platform::Scheduler* scheduler = nullptr;
    platform::Clock* clock = nullptr;
    platform::Defaults* standardDefaults = nullptr;
    platform::Defaults* appDefaults = nullptr;
    MyLooks* myLooks = nullptr;
    platform::UsageAnalytics* analytics = nullptr;   // none: no usage signals
    PreviewRenderer render;
    LookThumbnails::Renderer thumbnailRender;

    // -- Intake, outputs and unsaved work: the desktop services they reach --
    platform::Pasteboard* pasteboard = nullptr;
    platform::Alerts* alerts = nullptr;
    platform::FileDialogs* fileDialogs = nullptr;
    platform::Workspace* workspace = nullptr;
    ExportSheetPresenter* exportSheet = nullptr;   // none until a window offers one
    // The window the unsaved-work question stands over: the editor's while it is on screen;
    // none (or no function) puts it over the active window.
    std::function<QWidget*()> questionWindow;
    // Where quick save writes when no folder was chosen: the desktop's screenshot folder.
    std::function<std::filesystem::path()> screenshotFolder;
    // -- end of intake, outputs and unsaved work --

    // Every toast lasts this many times its designed lifetime. End-to-end runs on a loaded
    // machine lengthen them through PELMORA_TOAST_LIFETIME_SCALE, so that a test never has to
    // press a toast's button within its six seconds.
    double toastLifetimeScale = 1;
    static constexpr double maximumToastLifetimeScale = 1000;
    // The scale a PELMORA_TOAST_LIFETIME_SCALE text asks for: a number from 1 to the maximum;
    // 1 for none or anything else.
    static double toastLifetimeScaleFrom(const char* text);

    static EditorServices application();
};

}  // namespace pelmora
