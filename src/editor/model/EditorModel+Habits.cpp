// Habits: the look and frame the user keeps finishing shots with. The last three outputs,
// each of a different shot, that agree make a habit: a look habit opens new shots when no
// default look decides, a frame habit goes on every new shot, and each is announced once.
#include <algorithm>

#include "editor/model/EditorModel.h"
#include "look/Look.h"
#include "platform/store/Defaults.h"

namespace pelmora {

namespace {

constexpr std::string_view recentLooksKey = "recentLooks";
constexpr std::string_view recentFramesKey = "recentFrames";
constexpr std::string_view announcedHabitKey = "announcedHabit";
constexpr std::string_view announcedFrameHabitKey = "announcedFrameHabit";

// The entry all of the last outputs agree on, if there were enough of them.
std::optional<std::string> agreedEntry(const platform::Defaults& store, std::string_view key) {
    const auto list = store.stringArray(key).value_or(platform::Defaults::StringArray{});
    if (list.size() != EditorModel::habitLength) return std::nullopt;
    if (!std::all_of(list.begin(), list.end(), [&](const std::string& s) { return s == list.front(); })) {
        return std::nullopt;
    }
    return list.front();
}

std::string frameDisplayName(FrameStyle frame) {
    switch (frame) {
    case FrameStyle::none: return "";
    case FrameStyle::window: return "Window";
    case FrameStyle::browser: return "Browser";
    case FrameStyle::stack: return "Stack";
    case FrameStyle::glass: return "Glass";
    }
    return "";
}

}  // namespace

void EditorModel::recordHabits() {
    const bool replaceLast = lastRecordedShot_ == habitShotNumber_;
    lastRecordedShot_ = habitShotNumber_;
    const auto looks = Look::all(*services_.myLooks);
    const auto index = std::clamp<qint64>(lookIndex_, 0, qint64(looks.size()) - 1);
    pushRecent(looks[std::size_t(index)].id, std::string(recentLooksKey), replaceLast);
    pushRecent(std::string(rawValue(settings_.frame)), std::string(recentFramesKey), replaceLast);
}

void EditorModel::pushRecent(const std::string& value, const std::string& key, bool replaceLast) {
    auto list = services_.appDefaults->stringArray(key).value_or(platform::Defaults::StringArray{});
    if (replaceLast && !list.empty()) list.pop_back();
    list.push_back(value);
    if (list.size() > habitLength) list.erase(list.begin(), list.end() - std::ptrdiff_t(habitLength));
    services_.appDefaults->set(key, list);
}

bool EditorModel::storeIfChanged(const std::string& value, const std::string& key) {
    if (services_.appDefaults->string(key) == value) return false;
    services_.appDefaults->set(key, value);
    return true;
}

std::optional<std::string> EditorModel::lookHabit() const {
    return agreedEntry(*services_.appDefaults, recentLooksKey);
}

FrameStyle EditorModel::frameHabit() const {
    const auto entry = agreedEntry(*services_.appDefaults, recentFramesKey);
    return entry ? frameStyleFromRaw(*entry).value_or(FrameStyle::none) : FrameStyle::none;
}

void EditorModel::applyFrameHabit(qint64 index) {
    habitShotNumber_ += 1;
    auto framed = settings_;
    framed.frame = frameHabit();
    setSettings(framed);
    // A look with a frame of its own replaces the habit frame; one without keeps it.
    applyLook(index, false);
}

void EditorModel::announceHabits(qint64 index, bool fromHabit) {
    const auto looks = Look::all(*services_.myLooks);
    const Look& look = looks[std::size_t(std::clamp<qint64>(index, 0, qint64(looks.size()) - 1))];
    const FrameStyle frame = frameHabit();
    const bool lookNews = fromHabit && storeIfChanged(look.id, std::string(announcedHabitKey));
    const bool frameNews = frame != FrameStyle::none &&
                           storeIfChanged(std::string(rawValue(frame)), std::string(announcedFrameHabitKey));
    const std::string usual = " \u2014 your usual";
    if (lookNews && frameNews) {
        showToast(EditorToast::plain("Opening on " + look.name + " in " + frameDisplayName(frame) + usual));
    } else if (lookNews) {
        showToast(EditorToast::plain("Opening on " + look.name + usual));
    } else if (frameNews) {
        showToast(EditorToast::plain("Opening in " + frameDisplayName(frame) + usual));
    }
}

}  // namespace pelmora
