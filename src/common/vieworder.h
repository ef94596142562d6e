// What a runner reads: the order of a view (a key of the file, or an order
// text), an optional range on its leading parts and a filter. A browse, a
// pass and a report each take one, so a pass or report whose view needs no
// more than that needs no set-up hook of its own:
//
//   PassRun pass(t, "ProcessTagAllMembers", MBR);
//   pass.order = {.key = &Members2::PRIMARYKEY};
//   ReportRun run(t, "Rpt_EmailListing", MBR);
//   run.order = {.key = &Members2::NameKey, .filter = "CLIP(MBR:EmailAddress) > ' '"};
//
// The filter is compiled by the expression evaluator over the view's files
// and bound names; it never reaches SQL. The thumb and locator settings
// mean something to a browse only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/expr/expr.h"

namespace qv::db {
class View;
struct KeyDecl;
}  // namespace qv::db

namespace qv {

// What the scroll thumb of a browse's order stands on.
enum class ThumbStops {
  None,     // 0 at the top, 100 at the bottom, 50 elsewhere; a drag in between does nothing
  Keys,     // 100 key stops between the first and last record's first order part (a text)
  Numbers,  // 100 number stops between them (a number or date)
  Fixed,    // the order's own list of stops, as given
};

struct ViewOrder {
  const db::KeyDecl* key = nullptr;  // a key of the file, or
  std::string text{};                // an order text ("+MBR:STREETCODE,MBR:NameKey"); both empty: file order
  std::string filter{};
  // Fields of the file (db::fieldsOf), texts, of which a record read holds
  // at least one not blank (the members with notes or honours): stated in
  // the view's SQL (db::View::anyNonBlank), so the records without are
  // never read. Empty: no such condition.
  std::vector<int> anyNonBlank{};
  std::vector<expr::Ref> rangeEquals{};           // leading parts equal to these (read again at every reset)
  bool rangeExact = false;                        // texts equal them case and all, even on a key that ignores case
  std::vector<expr::Ref> rangeFrom{}, rangeTo{};  // or between these
  // The key's order over every record, those its index leaves out (every
  // part blank) among them, for a browse as for a run (db::View::orderAll).
  bool everyRecord = false;
  // A range reads bound values, which may change between resets.
  bool ranged() const { return !rangeEquals.empty() || !rangeFrom.empty() || !rangeTo.empty(); }

  // ---- a browse's thumb and locator -------------------------------------------
  // They work on one part of the order: the first, or when a range holds
  // the leading parts equal, the first part after them (the files of one
  // set by name: the name).
  ThumbStops thumb = ThumbStops::None;
  bool locator = true;               // typed characters seek the order's thumb part
  int part = -1;                     // that part (0 = the first); -1: the first after the rangeEquals parts
  std::vector<std::string> stops{};  // ThumbStops::Fixed: 100 texts, upper case, ascending
};

// The further set-up of a runner's view beyond its order: joins and bound
// names (which come before the filter that uses them), or a whole order of
// its own. Returns 0, or the file layer's code of what failed.
using ViewSetUp = std::function<int(db::View&)>;

// Who reads a view: a browse lists the records of its key; a run (a pass or
// a report) reads a key's order as orderForRun (common/memberorder.h) says,
// so that a name-ordered run takes every member.
enum class OrderReader { Browse, Run };

// Sets the view's order and range, runs `setUp` (if any), then sets the
// order's filter and its fields not all blank; without a set-up each is
// always set (an empty one clears the last), with one only when the order
// names it, so a set-up may set its own. Returns 0, or the first failure's
// code (an order text, filter or field the view does not know: BadFilter).
int applyOrder(db::View& v, const ViewOrder& order, const ViewSetUp& setUp = {},
               OrderReader reader = OrderReader::Browse);

}  // namespace qv
