// The value field's gesture as plain values: a sequence of inputs and what the field reports.
#include "kit/ValueFieldGesture.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace pelmora {

// Readable reports when a case fails.
void PrintTo(const ValueEdited& r, std::ostream* os) { *os << "valueEdited(" << r.value << ")"; }
// gtest picks up a PrintTo overload through argument-dependent lookup, so these printers sit in
// namespace pelmora and outside the anonymous namespace below. A failed comparison of report lists
// then names each report kind and its value instead of printing raw bytes.
void PrintTo(const ActiveChanged& r, std::ostream* os) { *os << "activeChanged(" << std::boolalpha << r.active << ")"; }
void PrintTo(const EditingChanged& r, std::ostream* os) {
    *os << "editingChanged(" << std::boolalpha << r.editing << ")";
}

namespace {

// Each struct is one input the test can feed the gesture. Press and Move carry field-local pixel
// positions, and Move's fine flag stands for the modifier held during that one move.
struct Press {
    double x, y;
};
struct Move {
    double x, y;
    bool fine = false;
};
struct Release {};
struct Fine {
    bool on;
};
struct BeginTyping {};
// The draft is the text exactly as typed, and the gesture parses it itself, so "12.5 %" ends at
// 0.125 and "5,5" reads as no number.
struct Commit {
    QString draft;
};
struct Cancel {};
// A value set from outside the gesture. It reports nothing, but a later drag starts from it.
struct OwnerSets {
    double value;
};
using Input = std::variant<Press, Move, Release, Fine, BeginTyping, Commit, Cancel, OwnerSets>;

// Routes one input to the matching gesture call and returns what that call reports. Press and
// OwnerSets call methods that give back no reports, so they yield an empty list.
ValueFieldReports apply(ValueFieldGesture& gesture, const Input& input) {
    if (const auto* p = std::get_if<Press>(&input)) {
        gesture.press({p->x, p->y});
        return {};
    }
    if (const auto* m = std::get_if<Move>(&input)) return gesture.move({m->x, m->y}, m->fine);
    if (std::holds_alternative<Release>(input)) return gesture.release();
    if (const auto* f = std::get_if<Fine>(&input)) return gesture.setFine(f->on);
    if (std::holds_alternative<BeginTyping>(input)) return gesture.beginTyping();
    if (const auto* c = std::get_if<Commit>(&input)) return gesture.commit(c->draft);
    if (std::holds_alternative<Cancel>(input)) return gesture.cancel();
    // Only OwnerSets reaches this line, because every other alternative returned above. A new
    // Input alternative added without its own branch would land here, and std::get would throw
    // std::bad_variant_access.
    gesture.setValue(std::get<OwnerSets>(input).value);
    return {};
}

using E = ValueEdited;
using A = ActiveChanged;
using T = EditingChanged;

// Inputs with what each one reports; the full range is 0–1 unless a case says otherwise, so
// travels in multiples of 55 pixels land on exact quarters.
struct Step {
    Input input;
    // These are the expected reports in the order the gesture returns them. An empty list means
    // the input must report nothing at all.
    ValueFieldReports reports;
};
// One scenario: a gesture is built at start within range, the steps are applied in turn, and the
// gesture must then hold end.
struct Case {
    std::string name;
    double start;
    std::vector<Step> steps;
    double end;
    // Defaults to 0–1, so 220 px sweeps the whole range and 55 px is a quarter.
    ValueRange range{0, 1};
};

// The table is built once on first call and kept for the run. Every case must leave the gesture
// idle, with nothing pressed, scrubbing or typing, because the test checks that after the last
// step. Travel of (2, 2) from the press stays a click. Travel of (0, 3) starts a drag whose first
// report repeats the start value. A click's release reports editing before active.
const std::vector<Case>& cases() {
    // Worked numbers for the cases below. Moving 10 to 65 is 55 of 220 px, so the value goes 0 to
    // 0.25. With fine each pixel counts a quarter, so 110 px from 0.5 gives 0.625. Travel always
    // counts from the press: 100 to 45 with fine is −55 px, and 0.5 − 0.0625 = 0.4375. In the
    // bounds case, 200 to 90 is −110 px, and 0.25 − 0.5 clamps to 0. Moving 200 to 600 is +400 px,
    // which passes 1.
    static const std::vector<Case> all = {
        {"a drag sweeps the whole range per 220 pixels",
         0,
         {{Press{10, 12}, {}},
          {Move{65, 12}, {A{true}, E{0.25}}},
          {Move{120, 12}, {E{0.5}}},
          {Move{230, 12}, {E{1}}},
          {Release{}, {A{false}}}},
         1},
        {"a narrow range sweeps as far per pixel of its own",
         0,
         {{Press{10, 12}, {}}, {Move{230, 12}, {A{true}, E{0.12}}}, {Release{}, {A{false}}}},
         0.12,
         {0, 0.12}},
        {"the fine modifier makes the drag four times finer",
         0.5,
         {{Press{10, 12}, {}}, {Move{120, 12, true}, {A{true}, E{0.625}}}, {Release{}, {A{false}}}},
         0.625},
        {"travel is measured from the press, whatever the earlier moves said",
         0.5,
         {{Press{100, 12}, {}},
          {Move{155, 12}, {A{true}, E{0.75}}},
          {Move{45, 12, true}, {E{0.4375}}},
          {Move{100, 12}, {E{0.5}}},
          {Release{}, {A{false}}}},
         0.5},
        {"a drag stops at the bounds",
         0.25,
         {{Press{200, 12}, {}},
          {Move{90, 12}, {A{true}, E{0}}},
          {Move{-300, 12}, {E{0}}},
          {Move{600, 12}, {E{1}}},
          {Release{}, {A{false}}}},
         1},
        {"the fine modifier pressed and let go mid-drag rescales at once",
         0,
         {{Press{10, 12}, {}},
          {Move{120, 12}, {A{true}, E{0.5}}},
          {Fine{true}, {E{0.125}}},
          {Fine{false}, {E{0.5}}},
          {Release{}, {A{false}}}},
         0.5},
        {"the fine modifier outside a drag changes nothing",
         0.5,
         {{Fine{true}, {}},
          {Press{10, 12}, {}},
          {Fine{true}, {}},
          {Release{}, {T{true}, A{true}}},
          {Fine{false}, {}},
          {Cancel{}, {T{false}, A{false}}}},
         0.5},
        {"travel under three pixels in any direction is still a click that opens typing",
         0.05,
         {{Press{10, 12}, {}},
          {Move{12, 14}, {}},
          {Move{8, 10}, {}},
          {Release{}, {T{true}, A{true}}},
          {Cancel{}, {T{false}, A{false}}}},
         0.05},
        {"three pixels straight down start a drag that keeps the value",
         0.3,
         {{Press{10, 12}, {}}, {Move{10, 15}, {A{true}, E{0.3}}}, {Release{}, {A{false}}}},
         0.3},
        {"once dragging, coming back within three pixels still drags",
         0,
         {{Press{10, 12}, {}}, {Move{120, 12}, {A{true}, E{0.5}}}, {Move{10, 12}, {E{0}}}, {Release{}, {A{false}}}},
         0},
        {"a drag starts from what the owner last set",
         0,
         {{OwnerSets{0.5}, {}}, {Press{10, 12}, {}}, {Move{65, 12}, {A{true}, E{0.75}}}, {Release{}, {A{false}}}},
         0.75},
        {"commit takes a typed percentage",
         0.35,
         {{Press{10, 12}, {}}, {Release{}, {T{true}, A{true}}}, {Commit{"12.5 %"}, {E{0.125}, T{false}, A{false}}}},
         0.125},
        {"commit clamps a typed percentage to the range",
         0.35,
         {{BeginTyping{}, {T{true}, A{true}}}, {Commit{"150"}, {E{1}, T{false}, A{false}}}},
         1},
        {"text that is not a number ends typing and leaves the value",
         0.35,
         {{BeginTyping{}, {T{true}, A{true}}}, {Commit{"5,5"}, {T{false}, A{false}}}},
         0.35},
        {"cancel ends typing and leaves the value",
         0.35,
         {{BeginTyping{}, {T{true}, A{true}}}, {Cancel{}, {T{false}, A{false}}}},
         0.35},
        {"a second commit after typing ended reports nothing",
         0.35,
         {{BeginTyping{}, {T{true}, A{true}}},
          {Commit{"40"}, {E{0.4}, T{false}, A{false}}},
          {Commit{"60"}, {}},
          {Cancel{}, {}}},
         0.4},
        {"a value the owner sets while typing stays when the draft does not read",
         0.35,
         {{BeginTyping{}, {T{true}, A{true}}}, {OwnerSets{0.2}, {}}, {Commit{""}, {T{false}, A{false}}}},
         0.2},
        {"presses while typing are the line editor's",
         0.35,
         {{BeginTyping{}, {T{true}, A{true}}},
          {Press{10, 12}, {}},
          {Move{120, 12}, {}},
          {Release{}, {}},
          {BeginTyping{}, {}},
          {Cancel{}, {T{false}, A{false}}}},
         0.35},
        {"moves and releases without a press report nothing",
         0.35,
         {{Move{120, 12}, {}}, {Release{}, {}}},
         0.35},
        {"typing does not open in the middle of a drag",
         0,
         {{Press{10, 12}, {}}, {Move{65, 12}, {A{true}, E{0.25}}}, {BeginTyping{}, {}}, {Release{}, {A{false}}}},
         0.25},
    };
    return all;
}

// Each case gets a fresh gesture, so no state carries over from one case to the next.
TEST(ValueFieldGesture, EachInputReportsWhatTheFieldSendsInOrder) {
    for (const Case& c : cases()) {
        ValueFieldGesture gesture(c.start, c.range);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(apply(gesture, c.steps[i].input), c.steps[i].reports) << c.name << ", step " << i;
        EXPECT_DOUBLE_EQ(gesture.value(), c.end) << c.name;
        // Nothing may be left under way after the last step. A case that ends mid-press, mid-drag
        // or mid-typing fails on one of these three checks.
        EXPECT_FALSE(gesture.isPressed()) << c.name;
        EXPECT_FALSE(gesture.isScrubbing()) << c.name;
        EXPECT_FALSE(gesture.isTyping()) << c.name;
    }
}

// Walks one drag and then one click through the state queries that the report lists do not show.
TEST(ValueFieldGesture, StateFollowsTheGestureUnderWay) {
    ValueFieldGesture gesture(0, {0, 1});
    gesture.press({10, 12});
    EXPECT_TRUE(gesture.isPressed());
    // A press alone counts as pressed but not scrubbing. Scrubbing needs at least three pixels of
    // travel, and the next move gives 55.
    EXPECT_FALSE(gesture.isScrubbing());
    gesture.move({65, 12}, false);
    EXPECT_TRUE(gesture.isScrubbing());
    EXPECT_FALSE(gesture.isTyping());
    gesture.release();
    EXPECT_FALSE(gesture.isScrubbing());
    gesture.press({10, 12});
    gesture.release();
    // A press released without travel has opened typing, and the press itself is over.
    EXPECT_TRUE(gesture.isTyping());
    EXPECT_FALSE(gesture.isPressed());
}

}  // namespace
}  // namespace pelmora
