// Saved looks and the default look: the stage kept as a look of the user's own, saved,
// replaced, updated, renamed and deleted, and the look every new shot opens with.
#include <QString>
#include <QTextBoundaryFinder>
#include <QUuid>

#include "editor/model/EditorModel.h"
#include "look/Look.h"
#include "look/MyLooks.h"
#include "platform/store/Defaults.h"

namespace pelmora {

namespace {

constexpr std::string_view defaultLookKey = "defaultLook";

// The position in Look::all() of the look with the id, if any.
std::optional<qint64> positionOf(const std::vector<Look>& looks, const std::string& id) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
        if (looks[i].id == id) return qint64(i);
    }
    return std::nullopt;
}

std::optional<std::size_t> storePositionOf(const std::vector<SavedLook>& saved, const std::string& id) {
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i].id == id) return i;
    }
    return std::nullopt;
}

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

bool isTrimmedSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

}  // namespace

std::string EditorModel::cleanLookName(const std::string& text) {
    // Text that is not UTF-8 reads with its bad bytes replaced, so the name stays text.
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));

    // The first line that is not empty, without the other control characters: they cannot
    // be seen in a name and would only confuse the list.
    QString line;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const char32_t c = whole.at(i).unicode();
        if (isLineBreak(c)) {
            if (!line.isEmpty()) break;
            continue;
        }
        if (whole.at(i).category() == QChar::Other_Control && c != U'\t') continue;
        line.append(whole.at(i));
    }

    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isTrimmedSpace(line.at(begin))) ++begin;
    while (end > begin && isTrimmedSpace(line.at(end - 1))) --end;
    line = line.mid(begin, end - begin);

    // At most so many characters as the user sees them, an emoji or an accented letter
    // counting as one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    int count = 0;
    qsizetype cut = line.size();
    while (graphemes.toNextBoundary() != -1) {
        if (++count == lookNameLimit) {
            cut = graphemes.position();
            break;
        }
    }
    return line.left(cut).toStdString();
}

SavedLook EditorModel::makeSavedLook(const std::string& id, const std::string& name) const {
    const auto saved = services_.myLooks->load();
    const Look look = currentLook();
    const auto match = storePositionOf(saved, look.id);
    const SavedLook* base = match ? &saved[*match] : nullptr;

    SavedLook made;
    made.id = id;
    made.name = name;
    made.basedOn = base ? base->basedOn : look.id;
    made.settings = settings_;
    made.colorFollowsLook = !backgroundPinned_ && (base ? base->colorFollowsLook : true);
    made.angleFollowsLook = !anglePinned_ && (base ? base->angleFollowsLook : true);
    return made;
}

std::string EditorModel::suggestedLookName() const {
    const auto saved = services_.myLooks->load();
    const Look look = currentLook();
    std::string base = look.name;
    if (const auto match = storePositionOf(saved, look.id)) {
        // A saved look proposes a name from the built-in look it came from.
        for (const Look& builtIn : Look::builtIn()) {
            if (builtIn.id == saved[*match].basedOn) {
                base = builtIn.name;
                break;
            }
        }
    }
    return MyLooks::uniqueName(base, saved);
}

bool EditorModel::matchesSavedLook(const SavedLook& look) const {
    return makeSavedLook(look.id, look.name) == look;
}

bool EditorModel::saveLook(const std::string& name, const std::optional<std::string>& replacing) {
    const std::string clean = cleanLookName(name);
    if (clean.empty()) return false;

    auto saved = services_.myLooks->load();
    const auto replaced = replacing ? storePositionOf(saved, *replacing) : std::nullopt;
    std::string id;
    if (replaced) {
        id = *replacing;
        if (defaultLookID_ == id) {
            setDefaultLookID(std::nullopt);
            services_.appDefaults->remove(defaultLookKey);
        }
        saved[*replaced] = makeSavedLook(id, clean);
    } else {
        if (saved.size() >= MyLooks::maximumCount) return false;
        id = "mine-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        saved.push_back(makeSavedLook(id, clean));
    }
    const bool stored = services_.myLooks->save(std::move(saved));

    // The stage keeps its settings; only the selection moves to the look that holds them.
    if (const auto position = positionOf(Look::all(*services_.myLooks), id)) setLookIndex(*position);
    unpin();
    looksChanged();
    // A look that could not be written lasts only until the app quits; the user must know.
    showToast(stored ? EditorToast::plain("Saved as " + clean)
                     : EditorToast::failure("Saved as " + clean + " until you quit: your looks couldn't be stored"));
    return true;
}

void EditorModel::updateSavedLook(const std::string& id) {
    const auto saved = services_.myLooks->load();
    if (const auto position = storePositionOf(saved, id)) saveLook(saved[*position].name, id);
}

void EditorModel::renameSavedLook(const std::string& id, const std::string& name) {
    const std::string clean = cleanLookName(name);
    if (clean.empty()) return;
    auto saved = services_.myLooks->load();
    const auto position = storePositionOf(saved, id);
    if (!position) return;
    saved[*position].name = clean;
    if (!services_.myLooks->save(std::move(saved))) {
        showToast(EditorToast::failure("Renamed " + clean + " until you quit: your looks couldn't be stored"));
    }
}

void EditorModel::deleteSavedLook(const std::string& id) {
    auto saved = services_.myLooks->load();
    const auto position = storePositionOf(saved, id);
    if (!position) return;
    const SavedLook removed = saved[*position];
    saved.erase(saved.begin() + qsizetype(*position));
    if (defaultLookID_ == removed.id) {
        setDefaultLookID(std::nullopt);
        services_.appDefaults->remove(defaultLookKey);
    }
    const auto& builtIn = Look::builtIn();
    const qint64 former = qint64(builtIn.size() + *position);
    const bool stored = services_.myLooks->save(std::move(saved));

    // Only the selection moves; the stage keeps what it shows.
    if (lookIndex_ == former) {
        setLookIndex(positionOf(builtIn, removed.basedOn).value_or(0));
    } else if (former < lookIndex_) {
        setLookIndex(lookIndex_ - 1);
    }
    looksChanged();
    showToast(stored ? EditorToast::plain("Deleted " + removed.name)
                     : EditorToast::failure("Deleted " + removed.name +
                                            " until you quit: your looks couldn't be stored"));
}

void EditorModel::looksChanged() {
    // Announced every time, as the list changed even where the number did not.
    lookListVersion_ += 1;
    emit lookListVersionChanged();
    if (source_) lookThumbnails_->refresh(*source_, looksShownFlat(), true);
}

void EditorModel::showSaveLook() {
    if (!source_) return;
    if (tool_ != EditorTool::look) selectTool(EditorTool::look);
    std::weak_ptr<bool> alive = alive_;
    services_.scheduler->after(saveLookDelay, [this, alive] {
        if (!alive.expired()) setShowsSaveLook(true);
    });
}

bool EditorModel::isDefaultLook() const {
    return defaultLookID_ && *defaultLookID_ == currentLook().id;
}

void EditorModel::makeDefaultLook() {
    const Look look = currentLook();
    setDefaultLookID(look.id);
    services_.appDefaults->set(defaultLookKey, look.id);
    showToast(EditorToast::plain(look.name + " is now your default look"));
}

}  // namespace pelmora
