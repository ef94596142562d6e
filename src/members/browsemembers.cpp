// BrowseMembers: the club's members in one of 27 orders or selections (21
// tabs, three of them split by the status radios), the selected member's
// panel with phones and receipt totals, and the commands on the member.
#include <array>
#include <string>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/memberpanel.h"
#include "members/membersbrowse.h"
#include "runtime/base/launch.h"
#include "runtime/db/errors.h"
#include "runtime/db/view.h"
#include "runtime/expr/bindings.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

using base::clip;
using ui::Icon;

constexpr int kGrey = 8421504, kLightYellow = 8912121, kGreen = 65280, kRed = 255;
constexpr double kChangeLevel = 2.0;  // the highest access level that may change members
constexpr std::size_t kStack = 25000;

struct TabText {
  const char* id;
  const char* caption;
  const char* status;
  const char* title;
};

// The tabs of the sheet; ids follow the captions' words.
constexpr std::array<TabText, 21> kTabs{{
    {"?Name", " Na&me", "Sorted Alphabetically", "Browse Members - By name"},
    {"?M/No", " M/&No", "Sorted by member number.", "Browse Members - By number"},
    {"?Type", " &Type", "Sorted by member type.", "Browse Members - Grouped by type"},
    {"?Cat1", "Cat &1", "Category 1 members.", "Browse Members - Category 1 members"},
    {"?2", "      &2", "Category 2 members.", "Browse Members - Category 2 members"},
    {"?3", "      &3", "Category 3 members.", "Browse Members - Category 3 members"},
    {"?4", "      &4", "Category 4 members.", "Browse Members - Category 4 members"},
    {"?5", "      &5", "Category 5 members.", "Browse Members - Category 5 members"},
    {"?6", "      &6", "Category 6 members.", "Browse Members - Category 6 members"},
    {"?7", "      &7", "Category 7 members.", "Browse Members - Category 7 members"},
    {"?8", "      &8", "Category 8 members.", "Browse Members - Category 8 members"},
    {"?9", "      &9", "Category 9 members.", "Browse Members - Category 9 members"},
    {"?10", "    10", "Category 10 members.", "Browse Members - Category 10 members"},
    {"?11", "    11", "Category 11 members.", "Browse Members - Category 11 members"},
    {"?12", "    12", "Category 12 members.", "Browse Members - Category 12 members"},
    {"?Joined", "&Joined", "By date joined (only members with a join date)",
     "Browse Members - By date joined (members with a join date only)"},
    {"?Alt.Ad", "Alt. Ad", "Members with an Alternative Address Name",
     "Browse Members - Alternative address members only"},
    {"?Tag+", "Tag +", "View tagged members only", "Browse Members - Tagged members only"},
    {"?Tag-", "Tag -", "View UN-tagged members only", "Browse Members - Un-tagged members only"},
    {"?HL+", "HL +", "Highlighted only.", "Browse Members - Highlighted members only"},
    {"?O/Ride", "O/Ride", "Those with sub override only.",
     "Browse Members - Members with a Subscription Override only"},
}};

namespace id {
constexpr const char* Sheet = "?CURRENTTAB";
constexpr const char* List = "?MEMBERSLIST";
constexpr const char* Status = "?BROWSEFILTER";
constexpr const char* Active = "?Active";
constexpr const char* Inactive = "?Inactive";
constexpr const char* Count = "?TOTALMEMBERS";
constexpr const char* Phones = "?PhonesList";
constexpr const char* SubsList = "?SubsList";
constexpr const char* SundryList = "?SundryList";
constexpr const char* Insert = "?Insert";
constexpr const char* Change = "?Change";
constexpr const char* Delete = "?Delete";
constexpr const char* View = "?View";
constexpr const char* SubsReceipt = "?ProcessSubscriptionreceipt";
constexpr const char* SundryReceipt = "?ProcessSundryreceipt";
constexpr const char* ReceiptsMenu = "?Receipts";
constexpr const char* SubsMenu = "?Subscriptionreceiptsforselectedmember.";
constexpr const char* SundryMenu = "?Sundryreceiptsforselectedmember.";
constexpr const char* Print = "?Print";
constexpr const char* Invoice = "?Invoice";
constexpr const char* SubAC = "?SubA/C";
constexpr const char* Photo = "?Photo";
constexpr const char* Notes2 = "?Notes2";
constexpr const char* Categories = "?Categories";
constexpr const char* Copy = "?Copy";
constexpr const char* Email = "?EmailRegion";
constexpr const char* Cross = "?ExcludedCross";
constexpr const char* HL = "?HL";
constexpr const char* Tag = "?Tag";
constexpr const char* Help = "?Help";
constexpr const char* Close = "?Close";
constexpr const char* ActiveArrow = "?ActiveArrow";
constexpr const char* RetainArrow = "?RetainArrow";
constexpr const char* InactiveArrow = "?InactiveArrow";
constexpr const char* ReminderPrompt = "?Reminder:";
constexpr const char* ReminderGreen = "?ReminderGreen";
constexpr const char* ReminderRed = "?ReminderRed";
constexpr const char* Overridden = "?Overridden>";
constexpr const char* DobPrompt = "?DOB";
constexpr const char* Dob = "?MBR:DOB";
constexpr const char* HandicapPrompt = "?Handicap:";
constexpr const char* HandicapNumber = "?MBR:HandicapNumber";
constexpr const char* HandicapString = "?MBR:HandicapString";
constexpr const char* HandicapDate = "?MBR:HandicapDate";
}  // namespace id

// The procedures the commands lead to (each offered once it is registered).
namespace proc {
constexpr const char* Form = "Update_Members";
constexpr const char* SubsReceipts = "BrowseTrans1";
constexpr const char* SundryReceipts = "BrowseTrans2";
constexpr const char* PrintOne = "Rpt_MemSingleRecord";
constexpr const char* Invoice = "Rpt_Tax_InvoicesPlusSINGLE";
constexpr const char* SubAC = "Rpt_LettersACFormatSINGLE";
constexpr const char* Photo = "Win_PhotoDisplay";
constexpr const char* Notes2 = "Win_ViewMemNotes";
constexpr const char* Categories = "BrowseCategories";
}  // namespace proc

