/*
 * Tests FeedbackDraft, the state behind the feedback form: its fields, its writing, sending and
 * sent phases, screenshots prepared in the background, the file chooser, and the offered editor
 * shot. The fixture wires a manual task runner, a scheduler on a manual clock, in-memory defaults,
 * scripted dialogs and a loopback server into the draft's services. Tests step the runner
 * themselves: runDetached runs a background job and runMain delivers its result on the main queue,
 * so each test picks the interleaving it needs. processUntil pumps Qt events until the network
 * outcome arrives.
 */
#include "feedback/FeedbackDraft.h"

#include <filesystem>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "editor/model/EditorModel.h"
#include "feedback/FeedbackSender.h"
#include "feedback/LoopbackServer.h"
#include "platform/codecs/ImageIO.h"
#include "platform/desktop/DesktopTestSupport.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {
namespace {

using Phase = FeedbackDraft::Phase;
using platform::ManualTaskRunner;
using testing::LoopbackServer;
using testing::processUntil;

class FeedbackDraftTest : public ::testing::Test {
protected:
    // The context is a fixed lambda, so sent requests never depend on the machine running the
    // tests.
    FeedbackDraft::Services services(FeedbackClient client) {
        return {&runner, &scheduler, defaults.get(), &dialogs, std::move(client),
                [] { return FeedbackContext{"1.0 (1)", "12.0", "Debian"}; }};
    }

    // Kind, subject and message together make a draft sendable; the send test below leaves the
    // kind unset and nothing is sent.
    void makeReady(FeedbackDraft& draft) {
        draft.setKind(Feedback::Kind::bug);
        draft.setSubject("Crop is off");
        draft.setMessage("The crop moves by one pixel after undo.");
    }

    // The job captures only the literal's pointer, which lives for the whole program, so it can
    // run at any later point.
    static FeedbackDraft::Job bytes(const char* data) {
        return [data] { return std::optional<QByteArray>(QByteArray(data)); };
    }
    static std::optional<QByteArray> none() { return std::nullopt; }

