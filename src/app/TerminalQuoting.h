#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// `text` (a file name, an option, a message) as a launch prints it to a terminal. Text of
// printable UTF-8 stays as it is. Text that holds a control character (C0, DEL, C1) or bytes
// that are not UTF-8 would move the cursor, retitle or clear the terminal, or start a line
// of its own: it comes back shell-quoted, its printable runs in single quotes and the rest as
// $'\n', $'\033' or $'\377' byte escapes, always on one line. Pasted back into a shell that
// reads $'…' (bash, zsh, ksh), the quoted form gives the same bytes again.
std::string quotedForTerminal(std::string_view text);

}  // namespace pelmora
