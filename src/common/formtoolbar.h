// The form toolbar: the buttons 2000 to 2012 over an update form. Ditto
// (2011) and help (2012) serve every form that has the bar; the navigation
// buttons save the record and ask the browse that called the form for a
// new record (2000) or another one (2004 to 2009: last, first, page down,
// page up, next, previous), through the thread's CallNavRequest. The form
// kit declares the bar and answers its buttons (RecordFormCore::toolbar).
#pragma once
#include <string>
#include <string_view>

namespace qv::ui {
class Window;
}

namespace qv {

enum FormToolbarButton : int {
  kToolbarDitto = 2011,
  kToolbarHelp = 2012,
};

// Declares the bar's buttons (2000 to 2012) on `w`, all disabled.
void declareFormToolbar(ui::Window& w);
// Enables what the request offers: ditto and help on a form that edits;
// with navigation, 2000 and 2008 on an insert ("Save record and add
// another"), 2000 and 2004 to 2009 on a change, each with its tip.
void enableFormToolbar(ui::Window& w, int request, bool navigation);
// The code of the bar's button `control`, 0 for any other control.
int formToolbarCode(std::string_view control);
// The id of the bar's button with `code`.
std::string formToolbarId(int code);

}  // namespace qv
