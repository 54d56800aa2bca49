#pragma once

#include <chrono>
#include <optional>
#include <string_view>

class QTimeZone;

namespace pelmora {

// The capture time a screenshot's file name carries: the first text of the form
// "2024-05-01 at 9.41.07" anywhere in the name, optionally followed by white space,
// narrow no-break or no-break spaces and "AM" or "PM" (upper case only), read as a local
// time of `zone` on the Gregorian calendar. None without such text, for a 12-hour time
// outside 1 to 12, and for a date or time that does not exist in `zone` (30 February, an
// hour of 24, a local time skipped by a change to daylight-saving time). Pure; any thread.
std::optional<std::chrono::system_clock::time_point> screenshotCaptureDate(std::string_view fileName,
                                                                           const QTimeZone& zone);

}  // namespace pelmora