const char* const kMoney = "@n15.2-";

}  // namespace

// ---- orders ------------------------------------------------------------------------

int memberSortOrder(int tab, std::string_view browseFilter) {
  if (tab >= 1 && tab <= 3) {
    int status = browseFilter == "Active" ? 1 : browseFilter == "Inactive" ? 2 : 3;
    return (tab - 1) * 3 + status;
  }
  return tab >= 4 && tab <= 21 ? tab + 6 : 1;
}

ViewOrder memberBrowseOrder(int sortOrder) {
  static const char* const kStatus[] = {"MBR:Active=1", "MBR:Active=0", ""};
  ViewOrder o;
  if (sortOrder >= 1 && sortOrder <= 3) {
    o.key = &Members2::NameKey;
    o.filter = kStatus[sortOrder - 1];
    // Stops stand on the last names of the active members only.
    if (sortOrder == 1) o.thumb = ThumbStops::Keys;
  } else if (sortOrder <= 6) {
    o.key = &Members2::MEMBERNUMBERKEY;
    o.filter = kStatus[sortOrder - 4];
  } else if (sortOrder <= 9) {
    o.key = &Members2::TypeKey;
    o.filter = kStatus[sortOrder - 7];
    o.thumb = ThumbStops::Keys;
  } else if (sortOrder <= 21) {
    o.key = &Members2::NameKey;
    o.filter = "MBR:Cat" + std::to_string(sortOrder - 9) + "=1";
  } else if (sortOrder == 22) {
    // The key leaves out the members without a join date.
    o.key = &Members2::DATEJOINEDKEY;
  } else {
    static const char* const kSubsets[] = {"CLIP(MBR:AltAddressName) >''", "MBR:TagMember=1", "MBR:TagMember=0",
                                           "MBR:HL=1", "MBR:SubOverride > 0"};
    o.key = &Members2::NameKey;
    o.filter = kSubsets[std::min(sortOrder, 27) - 23];
  }
  return o;
}

std::string_view memberBrowseTitle(int tab) { return kTabs[std::size_t(std::clamp(tab, 1, 21) - 1)].title; }

