// Rpt_PhoneBookSelSort, Rpt_EmailSelSort, Rpt_PhoneBookStreetCode,
// Rpt_PhoneListSingleLine: the members' phones and e-mail addresses, as a
// block per member or a line per member.
#include <cstdint>
#include <string>

#include "common/globals.h"
#include "common/memberorder.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/memberlines.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/layoutparts.h"
#include "reports/members/listings.h"
#include "reports/members/phonetable.h"
#include "runtime/base/text.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"

namespace qv {

using namespace memberreports;

namespace {

constexpr const char* kNoSelection = "There are no records for the current member selection to print.";
// Names a field of MPhones, so it can be used only in a view that has been joined to that file.
constexpr const char* kPhoneCondition = "CLIP(MPH:PhoneNumber)>' '";

// Returns a string of its own rather than a view, so the results can be joined with + in the name
// and address lines below.
std::string clipped(std::string_view s) { return std::string(base::clip(s)); }
bool blank(std::string_view s) { return base::clip(s).empty(); }

// Shared by the phone, e-mail and street-code listings. A report fills the fields its own layout
// prints; ADDRESS and CATEGORIESSTRING, for example, are filled by the street-code report alone.
struct BlockLocals {
  std::int32_t COUNT = 0;
  // The starting 0 stands for "no row yet", so the count relies on real members having other
  // numbers.
  std::int32_t lastNumber = 0;  // the member number of the row before
  base::FixedText<120> FORMATBOTHNAME;
  base::FixedText<60> EMAILADDRESS;
  base::FixedText<4> CLIPNUMEXT;
  // Footer texts that tell the reader how the question was answered. The longest, "Includes
  // members without a phone/fax number.", has 44 characters, so a longer wording needs a wider
  // field here and a wider picture in the footer.
  base::FixedText<45> PHONESTRG, EMAILSTRG;
  base::FixedText<55> ADDRESS;
  base::FixedText<30> CATEGORIESSTRING;
};

// LOC:COUNT: the different members read so far.
void countMember(BlockLocals& loc, const Members2& MBR) {
  // A member joined to several phones comes as several rows in a row, and only the change of
  // number counts. Rows for 12, 12 and 15 give 2. The comparison looks at the previous row alone,
  // so the order must keep a member's rows together: 12, 15, 12 would give 3.
  if (MBR.MemberNumber == loc.lastNumber) return;
  loc.lastNumber = MBR.MemberNumber;
  ++loc.COUNT;
}

// Puts a visible text in place of an empty address, so that a member listed without one does not
// look like a printing error.
std::string emailOrNone(const Members2& m) {
  return blank(m.EmailAddress.str()) ? "< no e-mail address >" : m.EmailAddress.str();
}

// The selection listings' name line: "Mr J. Jones" (or the alternative
// name unless the selection ignores it), then the address; the town line
// moves up into an empty second line. The phone listing always keeps the
// comma before the town line, the e-mail listing only when there is one.
std::string selectionNameLine(const Members2& m, bool phoneListing) {
  std::string name;
  // The salutation is optional and follows the setting in the control record; when it is off the
  // line starts with the initial.
  if (defaults().SALUTATIONONOFF == 1) name = clipped(m.SALUTATION) + ' ';
  const std::string& first = m.FirstName.str();
  name += nameInitial(first, " ") + ". " + clipped(m.LastName);
  // Comes after the name has been built because it replaces all of it, salutation included. A
  // value other than 0 in FORCEIGNOREALTNAME keeps the member's own name.
  if (!blank(m.AltAddressName.str()) && GLO.FORCEIGNOREALTNAME == 0) name = clipped(m.AltAddressName);
  // The three address parts are cut to 30 characters each. With the three separators of two
  // characters they take at most 96 of the 120 in FORMATBOTHNAME, which leaves 24 for the name.
  std::string line1(base::firstChars(m.ADDRESS.str(), 30));
  std::string line2(base::firstChars(m.ADDRESS2.str(), 30));
  // City and postcode share one limit of 30: a city of 24 characters and the two spaces leave room
  // for 4 characters of the postcode.
  std::string town(base::firstChars(clipped(m.CITY) + "  " + clipped(m.ZIPCODE), 30));
  // Without a second address line the town takes its place and is then cleared, so that it is not
  // printed twice. "1 High St" with Leeds and LS1 gives "1 High St, Leeds  LS1"; the phone listing
  // adds its closing comma after that.
  if (blank(line2)) {
    line2 = town;
    town.clear();
  }
  std::string s = name + ", " + clipped(line1) + ", " + clipped(line2);
  if (phoneListing || !blank(town)) s += ", " + clipped(town);
  return s;
}

// The street-code report's name: "Jones, Mr Jim", or the alternative name
// whenever there is one.
std::string streetCodeName(const Members2& m) {
  // Returns before the salutation is looked at, so an alternative name stands alone. Unlike
  // selectionNameLine, this does not consult FORCEIGNOREALTNAME.
  if (!blank(m.AltAddressName.str())) return clipped(m.AltAddressName);
  std::string s = clipped(m.LastName) + ", ";
  if (defaults().SALUTATIONONOFF == 1) s += clipped(m.SALUTATION) + ' ';
  return s + clipped(m.FirstName);
}

// The group header and the phone lines the two block listings share.
void phoneLines(PageFrame& f, report::ReportLayout& l, const BlockLocals& loc, Members2& MBR, MPhones& MPH) {
  // One line for a joined row, that is for a phone. The member's own data are in the group header,
  // so they are not repeated for a second or third number.
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, 210});
  d.font = report::Font{.size = 8};
  d.fit = report::Fit::Wrap;
  d.add(textField({600, 0, 700, 200}, bound(MPH.DESCRIPTION), "@s7"));
  d.add(textField({1350, 0, 1300, 200}, bound(MPH.PhoneNumber), "@s15"));
  // Holds "ext." or nothing, set for each row by the record step, so the label does not stand
  // before an empty extension.
  d.add(textField({2700, 0, 350, 200}, bound(loc.CLIPNUMEXT), "@s4"));
  d.add(textField({3050, 0, 900, 200}, bound(MPH.PHONEEXTENSION), "@s10"));
  Band& foot = l.addBand("memberend", BandKind::GroupFooter, {0, 0, 0, 80});
  underline(f, foot, 40);
  // The group changes with the member number and refers to its bands by name. "member" comes from
  // blockHeader, which both layouts call before this function; a new name there must be carried
  // over here.
  l.groups.push_back({bound(MBR.MemberNumber), "member", "memberend"});
}

