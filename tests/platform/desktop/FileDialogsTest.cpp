/*
 * Checks three things: the scripted dialogs, the shared system dialogs, and the helpers that
 * remember a folder for each dialog in a Defaults store. The scripted dialogs answer each kind
 * from its own queue and log every request. The system save dialog is not modal and hands its
 * result to a callback, so the tests find it among the visible top-level widgets and accept or
 * reject it themselves. The open and folder dialogs block, so those tests queue a zero-delay timer
 * that runs inside the dialog's loop, inspects the dialog and rejects it.
 */
#include <fstream>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/desktop/DesktopTestSupport.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/store/Defaults.h"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;

// The single file type offered to every save in these tests.
const SaveFileType png{"PNG image", "png"};

// Only visible dialogs count, so a dialog that an earlier test closed but that still exists is
// skipped.
QFileDialog* openFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

TEST(ScriptedFileDialogs, AnswersEachDialogFromItsOwnScriptAndKeepsTheRequests) {
    ScriptedFileDialogs dialogs;
    dialogs.answerOpen(fs::path("/tmp/shot.png"));
    dialogs.answerFolder(fs::path("/tmp"));
    const OpenImageRequest open{"Choose a screenshot to beautify", "Open"};
    EXPECT_EQ(dialogs.openImage(open), fs::path("/tmp/shot.png"));
    // Each scripted answer is used once; when the queue for open is empty, the call returns no
    // path.
    EXPECT_EQ(dialogs.openImage(open), std::nullopt);
    std::optional<std::optional<fs::path>> saved;
    // No save answer was queued, so the callback runs at once with no path. The outer optional
    // shows that it ran at all.
    dialogs.saveFile({"Pelmora.png", png, std::nullopt}, [&](std::optional<fs::path> file) { saved = file; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, std::nullopt);
    EXPECT_EQ(dialogs.chooseFolder({"Choose", "Use Folder", std::nullopt}), fs::path("/tmp"));
    // All four calls are logged in call order: two opens, one save and one folder choice.
    ASSERT_EQ(dialogs.requests().size(), 4u);
    EXPECT_EQ(std::get<OpenImageRequest>(dialogs.requests().front()), open);
}

TEST(SystemFileDialogs, SaveIsASheetThatOffersTheNameWithOneTypeAndHandsOnTheChoice) {
    QTemporaryDir folder;
    std::optional<std::optional<fs::path>> chosen;
    FileDialogs::shared().saveFile({"Pelmora 2025-01-01 at 12.00.00 AM.png", png, fs::path(folder.path().toStdString())},
                                   [&](std::optional<fs::path> file) { chosen = file; });
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    // The callback has not run yet, because the dialog is still open.
    EXPECT_FALSE(chosen.has_value());  // not modal: the caller goes on at once
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("PNG image (*.png)")});
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("png"));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // QFileDialog declares accept as protected, so the call goes through QDialog's public slot.
    // Virtual dispatch still runs the file dialog's own accept.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(chosen.has_value());
    // Accepting without typing takes the offered name inside the start folder.
    EXPECT_EQ(*chosen, fs::path(folder.path().toStdString()) / "Pelmora 2025-01-01 at 12.00.00 AM.png");
}

TEST(SystemFileDialogs, SaveIsAttachedToTheGivenWindowNotTheActiveOne) {
    QWidget editor;
    QWidget other;
    other.show();
    // Another window is made active, so the test can show that the parent comes from the request
    // and not from focus.
    QApplication::setActiveWindow(&other);
    FileDialogs::shared().saveFile({"a.png", png, std::nullopt, &editor}, [](std::optional<fs::path>) {});
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &editor);
    // Window-modal blocks only the editor window, not the whole application.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    static_cast<QDialog*>(dialog)->reject();
}

