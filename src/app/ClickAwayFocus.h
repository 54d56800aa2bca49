#pragma once

class QObject;
class QWidget;

namespace pelmora {

// A click outside the text field being edited ends its editing, in every window, without
// any window taking part: one application-wide filter of left presses, installed once and
// kept. The click itself always goes on to its target. Main thread only.
void installClickAwayFocus();

// What the filter does for one left press on `target` (the widget under the pointer):
// clears the focus of an editable text field in the same window unless the press lands
// on that field, inside it (its scroll bar), or on another editable text field, which
// takes the focus by itself. Answers whether it ended an editing.
bool resignFieldOnClickAway(QWidget* target);

}  // namespace pelmora
