/*
 * Turns the dialog's choices into text: sort keys, sort lines, window titles, filter expressions
 * and status lines. One table of sort choices, built on first use and never changed afterwards,
 * backs the key functions, which look keys up in it through one shared search. The title, filter
 * and status functions depend on their arguments alone, so nothing here needs a particular order
 * of calls.
 */
#include "frame/selectsort_rules.h"

#include "runtime/base/text.h"

namespace qv {

const std::vector<SortChoice>& sortChoices() {
  static const std::vector<SortChoice> choices = [] {
    std::vector<SortChoice> c = {
        {" &Name", kNameKey, "Member Name.", "By members last name.", false},
        {" N&umber", kMemberKey, "Member Number.", "", false},
        {" &Type", "MBR:TypeKey", "Member Type.", "Group by member type.", false},
    };
    // The category radios keep their texts and keys for the whole run.
    static const char* const texts[12] = {" Category &1", " Category &2", " Category &3", " Category &4",
                                          " Category &5", " Category &6", " Category &7", " Category &8",
                                          " Category &9", " Category &10", " Category 11", " Category 12"};
    static const char* const keys[12] = {"MBR:CatKey1", "MBR:CatKey2", "MBR:CatKey3",  "MBR:CatKey4",
                                         "MBR:CatKey5", "MBR:CatKey6", "MBR:CatKey7",  "MBR:CatKey8",
                                         "MBR:CatKey9", "MBR:CatKey10", "MBR:CatKey11", "MBR:CatKey12"};
    static const char* const lines[12] = {"Category 1", "Category 2", "Category 3",  "Category 4",
                                          "Category 5", "Category 6", "Category 7",  "Category 8",
                                          "Category 9", "Category 10", "Category 11", "Category 12"};
    // The three arrays are matched by position, so an entry added or moved in one must be in the
    // others too. With n = 2 the choice pairs " Category &3" with MBR:CatKey3, and "Category 3"
    // serves as both sort line and status-bar text.
    for (int n = 0; n < 12; ++n) c.push_back({texts[n], keys[n], lines[n], lines[n], true});
    c.push_back({" Tagge&d", "MBR:TagKey", "Tagged Members", "Tagged members only.", true});
    c.push_back({" &Highlighted", "MBR:HLKey", "Highlighted Members", "", true});
    return c;
  }();
  return choices;
}

namespace {

// The pointer leads into the static table, so callers may keep it but must not free it; null means
// no choice has that key.
const SortChoice* choiceOf(std::string_view key) {
  std::string_view k = base::clip(key);
  for (const SortChoice& c : sortChoices())
    if (k == c.key) return &c;
  return nullptr;
}

}  // namespace

std::string openingKey(std::string_view key) {
  // MBR:CatKey3 opens as MBR:NameKey, while MBR:TypeKey stays. A key missing from the table also
  // passes through unchanged, and sortLine then gives its fallback text.
  if (base::clip(key).empty() || isSpecialKey(key)) return std::string(kNameKey);
  return std::string(key);
}

bool isSpecialKey(std::string_view key) {
  const SortChoice* c = choiceOf(key);
  // The null test comes first, so an unknown key counts as not special.
  return c && c->special;
}

std::string sortLine(std::string_view key) {
  const SortChoice* c = choiceOf(key);
  return c ? std::string(c->line) : "Unable to determine sort used.";
}

std::string selectTitle(SelectRun runKind) {
  switch (runKind) {
    case SelectRun::Labels: return "Select & Sort - Mailing Labels";
    case SelectRun::NameBadges: return "Select & Sort - Name Badges";
    case SelectRun::Invoices: return "Select & Sort - Invoices";
    case SelectRun::MembersList: return "Select & Sort - Members List";
    case SelectRun::Letters: return "Select & Sort - Letters";
    case SelectRun::MailMerge: return "Select & Sort - Mail Merge";
    case SelectRun::ExportData: return "Select & Sort - Export Data";
    case SelectRun::ExportEmail: return "Select & Sort - Export E-Mail";
    case SelectRun::PhoneList: return "Select & Sort - Phone List";
    case SelectRun::EmailList: return "Select & Sort - E-Mail List";
    case SelectRun::StreetCode: return "Select & Sort - Street/Area Code";
    case SelectRun::SubscriptionValuation: return "Select & Sort - Subscription Valuation";
    case SelectRun::MemoList: return "Select & Sort - Memo List";
    case SelectRun::SubscriptionBalances: return "Select & Sort - Subscription Balances";
    default: return "Select & Sort";
  }
}

std::string selectionFilter(std::string_view status, int month, std::string_view typesCondition) {
  std::string filter;
  if (status != kBothStatuses) filter = std::string(base::clip(status));
  if (month > 0) {
    // The joining word goes in only when a term already stands before it, so a month alone gives
    // just MONTH(MBR:DateJoin)=3.
    if (!filter.empty()) filter += " AND ";
    filter += "MONTH(MBR:DateJoin)=" + std::to_string(month);
  }
  // Returning here keeps the closing bracket below from being added when no member types were
  // chosen.
  if (typesCondition.empty()) return filter;
  if (!filter.empty()) filter += " AND ";
  return filter + std::string(typesCondition) + ")";
}

std::string statusLine(std::string_view status, bool byMonth) {
  if (status == kInactiveOnly) return byMonth ? "Inactive- With a Date Joined." : "Inactive Members Only";
  if (status == kActiveOnly) return byMonth ? "Active - With a Date Joined." : "Active Members Only";
  // A status that matches neither constant exactly also ends up here.
  return byMonth ? "Both - With a Date Joined." : "Both Active & Inactive Members";
}

std::string rangeLine(std::int32_t from, std::int32_t to) {
  return "Range: " + std::to_string(from) + " to: " + std::to_string(to);
}

}  // namespace qv