    ManualTaskRunner runner;
    platform::ManualClock clock;
    platform::ManualScheduler scheduler{clock};
    std::unique_ptr<platform::Defaults> defaults = platform::Defaults::makeInMemory();
    platform::ScriptedFileDialogs dialogs;
    LoopbackServer server;
    // Declared last because members are built in declaration order, and services() reads the
    // runner, scheduler, defaults, dialogs and server above it.
    FeedbackDraft draft{services(FeedbackClient::forLocalTestServer(server.baseURL()))};
};

TEST_F(FeedbackDraftTest, ANewDraftIsEmptyAndWriting) {
    EXPECT_EQ(draft.feedback(), Feedback{});
    EXPECT_EQ(draft.phase(), Phase::writing);
    EXPECT_FALSE(draft.errorMessage());
    EXPECT_FALSE(draft.isPreparingScreenshot());
    EXPECT_FALSE(draft.editorShot());
    EXPECT_FALSE(draft.isRenderingEditorShot());
    // The request counter starts at zero; each requestEditorShot call raises it by one, as the
    // later test reading 2 shows.
    EXPECT_EQ(draft.editorShotRequest(), 0);
}

// Setting the same subject twice and clearing an error that is already empty emit nothing, so only
// the first write is counted.
TEST_F(FeedbackDraftTest, WritesThatChangeNothingSignalNothing) {
    QSignalSpy changes(&draft, &FeedbackDraft::feedbackChanged);
    draft.setSubject("Hello");
    draft.setSubject("Hello");
    draft.setErrorMessage(std::nullopt);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(FeedbackDraftTest, ASendThatBreaksTheRuleDoesNothing) {
    draft.setSubject("Crop is off");
    draft.setMessage("The crop moves by one pixel after undo.");
    draft.send();
    EXPECT_EQ(draft.phase(), Phase::writing);
    EXPECT_FALSE(draft.errorMessage());
    // Pumping events gives any request that had been started the chance to reach the server before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FeedbackDraftTest, ASuccessfulSendEndsSentAndKeepsTheMessage) {
    makeReady(draft);
    draft.setErrorMessage(QString("old"));
    draft.send();
    EXPECT_EQ(draft.phase(), Phase::sending);
    EXPECT_FALSE(draft.errorMessage());
    // Sends made while sending, and after sent, add no request, as the later count of one
    // confirms.
    draft.send();  // a second press while sending starts nothing
    ASSERT_TRUE(processUntil([&] { return draft.phase() == Phase::sent; }));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(draft.feedback().subject, "Crop is off");
    draft.send();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1u);

    draft.requestEditorShot(bytes("shot"));
    runner.runAll();
    // reset clears the feedback and returns to writing, but keeps the editor shot that was already
    // rendered.
    draft.reset();
    EXPECT_EQ(draft.feedback(), Feedback{});
    EXPECT_EQ(draft.phase(), Phase::writing);
    EXPECT_EQ(draft.editorShot(), QByteArray("shot"));
}

TEST_F(FeedbackDraftTest, AFailedSendShowsItsTextAndCanBeSentAgain) {
    // A 429 maps to the tooMany error. The draft goes back to writing with that text and its
    // feedback unchanged, and the next send clears the error at once.
    server.answer = LoopbackServer::Answer{429, "", {}};
    makeReady(draft);
    const Feedback before = draft.feedback();
    draft.send();
    ASSERT_TRUE(processUntil([&] { return draft.phase() == Phase::writing; }));
    EXPECT_EQ(draft.errorMessage(), (FeedbackSender::SendError{FeedbackSender::SendError::Kind::tooMany, {}}.text()));
    EXPECT_EQ(draft.feedback(), before);

    server.answer = LoopbackServer::Answer{};
    draft.send();
    EXPECT_FALSE(draft.errorMessage());
    ASSERT_TRUE(processUntil([&] { return draft.phase() == Phase::sent; }));
}

TEST_F(FeedbackDraftTest, ABuildWithoutAServerSaysSoInsteadOfSending) {
    // An empty URL leaves the client unconfigured, so send shows notSetUpText and stays in
    // writing.
    FeedbackDraft unset(services(FeedbackClient(QUrl())));
    makeReady(unset);
    EXPECT_FALSE(unset.canSend());
    unset.send();
    EXPECT_EQ(unset.phase(), Phase::writing);
    EXPECT_EQ(unset.errorMessage(), FeedbackDraft::notSetUpText);
}

TEST_F(FeedbackDraftTest, AttachingPutsTheBytesInOrShowsTheFailureAndKeepsTheOldOne) {
    draft.setErrorMessage(QString("old"));
    // attach takes the text to show on failure and a job that makes the bytes. Starting it clears
    // the error and queues the job at userInitiated priority.
    draft.attach("nope", bytes("first"));
    EXPECT_TRUE(draft.isPreparingScreenshot());
    EXPECT_FALSE(draft.errorMessage());
    EXPECT_EQ(runner.waitingPriorities().front(), platform::TaskPriority::userInitiated);
    runner.runAll();
    EXPECT_FALSE(draft.isPreparingScreenshot());
    EXPECT_EQ(draft.feedback().screenshot, QByteArray("first"));

    // A failing job shows its text but leaves the earlier screenshot in place.
    draft.attach("nope", none);
    runner.runAll();
    EXPECT_EQ(draft.errorMessage(), "nope");
    EXPECT_EQ(draft.feedback().screenshot, QByteArray("first"));
}

TEST_F(FeedbackDraftTest, OverlappingPreparationsLetTheLastToFinishDecide) {
    draft.attach("nope", bytes("a"));
    draft.attach("nope", bytes("b"));
    // Both jobs finish before runMain delivers their results in order, so "b" is applied last and
    // wins. The preparing flag clears only once both results have landed.
    runner.runDetached();  // "a" done; its result waits on the main queue
    runner.runDetached();
    runner.runMain();
    EXPECT_FALSE(draft.isPreparingScreenshot());
    EXPECT_EQ(draft.feedback().screenshot, QByteArray("b"));
}

TEST_F(FeedbackDraftTest, ChoosingAFileAsksWithTheRightWordsAndAttachesIt) {
    QTemporaryDir folder;
    const std::filesystem::path text = folder.filePath("notes.txt").toStdString();
    // Creates an empty text file that cannot be read as an image.
    QFile(QString::fromStdString(text.string())).open(QIODevice::WriteOnly);
    const std::filesystem::path image = folder.filePath("shot.png").toStdString();
    QImage pixels(80, 40, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    pixels.save(QString::fromStdString(image.string()));

    draft.setErrorMessage(QString("kept"));
    // A cancelled dialog leaves the error as it was.
    dialogs.answerOpen(std::nullopt);
    draft.chooseFile();
    EXPECT_EQ(draft.errorMessage(), "kept");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const auto& request = std::get<platform::OpenImageRequest>(dialogs.requests()[0]);
    EXPECT_EQ(request.message, "Choose a screenshot to send with your feedback");
    EXPECT_EQ(request.prompt, "Attach");

    dialogs.answerOpen(image);
    draft.chooseFile();
    runner.runAll();
    ASSERT_TRUE(draft.feedback().screenshot);
    // The attachment is re-read from its bytes: a PNG chosen from disk is stored as a JPEG of the
    // same 80 by 40 size.
    const auto* data = reinterpret_cast<const std::uint8_t*>(draft.feedback().screenshot->data());
    EXPECT_EQ(platform::ImageIO::properties(std::span(data, std::size_t(draft.feedback().screenshot->size()))),
              (platform::ImageProperties{platform::ImageFormat::jpeg, 80, 40}));

    // An unreadable file shows unreadableFileText and keeps the screenshot attached earlier.
    draft.attachFile(text);
    runner.runAll();
    EXPECT_EQ(draft.errorMessage(), FeedbackDraft::unreadableFileText);
    EXPECT_TRUE(draft.feedback().screenshot);
}

TEST_F(FeedbackDraftTest, TheChooserStartsInPicturesThenWhereItLastChoseAndKeepsItsOwnPlace) {
    QTemporaryDir home;
    // HOME points at a temporary folder so that its Pictures folder is the chooser's first start.
    platform::testing::ScopedEnvironment fakeHome("HOME", home.path().toStdString());
    const std::filesystem::path pictures = std::filesystem::path(home.path().toStdString()) / "Pictures";
    std::filesystem::create_directories(pictures);
    QTemporaryDir elsewhere;
    // The editor's open dialog was last used elsewhere; that is not this chooser's place.
    defaults->set(EditorModel::openFolderKey, elsewhere.path().toStdString());
    // Reads the start folder of the nth recorded open request.
    const auto startFolder = [this](std::size_t request) {
        return std::get<platform::OpenImageRequest>(dialogs.requests().at(request)).folder;
    };

    draft.chooseFile();
    EXPECT_EQ(startFolder(0), pictures);
    QTemporaryDir shots;
    dialogs.answerOpen(std::filesystem::path(shots.filePath("shot.png").toStdString()));
    draft.chooseFile();
    runner.runAll();
    draft.chooseFile();
    // The third request starts in the folder of the file chosen by the second.
    EXPECT_EQ(startFolder(2), std::filesystem::path(shots.path().toStdString()));

    // Kept in the store: a later run starts there too.
    platform::ScriptedFileDialogs later;
    // A fresh draft on the same defaults, with its own dialogs, proves the folder is read back
    // from the store.
    auto s = services(FeedbackClient{});
    s.dialogs = &later;
    FeedbackDraft laterDraft(s);
    laterDraft.chooseFile();
    EXPECT_EQ(std::get<platform::OpenImageRequest>(later.requests().at(0)).folder,
              std::filesystem::path(shots.path().toStdString()));
}

TEST_F(FeedbackDraftTest, OnlyTheLatestEditorShotRequestIsKept) {
    draft.requestEditorShot(bytes("first"));
    draft.requestEditorShot(bytes("second"));
    EXPECT_EQ(draft.editorShotRequest(), 2);
    // The first job's result reaches the main queue but is dropped because request 2 is the
    // latest; rendering stays on until the second job lands.
    runner.runDetached();
    runner.runMain();
    EXPECT_FALSE(draft.editorShot());
    EXPECT_TRUE(draft.isRenderingEditorShot());
    runner.runAll();
    EXPECT_EQ(draft.editorShot(), QByteArray("second"));
    EXPECT_FALSE(draft.isRenderingEditorShot());

    // A null job clears the shot and ends rendering without queuing any work.
    draft.requestEditorShot(nullptr);
    EXPECT_FALSE(draft.editorShot());
    EXPECT_FALSE(draft.isRenderingEditorShot());
    EXPECT_EQ(runner.waitingDetached(), 0u);

    // A failing job leaves no shot and also ends rendering.
    draft.requestEditorShot(none);
    runner.runAll();
    EXPECT_FALSE(draft.editorShot());
    EXPECT_FALSE(draft.isRenderingEditorShot());
}

TEST_F(FeedbackDraftTest, ThisShotAttachesACopyAndKeepsTheOffer) {
    draft.setErrorMessage(QString("shown"));
    // With no editor shot, attaching does nothing and the shown error stays.
    draft.attachEditorShot();
    EXPECT_EQ(draft.errorMessage(), "shown");
    EXPECT_FALSE(draft.feedback().screenshot);

    draft.requestEditorShot(bytes("shot"));
    runner.runAll();
    draft.attachEditorShot();
    EXPECT_FALSE(draft.errorMessage());
    EXPECT_EQ(draft.feedback().screenshot, QByteArray("shot"));
    // The screenshot is a copy, so removing it leaves the offered editor shot in place.
    draft.setScreenshot(std::nullopt);
    EXPECT_EQ(draft.editorShot(), QByteArray("shot"));
}

TEST_F(FeedbackDraftTest, ASendWhileAFileIsPreparedGoesWithTheScreenshotOfThatMoment) {
    makeReady(draft);
    draft.attach("nope", bytes("late"));
    // The send starts before the attach job runs, so the request carries no image even though the
    // screenshot is set afterwards.
    draft.send();
    runner.runAll();
    ASSERT_TRUE(processUntil([&] { return draft.phase() == Phase::sent; }));
    EXPECT_EQ(draft.feedback().screenshot, QByteArray("late"));
    EXPECT_FALSE(server.requests()[0].body.contains("image_jpeg_base64"));
}

}  // namespace
}  // namespace pelmora
