#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pelmora::platform {

// A byte count as a file size reads, in decimal units (1 KB = 1,000 bytes), whatever the
// user's locale: "Zero KB", "1 byte", "12 bytes", "2 KB", "1.2 MB", "1.23 GB". Kilobytes
// have no decimals, megabytes one, larger units two, trailing zeros dropped; a count that
// rounds up to 1,000 of a unit is written in the next one ("1 MB", not "1,000 KB"). Halves
// round to even.
std::string byteCountText(std::int64_t bytes);

// A date as export file names carry it: "2025-01-01 at 12.00.00 AM": year, month and day
// with leading zeros, the hour of a 12-hour clock without one, minutes and seconds with
// them, and AM or PM, the same in every locale. `local` is a broken-down local time.
std::string exportDateText(const std::tm& local);
// The same for a moment, in the system's current time zone.
std::string exportDateText(std::chrono::system_clock::time_point moment);

// A shortcut text as the user sees it here: each run of key symbols "⌘", "⌥" and "⇧" becomes
// "Ctrl+", "Alt+" and "Shift+" in that order, joined to the key after it ("⇧⌘Z" reads
// "Ctrl+Shift+Z", "⇧ space" reads "Shift+space"); a run with no key after it names the keys
// alone ("⇧" reads "Shift"). Everything else is kept as written.
std::string shortcutDisplayText(std::string_view text);

}  // namespace pelmora::platform
