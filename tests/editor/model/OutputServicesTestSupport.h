#pragma once

#include <QTemporaryDir>

#include "editor/model/EditorModelTestSupport.h"
#include "intake/IntakeFixtures.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/AnalyticsClient.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/UsageAnalytics.h"
#include "platform/desktop/Workspace.h"

namespace pelmora::testing {

// An export sheet that records what it was shown and ends as the test scripts it.
class ScriptedExportSheet : public ExportSheetPresenter {
public:
    bool hasWindow = true;
    std::vector<ExportSheetSetup> shown;
    std::function<void(ExportSheetEnd)> pending;   // the open sheet's completion

    bool hasHostWindow() override { return hasWindow; }
    void present(ExportSheetSetup setup, std::function<void(ExportSheetEnd)> done) override {
        shown.push_back(std::move(setup));
        pending = std::move(done);
    }
    void end(ExportSheetEnd end) {
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(end));
    }
};

// The editor model with doubles for the clipboard, alerts, dialogs, workspace, analytics
// (running, sharing on) and the export sheet, and a folder of its own for files.
class OutputServicesTest : public EditorModelTest {
protected:
    platform::MemoryPasteboard pasteboard;
    platform::ScriptedAlerts alerts;
    platform::ScriptedFileDialogs fileDialogs;
    platform::RecordingWorkspace workspace;
    platform::RecordingAnalyticsClient analyticsClient;
    platform::BundleInfo bundle{{{std::string(platform::BundleInfo::analyticsAppIDKey), std::string("app-1")}}};
    platform::UsageAnalytics analytics{analyticsClient, *standardDefaults, bundle};
    ScriptedExportSheet exportSheet;
    QTemporaryDir folder;

    void SetUp() override {
        screenshotFolder = [this] { return path("Screenshots"); };
        analytics.startAnalytics();
        analyticsClient.clear();
        auto s = services();
        s.pasteboard = &pasteboard;
        s.alerts = &alerts;
        s.fileDialogs = &fileDialogs;
        s.workspace = &workspace;
        s.analytics = &analytics;
        s.exportSheet = &exportSheet;
        model = std::make_unique<EditorModel>(s);
    }

    std::filesystem::path folderPath() const { return folder.path().toStdString(); }
    std::filesystem::path path(const std::string& name) const {
        return std::filesystem::path(folder.path().toStdString()) / name;
    }
    std::filesystem::path pngFile(const std::string& name, int width = 64, int height = 40) const {
        return writeFile(path(name), pngOf(width, height));
    }

    // The core actions sent, in order.
    std::vector<std::string> coreActions() const {
        std::vector<std::string> actions;
        for (const auto& call : analyticsClient.calls()) {
            if (call.kind == platform::RecordingAnalyticsClient::Call::Kind::send) {
                actions.push_back(call.parameters.at("action"));
            }
        }
        return actions;
    }

    std::string toastText() const { return model->toast() ? model->toast()->text : ""; }
    bool toastOffersUndo() const { return model->toast() && model->toast()->actionTitle == "Undo"; }

    // Unsaved work on stage: a shot with its padding changed.
    platform::Image editedShot(int width = 640, int height = 400) {
        const auto shot = loadShot(width, height);
        slide(model->settings().padding + 10);
        finishAllRenders();
        return shot;
    }
};

}  // namespace pelmora::testing
