// Quick save: the finished image straight into the chosen folder under a fresh name,
// never over an existing file.
#include "editor/model/EditorModel.h"

#include <cstring>
#include <system_error>

#include "export/ExportFileName.h"
#include "export/OutputFile.h"
#include "platform/desktop/FileError.h"
#include "platform/desktop/UserFiles.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

namespace {

// Writes the bytes under the first free name of "base.ext", "base 2.ext" … "base 999.ext";
// the file system's refusal to overwrite, not a look beforehand, decides what is free.
std::filesystem::path writeUnderFreeName(const std::filesystem::path& folder, const std::string& base,
                                         const std::string& extension, std::span<const std::uint8_t> bytes) {
    std::filesystem::path file;
    for (int attempt = 1; attempt <= EditorModel::quickSaveTries; ++attempt) {
        const std::string name = attempt == 1 ? base : base + " " + std::to_string(attempt);
        file = folder / (name + "." + extension);
        try {
            platform::createNewFile(file, bytes);
            return file;
        } catch (const platform::FileError& error) {
            if (error.kind() != platform::FileError::Kind::alreadyExists) throw;
        }
    }
    throw platform::FileError(platform::FileError::Kind::alreadyExists, file, EEXIST);
}

struct QuickSaveTarget {
    std::filesystem::path folder;
    bool isChosen;  // a folder the user chose is never made
};

// The chosen folder while it is a folder; else the default one, made when first needed. A
// chosen folder that was deleted or replaced by a file is passed over, never made again,
// and stays stored until the user picks another: it is used again once it is back.
QuickSaveTarget quickSaveTarget(const EditorServices& services) {
    const platform::Defaults& defaults = *services.standardDefaults;
    if (const auto stored = defaults.string("quickSaveFolder"); stored && !stored->empty()) {
        std::error_code error;
        if (std::filesystem::is_directory(*stored, error)) return {*stored, true};
    }
    return {services.screenshotFolder(), false};
}

}  // namespace

std::filesystem::path EditorModel::quickSaveFolder() const {
    return quickSaveTarget(services_).folder;
}

void EditorModel::quickSave() {
    const auto request = outputRequest(preset_, format_);
    if (!request) return;
    dismissPopovers();
    const QuickSaveTarget target = quickSaveTarget(services_);
    const std::filesystem::path folder = target.folder;
    const bool isChosen = target.isChosen;
    const std::string extension = format_ == ExportFormat::png ? "png" : "jpg";
    // A name made from a screenshot's may hold what no file name can; room stays for " 999.jpg".
    const std::string base = platform::safeFileName(exportFileName(sourceName_, services_.clock->wallNow()),
                                                    std::strlen(" 999.") + extension.size());

    startOutput(*request, pins(), [this, request = *request, folder, isChosen, base, extension](const QUuid& id,
                                                                                               OutputDone done) {
        platform::runInBackground(
            *services_.runner, platform::TaskPriority::userInitiated, this,
            [request, folder, isChosen, base, extension]() -> std::variant<std::filesystem::path, OutputFailure> {
                try {
                    const EncodedOutput output = request.encoded();
                    if (!isChosen) {
                        // The default folder is made when first needed; a failure shows as
                        // the write's own.
                        std::error_code error;
                        std::filesystem::create_directories(folder, error);
                    }
                    return writeUnderFreeName(folder, base, extension, output.data);
                } catch (const platform::FileError& error) {
                    return OutputFailure(OutputFileError(error));
                } catch (...) {
                    return OutputFailure::current();
                }
            },
            [this, request, id, done](std::variant<std::filesystem::path, OutputFailure> result) {
                if (auto* failure = std::get_if<OutputFailure>(&result)) {
                    done(*failure);
                    return;
                }
                const auto& file = std::get<std::filesystem::path>(result);
                sendCoreAction("exported");
                if (landOutput(request, books_.outputPins().at(id))) {
                    recordHabits();
                    showRevealToast("Saved " + file.filename().string(), file);
                }
                done(std::nullopt);
            });
    });
}

}  // namespace pelmora