// Adds the group header with its tick box and hands the band back for the caller's own fields.
// Both callers finish filling it before phoneLines adds further bands to the layout.
report::Band& blockHeader(report::ReportLayout& l) {
  Band& g = l.addBand("member", BandKind::GroupHeader, {0, 0, 0, 440});
  g.font = report::Font{.size = 8};
  g.fit = report::Fit::Wrap;  // a long name or address goes on over further lines
  g.add(report::boxControl({0, 30, 120, 120}));
  return g;
}

// With phone set, the phone text stands on the upper line and the e-mail text on the lower.
// Otherwise the e-mail text takes the upper line and the lower one is left free. The texts are
// bound, so they show the answer given during the run.
void selectionFooterWith(PageFrame& f, const BlockLocals& loc, bool phone) {
  Band& foot = f.footer(550);
  const report::Font grey{.size = 8, .color = kGrey};
  foot.add(report::fixedText({0, 100, 900, 200}, "Sorted by:").withFont(grey));
  foot.add(textField({950, 100, 2300, 200}, bound(GLO.REPORTSORTMSG2), "@s30").withFont(grey));
  foot.add(textField({3300, 100, 3300, 200}, bound(phone ? loc.PHONESTRG : loc.EMAILSTRG), "@s45").withFont(grey));
  foot.add(report::fixedText({0, 320, 900, 200}, "Sort Status:").withFont(grey));
  foot.add(textField({950, 320, 2300, 200}, bound(GLO.REPORTSORTMSG1), "@s35").withFont(grey));
  if (phone) foot.add(textField({3300, 320, 3300, 200}, bound(loc.EMAILSTRG), "@s45").withFont(grey));
  f.pageNumber(foot, {f.width() - 1000, 320, 1000, 200});
}