namespace {

// ---- the window ----------------------------------------------------------------------

struct Panel {
  std::string BrowseFilter = "Active";
  std::int32_t TOTALMEMBERS = 0;
  std::string FORMATBOTHNAME, ADDRESS1, ADDRESS2, ADDRESS3, CATEGORIESSTRING, DATESTRING, BALANCESTRG;
  base::Decimal TOTALSUBSPAID, TOTALOTHERPAID, SUBSBALANCE;
};

// ---- the layout ----------------------------------------------------------------------

// The browse opens at this size (dialog units) until the user sizes it.
constexpr int kBrowseWidth = 540, kBrowseHeight = 330;

// Places every control for a window of width by height dialog units: the
// sheet's tabs across the top; on the sheet the member list on the left
// with the status buttons and the count under it, the selected member's
// panel on the right; the commands in a row along the bottom.
void layOutBrowse(ui::Window& w, int width, int height) {
  width = std::clamp(width > 0 ? width : kBrowseWidth, 445, 550);
  height = std::clamp(height > 0 ? height : kBrowseHeight, 285, 445);
  const int buttonsY = height - 19, sheetBottom = buttonsY - 4;
  const int panelW = std::clamp(width * 42 / 100, 190, 232);
  const int px = width - 8 - panelW;  // the panel's left edge
  const int listW = px - 14;
  const int top = 22;  // under the row of tabs
  const int listBottom = sheetBottom - 30;
  w[id::Sheet].at(4, 4, width - 8, sheetBottom - 4);

  w[id::List].at(8, top, listW, listBottom - top);
  // The status arrows stand over their radio buttons.
  const int arrowsY = listBottom + 2, optionY = listBottom + 9;
  w[id::ActiveArrow].at(16, arrowsY, 8, 7);
  w[id::RetainArrow].at(16, arrowsY, 8, 7);
  w[id::InactiveArrow].at(62, arrowsY, 8, 7);
  w[id::Status].at(8, optionY, 150, 17);
  w[id::Active].at(12, optionY + 4, 44, 11);
  w[id::Inactive].at(58, optionY + 4, 48, 11);
  w["?Both"].at(108, optionY + 4, 44, 11);
  w[id::Count].at(listW - 30, optionY + 5, 36, 10);

  // The panel: lines of 10 units, a prompt column of 40.
  const int pw = panelW, right = px + pw;
  const int icons = right - 17;  // a column of picture buttons at the right
  const int value = px + 40, line = 10;
  int y = top + 2;
  w["?FORMATBOTHNAME"].at(px, y, pw - 20, 10);
  w[id::Cross].at(icons, y - 1, 16, 13);
  y += 12;
  w["?ADDRESS1"].at(px, y, pw - 20, 9);
  w[id::Photo].at(icons, y + 1, 16, 13);
  y += 9;
  w["?ADDRESS2"].at(px, y, pw - 20, 9);
  y += 9;
  w["?ADDRESS3"].at(px, y, pw - 50, 9);
  w["?MBR:STREETCODE"].at(right - 48, y, 28, 9);
  w[id::Copy].at(icons, y - 6, 16, 13);
  y += line + 3;
  w["?Joined:"].at(px, y, 38, 9);
  w["?MBR:DateJoin"].at(value, y, 44, 9);
  w[id::ReminderPrompt].at(px + 88, y, 36, 9);
  w["?MBR:SpareDate1"].at(px + 124, y, 44, 9);
  w[id::ReminderGreen].at(px + 168, y, 9, 8);
  w[id::ReminderRed].at(px + 168, y, 9, 8);
  w[id::Categories].at(icons, y - 3, 16, 13);
  y += line;
  w[id::DobPrompt].at(px, y, 38, 9);
  w[id::Dob].at(value, y, 44, 9);
  w[id::HandicapPrompt].at(px + 88, y, 36, 9);
  w[id::HandicapNumber].at(px + 124, y, 22, 9);
  w[id::HandicapString].at(px + 146, y, 30, 9);
  w[id::HandicapDate].at(px + 176, y, std::max(right - px - 176, 4), 9);
  y += line;
  w["?Memo:"].at(px, y, 38, 9);
  w["?MBR:SpareStrg3"].at(value, y, pw - 40, 9);
  y += line;
  w["?Categories:"].at(px, y, 38, 9);
  w["?LOC:CATEGORIESSTRING"].at(value, y, pw - 40, 9);
  y += line;
  w["?Term:"].at(px, y, 38, 9);
  w["?LOC:DATESTRING"].at(value, y, pw - 40, 9);
  y += line;
  w["?MBR:EmailAddress"].at(px, y, pw, 9);
  w[id::Email].at(px, y, pw, 9);
  y += line + 1;

  // What is left above the money goes to the notes and the phones.
  const int money = sheetBottom - 52;
  const int room = std::max(money - y - 4, 30);
  const int notesH = room * 45 / 100;
  w["?MBR:Notes"].at(px, y, pw - 36, notesH);
  w[id::Notes2].at(right - 34, y, 34, 13);
  y += notesH + 3;
  w[id::Phones].at(px, y, pw, std::max(money - y - 3, 16));

  // The fee, what was paid and the balance; the receipts under them.
  y = money;
  const int amount = px + 44, half = px + pw / 2 + 6;
  w["?Subscription"].at(px, y, 44, 9);
  w["?TYP:SUBSCRIPTIONFEE"].at(amount, y, 48, 9);
  w[id::Overridden].at(half, y, 46, 9);
  w[id::Invoice].at(right - 34, y - 2, 34, 13);
  y += line;
  w["?Paid"].at(px, y, 44, 9);
  w["?TOTALSUBSPAID"].at(amount, y, 48, 9);
  w["?LOC:BALANCESTRG"].at(half, y, 32, 9);
  w["?SUBSBALANCE"].at(half + 32, y, 48, 9);
  w[id::SubAC].at(right - 34, y + 1, 34, 13);
  y += line;
  w["?Sundry"].at(px, y, 44, 9);
  w["?TOTALOTHERPAID"].at(amount, y, 48, 9);
  y += line + 4;
  w[id::SubsReceipt].at(px, y, pw / 2 - 2, 15);
  w[id::SundryReceipt].at(px + pw / 2 + 2, y, pw / 2 - 2, 15);
  // Out of sight: they only feed the totals.
  w[id::SubsList].at(0, 0, 2, 2);
  w[id::SundryList].at(0, 0, 2, 2);

  // The commands along the bottom.
  int x = 4;
  auto button = [&](const char* control, int bw) {
    w[control].at(x, buttonsY, bw, 15);
    x += bw + 3;
  };
  button(id::Insert, 40);
  button(id::Change, 40);
  button(id::Delete, 40);
  button(id::View, 18);
  x += 6;
  button(id::Print, 36);
  button(id::Tag, 30);
  button(id::HL, 26);
  w[id::Help].at(width - 4 - 40 - 3 - 18, buttonsY, 18, 15);
  w[id::Close].at(width - 4 - 40, buttonsY, 40, 15);
}

ui::Window browseMembersWindow(Members2& MBR, MTypes& TYP, Panel& p) {
  ui::Window w("BrowseMembers", std::string(kTabs[0].title), ui::WindowKind::MdiChild);
  w.resizable(true);
  w.minSize(445, 285);
  w.maxSize(550, 445);
  w.icon("qvale4.ico");
  w.font("Tahoma");
  w.menu(id::ReceiptsMenu, "    &Receipts");
  w.item(id::ReceiptsMenu, id::SubsMenu, "&Subscription receipts for selected member.");
  w.item(id::ReceiptsMenu, id::SundryMenu, "Sundry &receipts for selected member.");

  w.sheet(id::Sheet).at(4, 4, 250, 270);
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    ui::Control& tab = w.tab(id::Sheet, kTabs[i].id, kTabs[i].caption).statusText(kTabs[i].status);
    if (i == 0) tab.tip("Sort by name.\r\nKey first letter of Last name to Search");
    else if (i == 1) tab.tip("Sort by member number");
    else if (i == 2) tab.tip("Grouped by member type");
    else tab.tip(kTabs[i].status);
  }
  ui::List& list = w.list(id::List, "10C|I@n1@80L(2)|M*@s25@60L(2)M*@s20@22L(2)M*@s5@20L(2)|M*@s4@24C|M*@n04@"
                                    "60L(2)|M*@s15@");
  list.tip("Browsing Members");
  list.vcr(true);
  list.icon(1, "~TagC6.ico");
  list.at(8, 22, 240, 220);

  w.option(id::Status, p.BrowseFilter)
      .statusText("Set in Program Defaults > Report Specification.")
      .tip("Select Members Status\r\n");
  w.radio(id::Status, id::Active, " Acti&ve", "Active").statusText("View Active only");
  w.radio(id::Status, id::Inactive, " Inactiv&e", "Inactive").statusText("View Inactive only");
  w.radio(id::Status, "?Both", " &Both", "All").statusText("View Active and Inactive");
  w.image(id::ActiveArrow, "ArrowDN.ico");
  w.image(id::RetainArrow, "ArrowDNR.ico");
  w.image(id::InactiveArrow, "ArrowDN.ico");
  w.string(id::Count, p.TOTALMEMBERS, "@n5");

