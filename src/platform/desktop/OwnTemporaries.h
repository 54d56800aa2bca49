#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace pelmora::platform {

// The hidden files a user's file is written into before it is renamed into place, named
// ".pelmora-<16 hex digits>.tmp" so that the application knows its own. A write killed
// before its rename leaves one behind; the next write into that folder removes it. A live
// write keeps its temporary open, and so locked, from its creation until after its rename.

// A temporary just made: its descriptor (open for writing, locked against removal for as
// long as it stays open) and its name in the folder; -1 with `error` set when none could
// be made.
struct OwnTemporary {
    int fd = -1;
    std::string name;
    int error = 0;
};

// Makes a new temporary in the folder open as `folder`, with `mode` before the umask.
// Exclusive and without following links: nothing planted under the name is written through.
// It is returned only once locked under its name, so no sweep can have taken it first.
OwnTemporary createOwnTemporary(int folder, mode_t mode);

// True for the names createOwnTemporary gives.
bool isOwnTemporaryName(std::string_view name);

// Removes from the folder open as `folder` the temporaries that writes left behind: named
// as ours, regular files of this user, held by no write and unchanged for a few minutes.
// Their age is read on the volume's own clock, from the time stamp of `fresh`, a file just
// made in that folder (the caller's own temporary): a network share, or a clock that jumped
// on resume, may stamp files far from this machine's time. Anything else stays, and
// failures are passed over. Any thread.
void removeLeftTemporaries(int folder, int fresh);

}  // namespace pelmora::platform
