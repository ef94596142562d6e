// The order and filter of a member run from the user's selection: every
// report and export that works on the members picked in Select & Sort
// turns the shared defaults record's report key and filter into its view
// over Members2 the same way.
//
//   run.view = [&](db::View& v) { return MemberOrderAndFilter(v); };
//
// A category, tagged or highlighted choice takes every member so flagged,
// of any status and type, in name order: the report filter is replaced (in
// the shared record, where it stays) by that flag's condition. Any other
// key than the name and type keys (the member-number key, a blank or an
// unknown text) reads in member-number order. Every member of the choice is
// read, also one with a blank name or the number 0, whom the keys leave out
// (orderForRun).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv::db {
class View;
struct KeyDecl;
}  // namespace qv::db

namespace qv {

// What a report key stands for: the order of the view and, for the
// category, tag and highlight keys, the filter that replaces the user's.
struct MemberOrder {
  const db::KeyDecl* key = nullptr;
  std::optional<std::string> filter;
};
MemberOrder memberOrderFor(std::string_view reportKey);

// What a run adds to the user's selection.
struct MemberSelectionExtra {
  // Fields of Members2 ordered before the chosen key (an order text such as
  // "+MBR:STREETCODE"): the key orders the members within one value of those
  // fields. Such an order is no key of the file, so members missing from the
  // chosen key are read too.
  std::string_view leading{};
  // A report that lists only members with something of their own (a memo,
  // a phone number) names that condition here: it is joined to the shared
  // filter in place, with " AND " after a filter that is not blank, and
  // stays there for the next Select & Sort run to read. The filter language
  // takes AND before OR, so a condition with an OR in it widens the choice.
  std::string_view andAlso{};
};

// Sets the view (over Members2) in the order of the shared report key and
// filters it by the shared report filter, rewriting the filter first for
// a category, tag or highlight key. Returns 0, or the file layer's code
// when the filter does not compile: the run then shows standard warning 36
// and ends without printing or writing anything.
int MemberOrderAndFilter(db::View& v, const MemberSelectionExtra& extra = {});

// Sets `v` in the order of `key` as a run (a pass or a report) reads it.
// The members' name orders, the name key and the type key, leave out a
// member whose names (and type) are blank, and the member-number keys
// (memberNumberKey) one numbered 0, records only outside data makes: a run
// reads such members and their receipts too (db::View::orderAll), first,
// where their blank names or number sort, so that no member is left out
// without a word. Any other key is read as it stands.
void orderForRun(db::View& v, const db::KeyDecl& key);
// The keys by member number: the members', and the subscription and sundry
// receipts'. Each is read over every record, member 0 among them, by runs
// and by the lists that order by it (ViewOrder::everyRecord).
bool memberNumberKey(const db::KeyDecl& key);
// The shared filter text with `andAlso` joined to it as above.
std::string joinedFilter(std::string_view filter, std::string_view andAlso);

}  // namespace qv