  // The panel.
  w.string("?FORMATBOTHNAME", p.FORMATBOTHNAME, "@s45");
  w.string("?ADDRESS1", p.ADDRESS1, "@s30");
  w.string("?ADDRESS2", p.ADDRESS2, "@s30");
  w.string("?ADDRESS3", p.ADDRESS3, "@s40");
  w.string("?MBR:STREETCODE", MBR.STREETCODE, "@n_6B");
  w.prompt("?Joined:", "Joined:");
  w.string("?MBR:DateJoin", MBR.DateJoin, "@D17B");
  w.prompt(id::ReminderPrompt, "Reminder:");
  w.string("?MBR:SpareDate1", MBR.SpareDate1, "@D17B");
  w.image(id::ReminderGreen, "ArrowGreen.ico");
  w.image(id::ReminderRed, "ArrowRed.ico");
  w.prompt(id::DobPrompt, "DOB");
  w.string(id::Dob, MBR.DOB, "@D17B");
  w.prompt("?Memo:", "Memo:");
  w.string("?MBR:SpareStrg3", MBR.SpareStrg3, "@s50");
  w.prompt("?Categories:", "Categories:");
  w.string("?LOC:CATEGORIESSTRING", p.CATEGORIESSTRING, "@s30");
  w.prompt("?Term:", "Term:");
  w.string("?LOC:DATESTRING", p.DATESTRING, "@s25");
  w.prompt(id::HandicapPrompt, "Handicap:");
  w.string(id::HandicapNumber, MBR.HandicapNumber, "@n_6B");
  w.string(id::HandicapString, MBR.HandicapString, "@s10");
  w.string(id::HandicapDate, MBR.HandicapDate, "@D17B");
  w.string("?MBR:EmailAddress", MBR.EmailAddress, "@s60");
  w.region(id::Email).cursor("~hand.cur");
  w.text("?MBR:Notes", ui::Binding([&MBR] { return ui::Value(MBR.Notes.str()); }, [](const ui::Value&) {}))
      .readOnly(true);
  w.button(id::Cross, "").icon("NoLetLab.ico").tip("Excluded from letters and/or labels");
  w.prompt("?Subscription", "Subscription");
  w.string("?TYP:SUBSCRIPTIONFEE", TYP.SUBSCRIPTIONFEE, kMoney);
  w.prompt(id::Overridden, "Overridden >");
  w.prompt("?Paid", "Paid");
  w.string("?TOTALSUBSPAID", p.TOTALSUBSPAID, kMoney);
  w.string("?LOC:BALANCESTRG", p.BALANCESTRG, "@s8");
  w.string("?SUBSBALANCE", p.SUBSBALANCE, kMoney);
  w.prompt("?Sundry", "Sundry");
  w.string("?TOTALOTHERPAID", p.TOTALOTHERPAID, kMoney);
  w.list(id::Phones, "40L(2)|@s10@80L(2)|@s20@40L(2)@s10@").pageRows(4);
  w.list(id::SubsList, "4L@n15.2@").tip("Hidden transaction list to calculate balance due").at(0, 0, 2, 2);
  w.list(id::SundryList, "4L@n15.2@").tip("Hidden transaction list to calculate balance due").at(0, 0, 2, 2);

  // The commands.
  w.button(id::Insert, "&Insert").tip("Add Member");
  w.button(id::Change, "Ch&ange").statusText("Edit Member").tip("Change Selected Members details");
  w.button(id::Delete, "&Delete").statusText("Delete Highlighted Member ?").tip("Delete Selected Member");
  w.button(id::View, "").icon("magnify.ico").statusText("View Record (view only mode)").tip("Update View Only Mode");
  w.button(id::SubsReceipt, "Process &Subscription receipt").tip("Subscription Receipt (dues) - F10");
  w.button(id::SundryReceipt, "Process S&undry receipt").tip("Sundry Receipt (non subscription) - F9");
  w.button(id::Print, "&Print").statusText("Print the Selected Members details.").tip("Single Member Report");
  w.button(id::Invoice, "Invoice").tip("Print a GST Tax invoice for member.\r\n (For mass printing see Reports)");
  w.button(id::SubAC, "Sub A/C").tip("Print subscription advice for member.\r\n  (For mass printing see Reports)");
  w.button(id::Photo, "").icon("photo2.GIF").tip("View Photo - F5");
  w.button(id::Notes2, "Notes 2").tip("View the Selected Members Notes.");
  w.button(id::Categories, "").icon("magnify.ico").tip("View Categories - F11");
  w.button(id::Copy, "").icon("copy.ico").tip("Copy to Windows Clipboard - F4");
  w.button(id::HL, "&HL");
  w.button(id::Tag, "Ta&g");
  w.button(id::Help, "").icon("help.ico");
  w.button(id::Close, "Cl&ose").tip("Close Browse");
  w.helpTopic("Browse members");
  layOutBrowse(w, kBrowseWidth, kBrowseHeight);
  w.placement(ui::Placement{0, 0, kBrowseWidth, kBrowseHeight});
  return w;
}

// The browse while it runs: its window, its member list, the phones list
// and the receipt totals, and the commands.
class MemberBrowse {
 public:
  MemberBrowse(fiber::Thread& t, ui::Window& w, Panel& p)
      : t_(t),
        w_(w),
        p_(p),
        MBR(use<Members2>(t)),
        TYP(use<MTypes>(t)),
        MPH(use<MPhones>(t)),
        REC(use<SubsRC>(t)),
        REC2(use<SundryRC>(t)),
        CTRL(use<DEFAULTS>(t)),
        members_(t, w, id::List, MBR),
        phones_(t, w, id::Phones, MPH, BrowseRole::Inner),
        subs_(REC),
        sundry_(REC2) {}

  void setUp();
  void run();

