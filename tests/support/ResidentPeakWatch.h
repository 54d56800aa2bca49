#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace pelmora::testing {

// How far the process's resident memory rose at its peak while the watch lives, in bytes:
// what a decode really cost, whichever way its memory came (large bitmaps are mapped by the
// pixel store, out of AllocationWatch's sight). The peak is reset when the watch starts, so
// earlier tests do not count. Zero where the system offers no peak to reset. One at a time;
// other threads of the process count too.
class ResidentPeakWatch {
public:
    ResidentPeakWatch() {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";  // the peak starts again from what is resident now
        reset.flush();
        if (reset) start_ = peakKilobytes();
    }
    ResidentPeakWatch(const ResidentPeakWatch&) = delete;
    ResidentPeakWatch& operator=(const ResidentPeakWatch&) = delete;

    std::int64_t rise() const {
        const auto peak = peakKilobytes();
        return start_ && peak ? (*peak - *start_) * 1024 : 0;
    }

private:
    static std::optional<std::int64_t> peakKilobytes() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
        }
        return std::nullopt;
    }

    std::optional<std::int64_t> start_;
};

}  // namespace pelmora::testing
