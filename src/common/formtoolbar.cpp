/*
 * One table drives the form's toolbar: declaring, enabling and the two lookups between code and id
 * all walk kButtons. declareFormToolbar must run first, since it creates every button disabled.
 * enableFormToolbar then switches on those the request allows and never switches one off.
 */
#include "common/formtoolbar.h"

#include <iterator>

#include "common/codes.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

struct ToolbarButton {
  int code;
  const char* id;
  const char* text;  // the glyph the bar shows
  // Null marks a button that navigation leaves disabled on a change request; otherwise this is the
  // tip shown then.
  const char* changeTip;
};

constexpr const char* kAddAnother = "Save record and add another";

constexpr ToolbarButton kButtons[] = {
    {2000, "?Toolbar:Insert", "+", "Save this record and add a new one"},
    {2001, "?Toolbar:Change", "\u270E", nullptr},
    {2002, "?Toolbar:Delete", "\u2715", nullptr},
    {2003, "?Toolbar:Select", "\u2713", nullptr},
    {2005, "?Toolbar:Top", "|\u25B2", "Save changes and go to first record"},
    {2007, "?Toolbar:PageUp", "\u25B2\u25B2", "Save changes and page up to record"},
    {2009, "?Toolbar:Up", "\u25B2", "Save changes and go to previous record"},
    {2008, "?Toolbar:Down", "\u25BC", "Save changes and go to next record"},
    {2006, "?Toolbar:PageDown", "\u25BC\u25BC", "Save changes and page down to record"},
    {2004, "?Toolbar:Bottom", "\u25BC|", "Save changes and go to last record"},
    {2010, "?Toolbar:Locate", "\u2315", nullptr},
    {kToolbarDitto, "?Toolbar:History", "\u2033", nullptr},
    {kToolbarHelp, "?Toolbar:Help", "?", nullptr},
};

}  // namespace

void declareFormToolbar(ui::Window& w) {
  for (const ToolbarButton& b : kButtons) w.button(b.id, b.text).parent(ui::kToolbar).disable();
  w["?Toolbar:History"].tip("Ditto: the value last saved");
  w["?Toolbar:Help"].tip("Help").helpTopic(w.helpTopic());
}

void enableFormToolbar(ui::Window& w, int request, bool navigation) {
  // A view request leaves the whole bar disabled, ditto and help included.
  if (request == ViewRecord) return;
  w["?Toolbar:History"].enable();
  w["?Toolbar:Help"].enable();
  if (!navigation) return;
  for (const ToolbarButton& b : kButtons) {
    // On an insert 2000 and 2008 share one tip, since both add another record; on a change each
    // takes its own changeTip instead.
    const bool onInsert = b.code == 2000 || b.code == 2008;
    const bool onChange = b.changeTip != nullptr;
    if (request == InsertRecord && onInsert) w[b.id].enable().tip(kAddAnother);
    if (request == ChangeRecord && onChange) w[b.id].enable().tip(b.changeTip);
  }
}

int formToolbarCode(std::string_view control) {
  for (const ToolbarButton& b : kButtons)
    if (control == b.id) return b.code;
  // Zero is free to mean no match because the table's codes start at 2000.
  return 0;
}

std::string formToolbarId(int code) {
  for (const ToolbarButton& b : kButtons)
    if (b.code == code) return b.id;
  return {};
}

}  // namespace qv