 private:
  // refresh
  void refresh(bool rebuildLists, bool resetMembers = false);
  void rebuildLists();
  void updatePanel();
  void loadType();
  void sheetEvent(const ui::Event& e);
  int tab() const { return std::clamp(w_[id::Sheet].choice(), 1, 21); }
  // commands
  bool allowed(BrowseAction a);
  void commonStart();
  bool receiptsNow(base::Decimal& subs, base::Decimal& sundry);
  void afterCommand(bool rebuildLists);
  void callReceipts(bool subscription, bool fromButton);
  void callOn(const char* procedure, bool rebuildLists);
  void toggle(bool highlight);
  void copyAddress(bool withCommonStart);
  void email();
  void photoKey();
  void startCategories(bool viewOnly);
  bool handle(const ui::Event& e);
  void offer(const char* control, const char* procedure);

  fiber::Thread& t_;
  ui::Window& w_;
  Panel& p_;
  db::File<Members2>& MBR;
  db::File<MTypes>& TYP;
  db::File<MPhones>& MPH;
  db::File<SubsRC>& REC;
  db::File<SundryRC>& REC2;
  db::File<DEFAULTS>& CTRL;
  Browse<Members2> members_;
  Browse<MPhones> phones_;
  db::View subs_, sundry_;
  std::int32_t listsFor_ = -1;  // the member the dependent lists were built for
  std::int32_t phonesFor_ = 0, totalsFor_ = 0;
  int sortOrder_ = 0;
  expr::Bindings names_;
};

void MemberBrowse::setUp() {
  // Names the filters may use besides the member's fields.
  names_.bind("BrowseFilter", expr::Ref::of(&p_.BrowseFilter));
  names_.bind("GLO:TagIfPaidAnyRC", expr::Ref::of(&GLO.TagIfPaidAnyRC));
  members_.view().bind(names_);

  members_.formProcedure = proc::Form;
  members_.insertButton = id::Insert;
  members_.changeButton = id::Change;
  members_.deleteButton = id::Delete;
  members_.viewButton = id::View;
  members_.fileLabel = "Members2";
  members_.row = [this](ui::Row& r) {
    const bool inactive = MBR.Active == 0;
    const bool highlighted = MBR.HL == 1;
    const base::Date today = base::Clock::today(), reminder = MBR.SpareDate1;
    ui::Colours name;
    if (inactive) name.text = kGrey;
    if (highlighted) name.background = name.selectedBackground = kLightYellow;
    ui::Colours number;
    number.selectedText = kRed;
    if (reminder == today && reminder != 0) number.background = kGreen;
    else if (reminder > 0 && reminder < today) number.background = kRed;
    else if (inactive) number.text = kGrey;
    ui::Colours type;
    if (inactive) type.text = kGrey;
    r.cells = {{std::int64_t(MBR.TagMember == 1 ? 1 : 0), {}},
               {MBR.LastName.str(), name},
               {MBR.FirstName.str(), name},
               {MBR.MIDDLENAME.str(), name},
               {MBR.SALUTATION.str(), name},
               {std::int64_t(MBR.MemberNumber), number},
               {MBR.MemberType.str(), type}};
  };
  members_.allowed = [this](BrowseAction a) { return allowed(a); };
  members_.selected = [this] { loadType(); };
  members_.beforeForm = [this](BrowseAction a) {
    if (a == BrowseAction::Insert) {
      GLO.TagIfPaidAnyRC = 0;
    } else if (a == BrowseAction::Change) {
      // From the receipt files as they are now: a receipt another station
      // added since the panel was built counts.
      base::Decimal subs, sundry;
      receiptsNow(subs, sundry);
      GLO.TagIfPaidAnyRC = subs > base::Decimal(0) || sundry > base::Decimal(0) ? 1 : 0;
      GLO.MemberHasReceipts = GLO.TagIfPaidAnyRC;
    }
  };
  members_.afterForm = [this](BrowseAction, int) {
    w_.select(id::List);
    afterCommand(true);
  };

  // The phones of the selected member, a page at a time; they have no
  // commands here (the member form keeps them).
  phones_.insertButton = phones_.changeButton = phones_.deleteButton = phones_.selectButton = "";
  phones_.popupItems.clear();
  phones_.pollHundredths = 0;
  phones_.fileLabel = "MPhones";
  phones_.row = [this](ui::Row& r) {
    r.cells = {{MPH.DESCRIPTION.str(), {}}, {MPH.PhoneNumber.str(), {}}, {MPH.PHONEEXTENSION.str(), {}}};
  };
  phones_.setOrder({.key = &MPhones::MEMBERIDKEY, .rangeEquals = {expr::Ref::of(&phonesFor_)}, .locator = false});

  // The receipt totals of one member, read over the member's range of the
  // receipt keys.
  subs_.order(SubsRC::Foreign_TransSUBKey);
  subs_.rangeEquals({expr::Ref::of(&totalsFor_)});
  sundry_.order(SundryRC::FOREIGN_TRANSSUNKEY);
  sundry_.rangeEquals({expr::Ref::of(&totalsFor_)});
}

// The receipt totals of the selected member from the files as they are now,
// in exact decimals. False (after warning 35) when a file cannot be read.
bool MemberBrowse::receiptsNow(base::Decimal& subs, base::Decimal& sundry) {
  totalsFor_ = MBR.MemberID;
  subs = sundry = base::Decimal();
  struct Part {
    db::View& v;
    const char* field;
    const char* label;
    base::Decimal& sum;
  } parts[] = {{subs_, "Amount", "SubsRC", subs}, {sundry_, "AMOUNT2", "SundryRC", sundry}};
  for (Part& part : parts) {
    std::int64_t n = 0;
    int rc = part.v.open();
    if (rc == 0) rc = part.v.totals(part.field, n, part.sum);
    part.v.close();
    if (rc != 0) {
      ShowFileWarning(35, part.label);
      w_.close();
      return false;
    }
  }
  return true;
}

