/*
 * Tests a member record against a table of checks and collects a line of text for what it finds.
 * Each row of the table ties a tick flag to its box, its texts and a test function;
 * integrityReasons walks the rows, and where the flag is 1 the row's test appends to a shared
 * list. The tests have one signature so that they fit the table, which is why most leave the
 * handicaps argument unnamed. Two separate lists of flags give the display orders, and
 * integrityCheck leads from a flag back to its row.
 */
#include "reports/members/integritychecks.h"

#include <algorithm>
#include <array>

#include "runtime/base/text.h"
#include "runtime/db/view.h"

namespace qv::memberreports {

namespace {

using Reasons = std::vector<std::string>;
using F = IntegrityFlags;

bool blank(std::string_view s) { return base::clip(s).empty(); }

// Both fields are compared with exactly 0 and 1, so one line at most comes out: labels 1 and
// letters 0 gives "excluded from labels", both 1 gives the combined line. Any other value, such as
// labels 1 with letters 2, adds nothing.
void excluded(const Members2& m, bool, Reasons& out) {
  const int labels = m.EXCLUFROMMAILINGLABELS, letters = m.EXCLUFROMLETTERS;
  if (labels == 1 && letters == 0)
    out.emplace_back("excluded from labels");
  else if (letters == 1 && labels == 0)
    out.emplace_back("excluded from letters");
  else if (letters == 1 && labels == 1)
    out.emplace_back("excluded from letters & labels");
}

// The one check that can add two lines for a member. A date below 100 counts as no date, so 0 and
// 99 are reported and 100 passes. With handicaps false it adds nothing, even when its box is
// ticked.
void handicap(const Members2& m, bool handicaps, Reasons& out) {
  if (!handicaps) return;
  if (m.HandicapDate < 100) out.emplace_back("no handicap date");
  if (m.HCap_Active == 0) out.emplace_back("no handicap or not validated");
}

// Builds its text from the member's own amount, so it can't go through line(), which takes a fixed
// reason. An override of zero counts as none.
void overridden(const Members2& m, bool, Reasons& out) {
  if (!m.SubOverride.value().isZero())
    out.push_back("Subscription Overridden - Set at $" + m.SubOverride.value().shortText());
}

// The checks of one reason line: `reason` when the member failed.
void line(bool failed, const char* reason, Reasons& out) {
  if (failed) out.emplace_back(reason);
}

// A single non-zero entry in Cat is enough to pass.
void noCategories(const Members2& m, bool, Reasons& out) {
  line(std::ranges::all_of(m.Cat, [](std::uint8_t c) { return c == 0; }), "no categories assigned", out);
}
void retained(const Members2& m, bool, Reasons& out) {
  line(m.SPAREBYTE1 == 1, "Active status retained at Rollover", out);
}
void noJoinDate(const Members2& m, bool, Reasons& out) { line(m.DateJoin == 0, "no date joined", out); }
void noBirthDate(const Members2& m, bool, Reasons& out) { line(m.DOB == 0, "no birth date (DOB)", out); }
void noType(const Members2& m, bool, Reasons& out) {
  line(blank(m.MemberType.str()), "no member type  <check member>", out);
}
// Zero and negative numbers both count as missing.
void noNumber(const Members2& m, bool, Reasons& out) {
  line(m.MemberNumber < 1, "no member number  <check member>", out);
}
void noEmail(const Members2& m, bool, Reasons& out) { line(blank(m.EmailAddress.str()), "no e-mail address", out); }
// Fails only when all three fields are blank; a city alone passes. A member without any address
// also fails noCity and gets both lines when both boxes are ticked.
void noAddress(const Members2& m, bool, Reasons& out) {
  line(blank(m.ADDRESS.str()) && blank(m.ADDRESS2.str()) && blank(m.CITY.str()), "blank address (no address at all)",
       out);
}
void noCity(const Members2& m, bool, Reasons& out) {
  line(blank(m.CITY.str()), "blank town/city  <check member>", out);
}
void noOccupation(const Members2& m, bool, Reasons& out) {
  line(blank(m.OCCUPATION.str()), "blank occupation field", out);
}
void noStreetCode(const Members2& m, bool, Reasons& out) { line(m.STREETCODE == 0, "no street/area code", out); }
void altName(const Members2& m, bool, Reasons& out) {
  line(!blank(m.AltAddressName.str()), "using an alternative address name", out);
}

// Row order is print order. The size is fixed at 15, here and in the two order lists below: a row
// too few would still compile and leave an entry with a null flag and a null test, so change all
// three together.
constexpr std::array<IntegrityCheck, 15> kChecks{{
    {&F::INTEGEXCLUDLETLAB, "?GLO:INTEGEXCLUDLETLAB", " E&xcluded from Letter/Label print runs.",
     " Excluded from Letter/Label print runs  (as defined in Update Members)", excluded},
    {&F::INTEGCATS, "?GLO:INTEGCATS", " No C&ategories assigned.", " No categories", noCategories},
    {&F::INTEGRETAINACTIVE, "?GLO:INTEGRETAINACTIVE", " Active status retained at Rollover.",
     "  Active status retained at Rollover.  (as defined in Update Members)", retained},
    {&F::INTEGJOIN, "?GLO:INTEGJOIN", " No &Date Joined.", " No date joined", noJoinDate},
    {&F::INTEGDOB, "?GLO:INTEGDOB", " No Date of Birth (DOB)", " No date of birth (DOB)", noBirthDate},
    {&F::INTEGTYPE, "?GLO:INTEGTYPE", " No Member &Type.", " No member type", noType},
    {&F::INTEGMNUM, "?GLO:INTEGMNUM", " No Member &Number.", " No member number", noNumber},
    {&F::INTEGNOEMAIL, "?GLO:INTEGNOEMAIL", " No &Email address", " No email address", noEmail},
    {&F::INTEGADDRESS, "?GLO:INTEGADDRESS", " Blank Addre&ss (none at all)", " Blank address (none at all)", noAddress},
    {&F::INTEGCITY, "?GLO:INTEGCITY", " &Blank Town/City address field.", " Blank city/town address field.", noCity},
    {&F::INTEGNOOCCUPATION, "?GLO:INTEGNOOCCUPATION", " Blank Occupation f&ield.", " Blank Occupation field.",
     noOccupation},
    {&F::NOSTREETCODE, "?GLO:NOSTREETCODE", " No Street Code", " No street/area code", noStreetCode},
    {&F::INTEGUSEALTADDRESS, "?GLO:INTEGUSEALTADDRESS", " &Using an Alternative Mailing Name.",
     " Using an Alternative Mailing Name        (as entered in Update Members)", altName},
    {&F::INTEGHC, "?GLO:INTEGHC", " No Handicap, no Date or not &Validated.", " No handicap, no date or not validated.",
     handicap},
    {&F::SUBOVERRIDEON, "?GLO:SUBOVERRIDEON", " Subscription is &Overridden", " Subscription is Overidden", overridden},
}};

// Must hold every flag of the table once. The window sets its boxes 12 units apart from 10 in this
// order, so the last, INTEGHC, lands at 10 + 14 * 12 = 178. The first is the box that takes the
// focus when nothing is ticked.
constexpr std::array<IntegrityFlag, 15> kWindowOrder{
    &F::INTEGEXCLUDLETLAB, &F::INTEGRETAINACTIVE, &F::INTEGUSEALTADDRESS, &F::INTEGNOEMAIL,  &F::INTEGCATS,
    &F::INTEGJOIN,         &F::INTEGDOB,          &F::INTEGTYPE,          &F::INTEGMNUM,     &F::NOSTREETCODE,
    &F::INTEGCITY,         &F::INTEGADDRESS,      &F::INTEGNOOCCUPATION,  &F::SUBOVERRIDEON, &F::INTEGHC};

// Also every flag of the table once; the exclusion has to stay last, as the summary places it
// apart from the others.
constexpr std::array<IntegrityFlag, 15> kSummaryOrder{
    &F::INTEGCATS,    &F::INTEGJOIN,         &F::INTEGDOB,           &F::INTEGTYPE,    &F::INTEGMNUM,
    &F::NOSTREETCODE, &F::INTEGRETAINACTIVE, &F::INTEGADDRESS,       &F::INTEGCITY,    &F::INTEGNOOCCUPATION,
    &F::INTEGHC,      &F::SUBOVERRIDEON,     &F::INTEGUSEALTADDRESS, &F::INTEGNOEMAIL, &F::INTEGEXCLUDLETLAB};

}  // namespace

std::span<const IntegrityCheck> integrityChecks() { return kChecks; }
std::span<const IntegrityFlag> integrityWindowOrder() { return kWindowOrder; }
std::span<const IntegrityFlag> integritySummaryOrder() { return kSummaryOrder; }

// The flag must have a row in the table, because the search result is dereferenced without a test
// for the end. INTEGNOPHONE has no row and must not be passed.
const IntegrityCheck& integrityCheck(IntegrityFlag flag) {
  return *std::ranges::find(kChecks, flag, &IntegrityCheck::flag);
}

// An empty result means that no ticked check had anything to report. A member with a blank type
// and number 0 gets two lines when both are ticked, type first as in the table.
std::vector<std::string> integrityReasons(const Members2& m, const IntegrityFlags& flags, bool handicaps) {
  std::vector<std::string> reasons;
  for (const IntegrityCheck& c : kChecks)
    if (flags.*c.flag == 1) c.test(m, handicaps, reasons);
  return reasons;
}

std::vector<int> integrityFields(const db::File<Members2>& m) {
  return db::fieldsOf(m, m.EXCLUFROMMAILINGLABELS, m.EXCLUFROMLETTERS, m.HandicapDate, m.HCap_Active, m.SubOverride,
                      m.Cat, m.SPAREBYTE1, m.DateJoin, m.DOB, m.MemberType, m.MemberNumber, m.EmailAddress, m.ADDRESS,
                      m.ADDRESS2, m.CITY, m.OCCUPATION, m.STREETCODE, m.AltAddressName, m.LastName, m.FirstName,
                      m.MIDDLENAME, m.SALUTATION, m.Active);
}

// INTEGNOPHONE is tested on its own since it has no row in the table.
bool anyIntegrityTick(const IntegrityFlags& flags) {
  return flags.INTEGNOPHONE != 0 ||
         std::ranges::any_of(kChecks, [&](const IntegrityCheck& c) { return flags.*c.flag != 0; });
}

}  // namespace qv::memberreports
