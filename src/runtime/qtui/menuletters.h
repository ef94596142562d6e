// A letter typed in an open menu reaches only the items that can be
// chosen: Qt's menu moves its highlight among every item marking the
// letter, a disabled one too, where the highlight is not shown and Enter
// opens nothing.
#pragma once

class QMenu;

namespace qv::qtui {

// Typed letters on `menu` skip its disabled and hidden items: the one
// enabled item marking the letter is chosen at once, several take the
// highlight in turn, as Qt does where no disabled item shares the letter.
void lettersSkipDisabledItems(QMenu* menu);

}  // namespace qv::qtui