// A block per member: the group header carries two lines, at 0 and 210, with name, number and
// e-mail address, and the detail lines below it carry the phones.
report::ReportLayout phoneLayout(const BlockLocals& loc, ReportRun& run, Members2& MBR, MPhones& MPH) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Phone Listing");
  listHeader(f, "Phone Listing",
             {{0, "Count/Name/Address/email/Phone No's"}, {5600, "No/Type/Date joined"}, {6750, "Active=X"}});
  selectionFooterWith(f, loc, true);
  f.body(1450);
  Band& g = blockHeader(l);
  // Printed in the group header, so it works as a running number: countMember has raised it once
  // for this member, however many phones follow.
  g.add(textField({150, 0, 450, 200}, bound(loc.COUNT), "@N5"));
  g.add(textField({650, 0, 4750, 200}, bound(loc.FORMATBOTHNAME), "@s120"));
  g.add(report::boxControl({5450, 30, 120, 120}));
  g.add(textField({5600, 0, 400, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  g.add(textField({6050, 0, 850, 200}, bound(MBR.MemberType), "@s15"));
  g.add(checkBox({6950, 20, 160, 160}, activeBox(MBR)));
  g.add(textField({650, 210, 4750, 200}, bound(loc.EMAILADDRESS), "@s60"));
  g.add(textField({5600, 210, 800, 200}, bound(MBR.DateJoin), "@D017B"));
  phoneLines(f, l, loc, MBR, MPH);
  return l;
}

// The members are not joined to their phones here, so a member is one row and the two lines fit in
// a plain detail band without a group.
report::ReportLayout emailLayout(const BlockLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "E-Mail Listing");
  listHeader(f, "E-Mail Listing", {{0, "Count/Name/Address/E-Mail"}, {5600, "No/Type/Date Joined"}, {6750, "Active=X"}});
  selectionFooterWith(f, loc, false);
  Band& d = listDetail(f, l, 480);
  d.add(report::boxControl({0, 30, 120, 120}));
  d.add(textField({150, 0, 5250, 200}, bound(loc.FORMATBOTHNAME), "@s120"));
  d.add(report::boxControl({5450, 30, 120, 120}));
  d.add(textField({5600, 0, 400, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(textField({6050, 0, 850, 200}, bound(MBR.MemberType), "@s15"));
  d.add(checkBox({6950, 20, 160, 160}, activeBox(MBR)));
  d.add(textField({150, 210, 450, 200}, bound(loc.COUNT), "@N5"));
  d.add(textField({650, 210, 4750, 200}, bound(loc.EMAILADDRESS), "@s60"));
  d.add(textField({5600, 210, 800, 200}, bound(MBR.DateJoin), "@D017B"));
  underline(f, d, 440);
  return l;
}

// Has the same block form as phoneLayout, but gives up name width for the street code and the
// categories: the name field is 2900 wide instead of 4750 and shows 55 characters instead of 120.
// The address therefore has a field of its own on the second line.
report::ReportLayout streetCodeLayout(const BlockLocals& loc, ReportRun& run, Members2& MBR, MPhones& MPH) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Phone Listing");
  listHeader(f, "Phone Listing",
             {{0, "Count/Name/Address/email/Phone No's"},
              {3600, "Street/Area code"},
              {4700, "No/Type/Date joined"},
              {5900, "Categories"},
              {6750, "Active=X"}});
  // A fixed text, as this report sets its own order and does not take it from Select & Sort.
  fixedFooter(f, "Sorted by: Street/Area (Street Code) - Includes only members with a Street/Area Code and Phone number.");
  f.body(1450);
  Band& g = blockHeader(l);
  g.add(textField({150, 0, 450, 200}, bound(loc.COUNT), "@N5"));
  g.add(textField({650, 0, 2900, 200}, bound(loc.FORMATBOTHNAME), "@s55"));
  g.add(textField({3600, 0, 500, 200}, bound(MBR.STREETCODE), "@N6B"));
  g.add(report::boxControl({4550, 30, 120, 120}));
  g.add(textField({4700, 0, 400, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  g.add(textField({5100, 0, 750, 200}, bound(MBR.MemberType), "@s15"));
  g.add(textField({5900, 0, 1150, 200}, bound(loc.CATEGORIESSTRING), "@s30").withFont({.size = 6}));
  g.add(checkBox({7050, 20, 160, 160}, activeBox(MBR)));
  g.add(textField({650, 210, 2900, 200}, bound(loc.ADDRESS), "@s55"));
  g.add(textField({3600, 210, 2250, 200}, bound(loc.EMAILADDRESS), "@s60"));
  g.add(textField({5900, 210, 800, 200}, bound(MBR.DateJoin), "@D017B"));
  phoneLines(f, l, loc, MBR, MPH);
  return l;
}

// Holds one number for each kind of phone, which is what lets a member fit on a single line.
struct LineLocals {
  base::FixedText<55> CLIPMEMBER;
  base::FixedText<15> HOME, WORK, MOBILE;
};

report::ReportLayout singleLineLayout(const LineLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Members Phone List");
  Band& head = f.header(1000);
  f.created(head);
  f.title(head, {0, 250, 3400, 320}, "Members Phone List", {.size = 14, .color = kNavy});
  f.clubName(head, {3500, 300, f.width() - 3500, 200});
  const report::Font bold{.size = 8, .bold = true};
  // Five headings stand over six columns: the first covers both the name at 0 and the member
  // number at 1600. The other positions must agree with the detail fields below, for example 2000
  // for the home number.
  const std::pair<int, const char*> headings[] = {
      {0, "Name\\Member No."}, {2000, "Home"}, {3050, "Work"}, {4100, "Mobile"}, {5150, "e-mail"}};
  for (const auto& [x, text] : headings) head.add(report::fixedText({x, 650, 1500, 200}, text).withFont(bold));
  f.rule(head, 880);
  selectionFooter(f);
  Band& d = listDetail(f, l, 220);
  d.add(textField({0, 0, 1550, 200}, bound(loc.CLIPMEMBER), "@s55"));
  d.add(textField({1600, 0, 350, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(textField({2000, 0, 1000, 200}, bound(loc.HOME), "@s15"));
  d.add(textField({3050, 0, 1000, 200}, bound(loc.WORK), "@s15"));
  d.add(textField({4100, 0, 1000, 200}, bound(loc.MOBILE), "@s15"));
  d.add(textField({5150, 0, f.width() - 5150, 200}, bound(MBR.EmailAddress), "@s60"));
  grandTotal(f, l, run, true);
  return l;
}

// The block listings read the members joined to their phones.
void joinPhones(ReportRun& run, db::File<MPhones>& MPH) {
  run.files = {&MPH, &run.primary()};
  run.fileLabel = "MPhones";
}

// The selection listings' common settings, with the override options
// offered in Select & Sort for the length of the run.
void selectionListing(ReportRun& run, SelectRun kind) {
  // Switched on here, but switched off by the calling report once runMembersReport has returned. A
  // new report that uses this function must do the same, or the options stay on for later runs.
  GLO.ShowOverrideOptions = 1;
  GLO.SelectRunKind = kind;
  run.selectAndSort = true;
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.summaryBand.clear();
  run.nothingToPrint = kNoSelection;
}

// "&Yes|&No" with No the default: 1 Yes, 2 No, 0 closed.
int askYesNo(const char* text, const char* caption) {
  return ui::message(text, caption, ui::Icon::Question, "&Yes|&No", 2);
}

}  // namespace

void Rpt_PhoneBookSelSort(Thread& t) {
  auto& MPH = use<MPhones>(t);
  runMembersReport<BlockLocals>(
      t, "Rpt_PhoneBookSelSort", "Creating a phone listing...",
      +[](const BlockLocals& loc, ReportRun& run, Members2& MBR) {
        // The lambda is turned into a plain function pointer by the + before it and so cannot
        // capture anything. That is why the phone file is fetched again, through the thread of the
        // run.
        return phoneLayout(loc, run, MBR, use<MPhones>(run.thread()));
      },
      [&](ReportRun& run, BlockLocals& loc, auto& MBR) {
        selectionListing(run, SelectRun::PhoneList);
        joinPhones(run, MPH);
        run.reads = db::fieldsOf(MBR, MBR.SALUTATION, MBR.FirstName, MBR.LastName, MBR.AltAddressName, MBR.ADDRESS,
                                 MBR.ADDRESS2, MBR.CITY, MBR.ZIPCODE, MBR.EmailAddress, MBR.MemberNumber,
                                 MBR.MemberType, MBR.Active, MBR.DateJoin);
        run.view = [&](db::View& v) {
          // The join comes first, because the condition that may be added below tests a field of
          // the phone file.
          v.join(MPH, MPhones::MEMBERIDKEY, {expr::Ref::of(&MBR.MemberID)}, true);
          // Stays empty for Yes and for a closed box, so nothing is added to the selection. It
          // points at constant text, so no string has to be kept alive for it.
          std::string_view also;
          switch (askYesNo("Include members without a phone/fax number?", "Report options...")) {
            case 1: loc.PHONESTRG = "Includes members without a phone/fax number."; break;
            case 2:
              also = kPhoneCondition;
              loc.PHONESTRG = "Excludes members without a phone/fax number.";
              break;
            default: break;
          }
          return MemberOrderAndFilter(v, {.andAlso = also});
        };
        // Counting belongs to the reading of a row, and the joined view gives a row per phone;
        // countMember sorts out the repeats.
        run.afterRead = [&] { countMember(loc, MBR); };
        run.record = [&] {
          loc.FORMATBOTHNAME = selectionNameLine(MBR, true);
          loc.EMAILADDRESS = emailOrNone(MBR);
          loc.CLIPNUMEXT = blank(MPH.PHONEEXTENSION.str()) ? "" : "ext.";
        };
      });
  // The global outlives the report, so it is put back once the run is over.
  GLO.ShowOverrideOptions = 0;
}

void Rpt_EmailSelSort(Thread& t) {
  runMembersReport<BlockLocals>(
      t, "Rpt_EmailSelSort", "Creating an e-mail listing...", emailLayout,
      [&](ReportRun& run, BlockLocals& loc, auto& MBR) {
        selectionListing(run, SelectRun::EmailList);
        run.reads = db::fieldsOf(MBR, MBR.SALUTATION, MBR.FirstName, MBR.LastName, MBR.AltAddressName, MBR.ADDRESS,
                                 MBR.ADDRESS2, MBR.CITY, MBR.ZIPCODE, MBR.EmailAddress, MBR.MemberNumber,
                                 MBR.MemberType, MBR.Active, MBR.DateJoin);
        run.view = [&](db::View& v) {
          std::string_view also;
          switch (askYesNo("Include members without an e-mail address?||If 'Yes' is selected members without an "
                           "e-mail address will be included.||||Tip: To list all members with no email see Reports "
                           "> Statistics > Data Integrity.",
                           "Options...")) {
            case 1: loc.EMAILSTRG = "Includes members without an email address."; break;
            case 2:
              // Tested on the member's own field, so this listing needs no join. A closed box adds
              // no condition and leaves the footer text empty, where Yes says that members without
              // an address are included.
              also = "CLIP(MBR:EmailAddress)>' '";
              loc.EMAILSTRG = "Excludes members without an email address.";
              break;
            default: break;
          }
          return MemberOrderAndFilter(v, {.andAlso = also});
        };
        run.afterRead = [&] { countMember(loc, MBR); };
        run.record = [&] {
          // With false the comma before the town is left out when the town has moved up into the
          // second address line.
          loc.FORMATBOTHNAME = selectionNameLine(MBR, false);
          loc.EMAILADDRESS = emailOrNone(MBR);
        };
      });
  GLO.ShowOverrideOptions = 0;
}

void Rpt_PhoneBookStreetCode(Thread& t) {
  auto& MPH = use<MPhones>(t);
  runMembersReport<BlockLocals>(
      t, "Rpt_PhoneBookStreetCode", "Creating an Area/Phone listing...",
      +[](const BlockLocals& loc, ReportRun& run, Members2& MBR) {
        return streetCodeLayout(loc, run, MBR, use<MPhones>(run.thread()));
      },
      [&](ReportRun& run, BlockLocals& loc, auto& MBR) {
        joinPhones(run, MPH);
        run.reads = db::fieldsOf(MBR, MBR.AltAddressName, MBR.LastName, MBR.SALUTATION, MBR.FirstName,
                                 MBR.EmailAddress, MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY, MBR.Cat, MBR.STREETCODE,
                                 MBR.MemberNumber, MBR.MemberType, MBR.Active, MBR.DateJoin);
        run.summaryBand.clear();
        run.nothingToPrint = kNoSelection;
        // The filter for a chosen type is a text that mentions this global, so the name has to be
        // bound to the variable before the filter is used.
        run.names.bind("GLO:GetForReportFilter", expr::Ref::of(GLO.GetForReportFilter.ptr()));
        run.view = [&](db::View& v) {
          v.join(MPH, MPhones::MEMBERIDKEY, {expr::Ref::of(&MBR.MemberID)}, true);
          // The order is fixed to the street-code key and the conditions are built below, as this
          // report does not go through Select & Sort or MemberOrderAndFilter.
          v.order(Members2::STREETCODEKEY);
          std::string filter;
          switch (ui::message("All members or a selected 'Member Type' only?||Only members with a Street/Area code "
                              "and Phone |number will be included.",
                              "Street/Area code only...", ui::Icon::Question, "&ALL|&Type")) {
            case 1: filter = "CLIP(MPH:PhoneNumber) > ''"; break;
            case 2:
              // The window runs before the filter is set, because the filter compares the member
              // type with GLO.GetForReportFilter, where the chosen type is expected.
              if (fiber::available("Win_SelRECMemType")) fiber::call("Win_SelRECMemType", run.thread());
              filter = "MBR:MemberType=GLO:GetForReportFilter AND CLIP(MPH:PhoneNumber) > ''";
              break;
            default: break;
          }
          return v.filter(filter);
        };
        run.afterRead = [&] { countMember(loc, MBR); };
        run.record = [&] {
          loc.FORMATBOTHNAME = streetCodeName(MBR);
          loc.EMAILADDRESS = emailOrNone(MBR);
          loc.CLIPNUMEXT = blank(MPH.PHONEEXTENSION.str()) ? "" : "ext.";
          // The parts are joined by single spaces, the second line only when it is filled: "1 High
          // St Flat 2 Leeds" or "1 High St Leeds". The target field holds 55 characters.
          std::string address = clipped(MBR.ADDRESS) + ' ';
          if (!blank(MBR.ADDRESS2.str())) address += clipped(MBR.ADDRESS2) + ' ';
          loc.ADDRESS = address + clipped(MBR.CITY);
          loc.CATEGORIESSTRING = categoryMarks(MBR);
        };
      });
  GLO.ShowOverrideOptions = 0;
}

void Rpt_PhoneListSingleLine(Thread& t) {
  // Asked first of all: any answer but No prints the addresses.
  const bool email = ui::message("Include the members e-mail address?", "Report option...", ui::Icon::Question,
                                 "&Yes|&No") != 2;
  auto& MPH = use<MPhones>(t);
  // Declared outside the setup function because the record step looks into it for as long as the
  // report runs.
  PhoneTable phones;
  runMembersReport<LineLocals>(t, "Rpt_PhoneListSingleLine", "Please wait...", singleLineLayout,
                               [&](ReportRun& run, LineLocals& loc, auto& MBR) {
                                 run.files = {&MPH, &MBR};
                                 run.selectAndSort = true;
                                 run.membersListed = true;
                                 run.reads = db::fieldsOf(MBR, MBR.LastName, MBR.FirstName, MBR.MemberNumber,
                                                          MBR.EmailAddress);
                                 // The phones are gathered in a table beforehand instead of being
                                 // joined, since a join would give a row per phone and this list
                                 // wants one line per member.
                                 readPhonesFirst(run, MPH, phones);
                                 run.view = [](db::View& v) { return MemberOrderAndFilter(v); };
                                 run.record = [&] {
                                   loc.CLIPMEMBER = phoneListName(MBR);
                                   // Blank in the buffer only: the file is not written.
                                   if (!email) MBR.EmailAddress = "";
                                   // Looked up by member number, whereas the joined listings link
                                   // the two files through MemberID. The table must therefore be
                                   // keyed by the number.
                                   const PhoneKinds& p = phonesOf(phones, MBR.MemberNumber);
                                   loc.HOME = p.home;
                                   loc.WORK = p.work;
                                   loc.MOBILE = p.mobile;
                                 };
                               });
}

}  // namespace qv