void MemberBrowse::loadType() {
  // The joined member type; the effective fee stands in its fee.
  db::clear(TYP);
  if (!MBR.MemberType.empty()) {
    TYP.MemberType = MBR.MemberType.str();
    if (db::get(TYP, MTypes::MEMBERTYPEKEY) != 0) db::clear(TYP);
  }
  if (!MBR.SubOverride.value().isZero()) TYP.SUBSCRIPTIONFEE = MBR.SubOverride.value();
}

void MemberBrowse::rebuildLists() {
  listsFor_ = MBR.MemberID;
  phonesFor_ = MBR.MemberID;
  base::Decimal subs, sundry;
  if (!receiptsNow(subs, sundry)) return;
  p_.TOTALSUBSPAID = subs.round(2);
  p_.TOTALOTHERPAID = sundry.round(2);
  phones_.setOrder(phones_.order());
}

void MemberBrowse::refresh(bool rebuild, bool resetMembers) {
  if (w_.acceptingAll() || !w_.isOpen()) return;
  GLO.SelMemberID = MBR.MemberID;
  GLO.SelMemberNumber = MBR.MemberNumber;
  w_[id::Photo].hide(clip(MBR.PHOTOIMAGEPATH.str()).empty());
  {
    // One character is left as it was.
    int notes = base::len(base::leftTrim(MBR.HONOURSAWARDS.str()));
    if (notes > 1) w_[id::Notes2].unhide();
    else if (notes == 0) w_[id::Notes2].hide();
  }
  int order = memberSortOrder(tab(), p_.BrowseFilter);
  if (order != sortOrder_) {
    sortOrder_ = order;
    members_.setOrder(memberBrowseOrder(order), true);
  } else if (resetMembers) {
    members_.refresh(true);
  }
  if (!w_.isOpen()) return;
  if (rebuild || MBR.MemberID != listsFor_) rebuildLists();
  if (!w_.isOpen()) return;
  updatePanel();
  w_.display();
}

void MemberBrowse::updatePanel() {
  const bool active = MBR.Active == 1;
  w_[id::ActiveArrow].hide(!(active && MBR.SPAREBYTE1 == 0));
  w_[id::RetainArrow].hide(!(active && MBR.SPAREBYTE1 == 1));
  w_[id::InactiveArrow].hide(active || members_.empty());
  const base::Date today = base::Clock::today(), reminder = MBR.SpareDate1;
  w_[id::ReminderPrompt].hide(reminder <= 0);
  w_[id::ReminderGreen].hide(!(reminder != 0 && reminder == today));
  w_[id::ReminderRed].hide(!(reminder > 0 && reminder < today));
  w_[id::Cross].hide(!(MBR.EXCLUFROMMAILINGLABELS == 1 || MBR.EXCLUFROMLETTERS == 1));
  p_.FORMATBOTHNAME = memberNameLine(MBR, CTRL.SALUTATIONONOFF);
  AddressLines a = memberAddressLines(MBR);
  p_.ADDRESS1 = a.line1;
  p_.ADDRESS2 = a.line2;
  p_.ADDRESS3 = a.line3;
  p_.CATEGORIESSTRING = categoryMarks(MBR);
  p_.DATESTRING = membershipTerm(MBR.DateJoin, today);
  const base::Decimal fee = TYP.SUBSCRIPTIONFEE.value();
  p_.SUBSBALANCE = fee - p_.TOTALSUBSPAID;
  p_.BALANCESTRG = balanceLabel(fee, p_.TOTALSUBSPAID);
  const bool owing = !p_.SUBSBALANCE.isZero();
  const bool gst = GLO.GST.value() > base::Decimal(0);
  w_[id::Invoice].hide(!(owing && gst));
  if (!owing) w_[id::SubAC].hide();
  else if (gst) w_[id::SubAC].unhide();
  w_[id::Overridden].hide(MBR.SubOverride.value().isZero());
  w_[id::DobPrompt].hide(CTRL.DOBOFF != 1);
  w_[id::Dob].hide(CTRL.DOBOFF != 1);
  const bool numbered = MBR.MemberNumber >= 1;
  w_[id::SubsReceipt].enable(numbered && fiber::available(proc::SubsReceipts));
  w_[id::SundryReceipt].enable(numbered && fiber::available(proc::SundryReceipts));
  if (CTRL.HANDICAPONOFF == 1) w_[id::HandicapPrompt].enable(MBR.HCap_Active == 1);
  p_.TOTALMEMBERS = std::int32_t(std::min<std::int64_t>(members_.records(), 99999));
}

// Any event of the sheet: the buttons and radios that belong to the tab,
// the status, the title; a change of tab shows the new order.
void MemberBrowse::sheetEvent(const ui::Event& e) {
  const int n = tab();
  const bool byStatus = n <= 3;
  w_[id::HL].enable(byStatus);
  w_[id::Tag].enable(byStatus);
  if (byStatus) {
    w_[id::Active].unhide();
    w_[id::Inactive].unhide();
  } else if (n <= 18) {
    p_.BrowseFilter = "All";
    w_[id::Active].hide();
    w_[id::Inactive].hide();
  }
  w_.title(memberBrowseTitle(n));
  w_.display();
  if (e.kind == ui::EventKind::Accepted || e.kind == ui::EventKind::NewSelection ||
      e.kind == ui::EventKind::TabChanging || e.kind == ui::EventKind::Selected)
    refresh(false);
}

// ---- commands --------------------------------------------------------------------------

// The common start of a command: the selected member in the globals, and
// read again as stored now, watched, so what the command calls sees
// another station's change.
void MemberBrowse::commonStart() {
  GLO.SelMemberID = MBR.MemberID;
  GLO.SelMemberNumber = MBR.MemberNumber;
  db::Position at = members_.selectedPosition();
  if (at.empty()) return;
  db::watch(MBR);
  if (db::reget(MBR, at) == 0) loadType();
}