TEST(SystemFileDialogs, OpenStartsInTheRequestedFolder) {
    QTemporaryDir folder;
    QString shown;
    // openImage runs a modal loop and returns only when the dialog closes. This zero-delay timer
    // fires inside that loop, reads the folder the dialog shows, and rejects so that the call
    // returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    FileDialogs::shared().openImage({"Choose", "Open", fs::path(folder.path().toStdString())});
    EXPECT_EQ(shown, folder.path());
}

// A fresh home with or without a Pictures folder; the user-dirs file of the test's own
// configuration folder is absent, so Pictures is <home>/Pictures.
TEST(RememberedDialogFolder, StartsWhereTheLastChoiceWasWhileThatFolderIsStillThere) {
    QTemporaryDir home;
    const fs::path homePath = home.path().toStdString();
    // HOME points at the fresh folder, so both the Pictures fallback and the home fallback resolve
    // inside it.
    testing::ScopedEnvironment fakeHome("HOME", homePath.string());
    const fs::path pictures = homePath / "Pictures";
    const fs::path shots = homePath / "Shots";
    fs::create_directories(shots);
    const auto defaults = Defaults::makeInMemory();
    constexpr std::string_view key = "someDialogFolder";

    // Nothing remembered and no Pictures folder: home.
    EXPECT_EQ(rememberedDialogFolder(*defaults, key), homePath);
    fs::create_directories(pictures);
    EXPECT_EQ(rememberedDialogFolder(*defaults, key), pictures);

    // Remembering a chosen file stores its parent folder: shots/one.png is stored as shots.
    rememberDialogFolder(*defaults, key, shots / "one.png");
    EXPECT_EQ(defaults->string(key), shots.string());
    EXPECT_EQ(rememberedDialogFolder(*defaults, key), shots);
    EXPECT_EQ(rememberedDialogFolder(*defaults, "anotherDialogFolder"), pictures);  // each dialog its own

    struct Case {
        std::string stored;
        fs::path start;
    };
    // Any stored value that does not name an existing absolute folder falls back to Pictures,
    // which exists at this point.
    const Case cases[] = {
        {shots.string(), shots},
        {(homePath / "Gone").string(), pictures},   // vanished since
        {"relative/Shots", pictures},                // not a place to start
        {(shots / "one.png").string(), pictures},    // not a folder
        {"", pictures},
    };
    // Makes one.png a real file, so the "not a folder" case checks a file and not a missing path.
    std::ofstream(shots / "one.png") << "x";
    for (const Case& c : cases) {
        defaults->set(key, c.stored);
        EXPECT_EQ(rememberedDialogFolder(*defaults, key), c.start) << c.stored;
    }
}

TEST(SystemFileDialogs, CancelledSaveHandsOnNothing) {
    std::optional<std::optional<fs::path>> chosen;
    FileDialogs::shared().saveFile({"a.png", png, std::nullopt}, [&](std::optional<fs::path> file) { chosen = file; });
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    static_cast<QDialog*>(dialog)->reject();
    ASSERT_TRUE(chosen.has_value());
    // A cancelled save still runs the callback, but with no path.
    EXPECT_EQ(*chosen, std::nullopt);
}

TEST(SystemFileDialogs, OpenOffersImagesAndFolderChooserOffersFoldersOnly) {
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->reject();
    });
    EXPECT_EQ(FileDialogs::shared().openImage({"Choose a screenshot to beautify", "Open"}), std::nullopt);
    // All the image patterns sit in a single filter.
    ASSERT_EQ(filters.size(), 1);
    // What the image reader decodes: PNG, JPEG, TIFF, HEIC, GIF, BMP and WebP, in this order.
    qsizetype previous = -1;
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.heic", "*.heif", "*.gif", "*.bmp",
                                "*.webp"}) {
        const qsizetype at = filters.front().indexOf(QLatin1String(pattern));
        EXPECT_GT(at, previous) << pattern;
        previous = at;
    }

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));  // new folders may be made
        dialog->reject();
    });
    EXPECT_EQ(FileDialogs::shared().chooseFolder({"Choose where quick saves go", "Choose", std::nullopt}),
              std::nullopt);
}

}  // namespace
}  // namespace pelmora::platform
