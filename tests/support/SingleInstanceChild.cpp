// Holds the single-instance lock in a process of its own, as a launch that is still starting
// does, so that the tests can be a later launch of another process. Started by the
// single-instance tests:
//   pelmora_single_instance_child FOLDER|-[SYSTEM_TEMPORARY] LISTEN_AFTER_MS|never|probe [unprivileged]
// Over FOLDER, or with "-" over the places that the environment gives, with SYSTEM_TEMPORARY
// standing for /tmp when it follows. With "unprivileged" the superuser runs it as nobody, whom
// permissions bind. Writes a line for each step on standard output: "locked" once it holds the
// lock, "listening" once it listens LISTEN_AFTER_MS later (never, with "never"), and
// "handled VERB FILE…" for each request it answers. Ends with status 0 when its standard
// input closes; 3 when the lock was held already, 4 when it could not be had at all, 64 for
// wrong arguments, 77 when it could not give up the superuser's privileges.
// With "probe" it takes no lock: it asks, again and again without a pause, whether a launch
// holds the lock, as a launch waiting for a starting one does; "probing" once it has asked,
// and status 0 when its standard input closes.
// With "other:KIND" it is another program that locks FOLDER's lock file, as KIND says:
// open-file-reading, record-reading or record-writing (a process's own lock, F_SETLK), or
// lockf; "held" once it does, and status 0 when its standard input closes.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <unistd.h>

#include "app/LaunchRequest.h"
#include "app/SingleInstance.h"

namespace {

using pelmora::LaunchRequest;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string describe(const LaunchRequest& request) {
    const char* verbs[] = {"activate", "open", "beautify"};
    std::string text = std::string("handled ") + verbs[int(request.verb)];
    for (const auto& file : request.files) text += " " + file.string();
    return text;
}

std::optional<std::chrono::milliseconds> listenAfter(const std::string& argument) {
    if (argument == "never") return std::nullopt;
    return std::chrono::milliseconds(std::stoll(argument));
}

bool inputIsOpen() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) return true;
    char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) > 0;
}

// What a launch that finds the lock held asks between its tries to reach the holder.
int probe(const std::filesystem::path& folder) {
    const pelmora::SingleInstance asking(folder);
    asking.lockIsHeld();
    say("probing");
    while (inputIsOpen()) asking.lockIsHeld();
    return 0;
}

// Locks as another program may.
int holdAsAnotherProgram(const std::filesystem::path& folder, const std::string& kind) {
    const auto lockFile = folder / pelmora::SingleInstance::lockName;
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) return 4;
    struct flock range {};
    range.l_type = kind.ends_with("reading") ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    const bool held = kind == "lockf" ? ::lockf(descriptor, F_TLOCK, 0) == 0
                                      : ::fcntl(descriptor, kind.starts_with("record") ? F_SETLK : F_OFD_SETLK, &range) == 0;
    if (!held) return 4;
    say("held");
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {}
    return 0;
}

// Over FOLDER, or the places the environment gives.
std::unique_ptr<pelmora::SingleInstance> launchOver(const std::string& folder) {
    if (folder == "-") return std::make_unique<pelmora::SingleInstance>();
    if (!folder.starts_with("-")) return std::make_unique<pelmora::SingleInstance>(std::filesystem::path(folder));
    return std::make_unique<pelmora::SingleInstance>(pelmora::SingleInstance::places(folder.substr(1)),
                                                     pelmora::SingleInstance::Patience{});
}

// The superuser passes every permission check; nobody does not.
bool giveUpPrivileges() {
    constexpr uid_t nobody = 65534;
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "unprivileged")) return 64;
    if (argc == 4 && !giveUpPrivileges()) return 77;
    QCoreApplication app(argc, argv);
    const std::string folder = argv[1];
    const std::string mode = argv[2];
    if (mode == "probe") return probe(folder);
    if (mode.starts_with("other:")) return holdAsAnotherProgram(folder, mode.substr(6));
    const auto instance = launchOver(folder);
    if (!instance->tryHoldLock()) return 3;
    if (instance->trouble()) return 4;
    instance->setHandler([](const LaunchRequest& request, pelmora::SingleInstance::Reply reply) {
        say(describe(request));
        reply({});
    });
    say("locked");
    if (const auto after = listenAfter(argv[2])) {
        QTimer::singleShot(*after, &app, [&instance] {
            instance->startListening();
            say("listening");
        });
    }
    // Standard input closing is the word to end.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) > 0) return;
        input.setEnabled(false);
        QCoreApplication::quit();
    });
    return app.exec();
}