bool MemberBrowse::allowed(BrowseAction a) {
  GLO.SelMemberID = MBR.MemberID;
  GLO.SelMemberNumber = MBR.MemberNumber;
  if (a == BrowseAction::View) return true;
  if (RefusedAtLevel(kChangeLevel)) return false;
  if (a != BrowseAction::Delete) return true;
  base::Decimal subs, sundry;
  if (!receiptsNow(subs, sundry)) return false;
  if (subs > base::Decimal(0) || sundry > base::Decimal(0)) {
    ui::message(
        "This member has current receipt transactions.||Such members can not be deleted until after the receipts "
        "|have been purged. (ie after the period end rollover)",
        "Unable to delete...", Icon::Exclamation);
    afterCommand(true);
    return false;
  }
  return true;
}

// What every command ends with: the browse's own codes back to its start
// values, the page again around the selection and the window refreshed.
void MemberBrowse::afterCommand(bool rebuild) {
  t_.CallRequest = NoRequest;
  t_.CallResponse = NoResponse;
  if (!w_.isOpen()) return;
  members_.refresh(false);
  refresh(rebuild);
}

void MemberBrowse::callOn(const char* procedure, bool rebuild) {
  if (!fiber::available(procedure)) return;
  commonStart();
  fiber::call(procedure, t_);
  afterCommand(rebuild);
}

void MemberBrowse::callReceipts(bool subscription, bool fromButton) {
  const char* procedure = subscription ? proc::SubsReceipts : proc::SundryReceipts;
  if (!fiber::available(procedure) || members_.empty()) return;
  if (fromButton) {
    if (subscription) GLO.ProposedActive = 0;
    if (RefusedAtLevel(kChangeLevel)) return;
  }
  commonStart();
  fiber::call(procedure, t_);
  if (fromButton && GLO.ReceiptSaved == 1) {
    // The totals are read again from the files below; this shows the
    // saved amount in the meantime.
    if (subscription) p_.TOTALSUBSPAID += REC.Amount.value();
    else p_.TOTALOTHERPAID += REC2.AMOUNT2.value();
    GLO.ReceiptSaved = 0;
  }
  afterCommand(true);
  w_.select(id::List);
}

void MemberBrowse::toggle(bool highlight) {
  db::Position at = members_.selectedPosition();
  if (at.empty()) return;
  // It writes the member record, so it asks for the level that changing a
  // member does.
  if (RefusedAtLevel(kChangeLevel)) return;
  db::watch(MBR);
  int rc = db::reget(MBR, at);
  if (rc == 0) {
    std::uint8_t& flag = highlight ? MBR.HL : MBR.TagMember;
    flag = flag == 1 ? 0 : 1;
    rc = db::put(MBR);
  }
  if (rc != 0) ui::message(std::string("Error with ") + db::errorText(rc));
  members_.refresh(false);
  refresh(false);
}

void MemberBrowse::copyAddress(bool withCommonStart) {
  if (withCommonStart) commonStart();
  std::string text = addressCopyText(MBR, base::Clock::today());
  base::setClipboardText(text);
  ui::message(text, "Copied to clipboard");
  w_.select(id::List);
}

void MemberBrowse::email() {
  std::string_view address = clip(MBR.EmailAddress.str());
  if (!address.empty()) base::shellOpen("mailto:" + std::string(address));
  else ui::message("No e-mail address entered for this member.", p_.FORMATBOTHNAME, Icon::Cross);
}

void MemberBrowse::photoKey() {
  if (clip(MBR.PHOTOIMAGEPATH.str()).empty()) {
    ui::message("Add an image file from the 'Photo' tab on the Update Members window", "No photo to display...",
                Icon::Question);
    return;
  }
  if (fiber::available(proc::Photo)) fiber::call(proc::Photo, t_);
}

void MemberBrowse::startCategories(bool viewOnly) {
  if (!fiber::available(proc::Categories)) return;
  commonStart();
  if (viewOnly) GLO.CategoriesViewOnly = 1;
  fiber::start(proc::Categories, kStack);
  if (viewOnly) {
    afterCommand(false);
    w_.select(id::List);
  } else {
    afterCommand(true);
  }
}

void MemberBrowse::offer(const char* control, const char* procedure) {
  w_[control].enable(fiber::available(procedure));
}

// The window's own events; true when one was used up.
bool MemberBrowse::handle(const ui::Event& e) {
  using ui::Key;
  auto setFeeGlobals = [&] { GLO.TYPEFEE = TYP.SUBSCRIPTIONFEE.value(); };
  if (e.control == id::Sheet) {
    sheetEvent(e);
    return true;
  }
  if (e.control == id::Status && (e.kind == ui::EventKind::Accepted || e.kind == ui::EventKind::NewSelection)) {
    refresh(false);
    w_.select(id::List);
    return true;
  }
  if (e.control == id::SubsReceipt) {
    GLO.TOTALSUBSPAID = p_.TOTALSUBSPAID;
    setFeeGlobals();
  }
  if (e.control == id::Invoice || e.control == id::SubAC) {
    setFeeGlobals();
    GLO.RunFlag = 1;
    GLO.SelectRunKind = SelectRun::Invoices;
  }
  if (e.control == id::Photo && !e.selected(id::Photo))
    GLO.MULTIUSESTRG = std::string(clip(MBR.FirstName.str())) + " " + std::string(clip(MBR.LastName.str()));
  if (e.selected(id::Photo) && clip(MBR.PHOTOIMAGEPATH.str()).empty()) {
    photoKey();
    return true;
  }
  if (e.selected(id::Invoice) && !p_.TOTALSUBSPAID.isZero()) {
    ui::message(
        "You can only print INVOICES for the full subscription amount not an outstanding Balance.||For an "
        "outstanding balance print a STATEMENT by selecting the [Process a Subscription Receipt] |button then the "
        "[Print Statement] button.",
        "Please note...", Icon::Information);
    w_.select(id::SubsReceipt);
    return true;
  }
  if (e.kind == ui::EventKind::AlertKey && e.control == id::List) {
    switch (e.key) {
      case Key::F4: copyAddress(false); return true;
      case Key::F5: photoKey(); return true;
      case Key::F9: callReceipts(false, false); return true;
      case Key::F10: callReceipts(true, false); return true;
      case Key::F11: startCategories(false); return true;
      default: return false;
    }
  }
  if (e.kind != ui::EventKind::Accepted) return false;
  const std::string& c = e.control;
  if (c == id::SubsReceipt) callReceipts(true, true);
  else if (c == id::SundryReceipt) callReceipts(false, true);
  else if (c == id::SubsMenu || c == id::SundryMenu) {
    bool subs = c == id::SubsMenu;
    if (!fiber::available(subs ? proc::SubsReceipts : proc::SundryReceipts) || members_.empty()) return true;
    commonStart();
    fiber::call(subs ? proc::SubsReceipts : proc::SundryReceipts, t_);
    afterCommand(!subs);
    w_.select(id::List);
  } else if (c == id::Print) callOn(proc::PrintOne, false);
  else if (c == id::Invoice || c == id::SubAC) {
    const bool invoice = c == id::Invoice;
    callOn(invoice ? proc::Invoice : proc::SubAC, false);
    if (!invoice) {
      GLO.SelectRunKind = SelectRun::Letters;
      GLO.RunFlag = 1;
    }
    std::string_view address = clip(MBR.EmailAddress.str());
    base::setClipboardText(address.empty() ? std::string_view("Member has no email address!") : address);
  } else if (c == id::Photo) {
    callOn(proc::Photo, false);
    w_.select(id::List);
    GLO.MULTIUSESTRG = std::string(clip(MBR.FirstName.str())) + " " + std::string(clip(MBR.LastName.str()));
  } else if (c == id::Notes2) {
    callOn(proc::Notes2, false);
    w_.select(id::List);
  } else if (c == id::Categories) startCategories(true);
  else if (c == id::Copy) copyAddress(true);
  else if (c == id::Email) email();
  else if (c == id::Cross) {
    ui::message(
        "This cross will appear if the selected member has been excluded |from Letter and/or Label print runs as "
        "defined in Update Members.",
        "Red cross...", Icon::Information);
    w_.select(id::List);
  } else if (c == id::HL || c == id::Tag) toggle(c == id::HL);
  else if (c == id::Help) ui::help("Browse members");
  else if (c == id::Close) w_.close();
  else return false;
  return true;
}

void MemberBrowse::run() {
  if (GLO.UserLevel > 1) w_[id::ReceiptsMenu].disable();
  for (ui::Key k : {ui::Key::F4, ui::Key::F5, ui::Key::F9, ui::Key::F10, ui::Key::F11}) w_.alert(id::List, k);
  static const std::pair<int, std::pair<const char*, ui::ImageMode>> kWallpapers[] = {
      {1, {"WinBG3.bmp", ui::ImageMode::Plain}},
      {2, {"WinBG2.bmp", ui::ImageMode::Plain}},
      {3, {"Wood.bmp", ui::ImageMode::Tiled}},
      {4, {"linen.jpg", ui::ImageMode::Tiled}}};
  for (auto& [n, picture] : kWallpapers)
    if (GLO.WALLPAPERONOFF == n) w_.background(picture.first, picture.second);
  const bool handicaps = CTRL.HANDICAPONOFF == 1;
  for (const char* c : {id::HandicapPrompt, id::HandicapNumber, id::HandicapString, id::HandicapDate})
    w_[c].hide(!handicaps);
  if (GLO.GST.value().isZero()) w_[id::Invoice].hide();
  offer(id::Print, proc::PrintOne);
  offer(id::Invoice, proc::Invoice);
  offer(id::SubAC, proc::SubAC);
  offer(id::Photo, proc::Photo);
  offer(id::Notes2, proc::Notes2);
  offer(id::Categories, proc::Categories);
  offer(id::SubsMenu, proc::SubsReceipts);
  offer(id::SundryMenu, proc::SundryReceipts);

  sortOrder_ = memberSortOrder(tab(), p_.BrowseFilter);
  members_.setOrder(memberBrowseOrder(sortOrder_));
  members_.start();
  phones_.start();
  while (auto e = w_.accept()) {
    if (e.is(ui::EventKind::Sized)) {
      fiber::post(t_.number(), ui::posted::Refresh);
      continue;
    }
    const bool refreshEvent = e.posted(ui::posted::Refresh);
    if (refreshEvent) layOutBrowse(w_, w_.placement().width, w_.placement().height);
    if (members_.take(e)) {
      if (e.control == id::List && e.kind != ui::EventKind::AlertKey) refresh(false);
      continue;
    }
    if (phones_.take(e)) continue;
    if (refreshEvent || e.is(ui::EventKind::OpenedWindow) || e.is(ui::EventKind::GainFocus)) {
      refresh(refreshEvent);
      continue;
    }
    handle(e);
  }
}

void BrowseMembers(fiber::Thread& t) {
  Panel p;
  auto& MBR = use<Members2>(t);
  auto& TYP = use<MTypes>(t);
  ui::Window w = browseMembersWindow(MBR, TYP, p);
  SingleInstance single(GLO.BrowseMembersThread, t);
  if (!single.first()) {
    // The running one came forward; this start ends at once.
    GLO.PRINTDEVICEYN = 0;
    t.CallRequest = NoRequest;
    t.CallResponse = RequestCancelled;
    return;
  }
  p.BrowseFilter = browseFilterFrom(defaults().REPORTFILTER.str());
  FileUses uses(use<Cats>(t), use<DEFAULTS>(t), use<MPhones>(t), TYP, MBR, use<SubsRC>(t), use<SundryRC>(t));
  {
    MemberBrowse browse(t, w, p);
    browse.setUp();
    if (w.open()) browse.run();
  }
  uses.release();
  GLO.PRINTDEVICEYN = 0;
}

}  // namespace

void registerMembersbrowse() { fiber::registerProcedure("BrowseMembers", BrowseMembers); }

}  // namespace qv
