/*
 * Builds the frame's whole menu bar and toolbar on its window, together with a map that says what
 * each control does when it is chosen. Every control's id is derived from its visible text, and
 * that id ties the control to its entry in the map, so wording and ids change together. One
 * builder is passed from section to section in a fixed order, because it numbers repeated texts as
 * it meets them. The hooks attached to entries do not run while the menus are built; they set
 * shared GLO fields later, so that one procedure can serve several items. The finished map goes
 * back to the caller, whose gating passes walk it to enable and disable controls.
 */
#include "frame/menus.h"

#include <cctype>
#include <optional>

#include "common/exportguard.h"
#include "common/globals.h"
#include "runtime/base/folder.h"
#include "runtime/ui/control.h"
#include "runtime/ui/window.h"

namespace qv {

// Keeps only letters and digits, with their case, after a leading question mark: "Program
// Def&aults" gives "?ProgramDefaults". Accelerators, spaces and punctuation can therefore move
// freely, but changing a word changes the id, and whatever refers to the control by its old id no
// longer finds it.
std::string ControlIdFor(std::string_view text) {
  std::string id = "?";
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) id += c;
  return id;
}

namespace {

using ui::Window;

// Builds the menus in order, numbering a text's later appearances.
class Builder {
 public:
  explicit Builder(Window& w) : w_(w) {}

  // Returns the id, which the caller passes as the parent of the items below it, so a menu has to
  // be declared before its contents. An empty parent puts the menu on the bar itself.
  std::string menu(std::string_view parent, std::string_view text, std::string_view status = {}) {
    std::string id = idFor(text);
    ui::Control& c = w_.menu(id, text, parent);
    if (!status.empty()) c.statusText(status);
    // Indexing alone creates a default entry, so a menu is in the map even if no flag is ever set
    // on it.
    actions_[id];
    return id;
  }
  // Both the control and its map entry are made here, under the same id. The other item helpers
  // call this first and then fill in the entry, so a plain item keeps the default kind and has no
  // procedure.
  FrameAction& item(std::string_view menu, std::string_view text, std::string_view status = {}) {
    std::string id = idFor(text);
    ui::Control& c = w_.item(std::string(menu), id, text);
    if (!status.empty()) c.statusText(status);
    // Remembered so that start() can reach the control again; the returned entry does not hold its
    // own id.
    last_ = id;
    return actions_[id];
  }
  // An item that starts (or calls in-line) a procedure.
  FrameAction& start(std::string_view menu, std::string_view text, std::string_view procedure,
                     std::string_view status = {}, ActionKind kind = ActionKind::Start) {
    // The procedure goes to two places: the entry, which says what to run, and the control, whose
    // availability depends on that procedure being registered.
    FrameAction& a = item(menu, text, status);
    a.kind = kind;
    a.procedure = procedure;
    w_[last_].procedure(procedure);
    return a;
  }
  // The text for a missing topic comes before the status text, so a caller that wants a status has
  // to spell out the former even when it is the default.
  FrameAction& help(std::string_view menu, std::string_view text, std::string_view topic,
                    std::string_view notFound = "Not Found", std::string_view status = {}) {
    FrameAction& a = item(menu, text, status);
    a.kind = ActionKind::Help;
    a.topic = topic;
    a.notFound = notFound;
    return a;
  }
  // For commands the frame carries out itself. A procedure assigned to the returned entry is not
  // yet known to the control; the closing pass of DeclareFrameMenus passes it on.
  FrameAction& frame(std::string_view menu, std::string_view text, std::string_view status = {}) {
    FrameAction& a = item(menu, text, status);
    a.kind = ActionKind::Frame;
    return a;
  }
  FrameAction& tool(std::string_view tip, std::string_view icon, std::string_view procedure = {}) {
    // The "Tb" prefix keeps a button apart from a menu item of the same text: "Browse Members" is
    // "?BrowseMembers" in the menu and "?TbBrowseMembers" on the toolbar. Buttons bypass idFor, so
    // a repeated tip gets no number and would share one entry; tips must be unique.
    std::string id = "?Tb" + ControlIdFor(tip).substr(1);
    ui::Control& c = w_.button(id, "").icon(icon).tip(tip).statusText(tip).parent(ui::kToolbar);
    FrameAction& a = actions_[id];
    // Naming a procedure is what makes the button a Start action; without one it becomes the
    // frame's own command.
    if (!procedure.empty()) {
      c.procedure(procedure);
      a.kind = ActionKind::Start;
      a.procedure = procedure;
    } else {
      a.kind = ActionKind::Frame;
    }
    return a;
  }
  void separator(std::string_view menu) { w_.separator(std::string(menu)); }
  FrameAction& action(std::string_view id) { return actions_[std::string(id)]; }
  // Moves the map out, so this comes last: the builder has no entries to offer afterwards.
  std::map<std::string, FrameAction> take() { return std::move(actions_); }

 private:
  // The first use of a text gets the bare id and later ones a number from 2 up. "&Window Envelope"
  // is declared twice, giving "?WindowEnvelope" and then "?WindowEnvelope2". Menus and items share
  // the count, so a new item whose text repeats a later one takes the bare id and shifts the
  // numbers after it.
  std::string idFor(std::string_view text) {
    std::string base = ControlIdFor(text);
    int n = ++seen_[base];
    return n == 1 ? base : base + std::to_string(n);
  }
  Window& w_;
  std::map<std::string, int> seen_;
  // Callers hold references and pointers to entries while adding more. A std::map keeps its
  // elements in place on insertion; a container that relocates them would leave those references
  // dangling.
  std::map<std::string, FrameAction> actions_;
  std::string last_;
};

// The exports start on a fresh file: an old one would be taken for the new.
void removeIfThere(const char* name) {
  if (base::fileExists(name)) base::removeFile(name);
}

void declareFile(Builder& b) {
  std::string file = b.menu("", "&File");
  std::string setup = b.menu(file, "Program &Setup");
  // The two flags answer different questions: levelGated turns a control off for user level 4,
  // childGated turns it off while an MDI child window is open.
  b.action(setup).levelGated = b.action(setup).childGated = true;
  b.frame(setup, "Program Def&aults").procedure = "Win_Preferences";
  std::string display = b.menu(setup, "&Display Preference");
  b.frame(display, "&Select Wallpaper").procedure = "Win_WallpaperSelection";
  b.frame(display, "Display &Toolbar");
  b.frame(display, "&Hide Toolbar");
  b.frame(setup, "P&rint Setup ...", "Setup printer");
  // The frame enables this item only when password protection is on. The limit of 1.0 is tighter
  // than the 2.0 used on the other limited items. A levelGated flag would be wrong here, since the
  // level pass runs after that setting and would enable the item again for levels 1 to 3.
  b.start(setup, "&Authorize Passwords", "BrowseAuthorisedUsers").limit = 1.0;

  std::string exp = b.menu(file, "&Export Data ");
  b.action(exp).levelGated = b.action(exp).childGated = true;
  // Makes the hook for one export. The hook outlives this function, so it captures by value; the
  // file name is a bare pointer, which is sound because each caller passes a string literal.
  auto exportRun = [](CsvKind kind, const char* file, std::optional<SelectRun> runKind) {
    return [=] {
      GLO.CSVKind = kind;
      GLO.SelectionAccepted = 1;
      // The file of an export still open is left to it; the new one will
      // refuse to start.
      if (ExportGuard::running().empty()) removeIfThere(file);
      // Without a run kind the earlier selection kind stays as it was. Only the subscription
      // receipts export passes none.
      if (runKind) GLO.SelectRunKind = *runKind;
    };
  };
  // A pointer instead of a reference, because it is moved on to each export in turn.
  FrameAction* a = &b.start(exp, "Create a Mail Merge file (CSV file)", "ProcessCreateMembersCSV");
  a->limit = 2.0;
  a->before = exportRun(CsvKind::MailMerge, "merge.csv", SelectRun::MailMerge);
  a = &b.start(exp, "Exp&ort Data. (Create CSV file of members)", "WIN_CSVselectFields");
  a->limit = 2.0;
  a->before = exportRun(CsvKind::Export, "export.csv", SelectRun::ExportData);
  a = &b.start(exp, "Export Subscription Receipts to CSV file", "ProcessSubReceiptsCSV");
  a->limit = 2.0;
  a->before = exportRun(CsvKind::SubsReceipts, "subcsv.csv", std::nullopt);
  // Starts the same procedure as the mail merge item; what tells the two runs apart is the CSVKind
  // and SelectRunKind set by the hook.
  a = &b.start(exp, "Export Email (Members email address to CSV file)", "ProcessCreateMembersCSV");
  a->limit = 2.0;
  a->before = exportRun(CsvKind::Email, "exprtm.csv", SelectRun::ExportEmail);
  b.help(exp, "Help on Data Export", "Export files to *.csv");
  b.frame(file, "Run Export to CSV text Utility");
  b.separator(file);
  b.frame(file, "E&xit", "Exit this application");
}

// These entries have no procedure, so the closing pass skips them and the control id is all that
// distinguishes one command from another.
void declareEdit(Builder& b) {
  std::string edit = b.menu("", "&Edit");
  b.frame(edit, "Cu&t", "Remove item to Windows Clipboard");
  b.frame(edit, "&Copy", "Copy item to Windows Clipboard");
  b.frame(edit, "&Paste", "Paste contents of Windows Clipboard");
}

void declareMembers(Builder& b) {
  std::string m = b.menu("", "&Members");
  // Carries no gate flag, so the level gate leaves member browsing open to level 4, unlike the
  // receipts, letters and events below.
  b.start(m, "Browse &Members", "BrowseMembers", "Browse Membership List");
  b.start(m, "Browse &Subscription Receipts", "BrowseSubscriptionRC", "Browse Subscription Receipts").levelGated =
      true;
  b.start(m, "Browse Sundry &Receipts", "BrowseSundryRC", "Browse Sundry Receipts").levelGated = true;
  FrameAction& letters = b.start(m, "Browse &Letters/Invoices (templates)", "BrowseLetters", "Review letters.");
  letters.levelGated = true;
  // RunFlag is shared with the letter reports, which set it to 1. Clearing it here keeps a value
  // left by an earlier print run from carrying over into the browse.
  letters.before = [] { GLO.RunFlag = 0; };
  b.start(m, "Browse &Events", "BrowseEvents", "Browse Club Events").levelGated = true;
  // Left without a level flag because the handicap setting in the defaults decides whether it is
  // enabled. ApplyDefaults runs the level pass afterwards, and a flagged item would be switched
  // back on for levels 1 to 3 even with handicaps off.
  b.start(m, "Browse &Handicaps", "BrowseHandicaps");
  FrameAction& stats = b.frame(m, "&View Statistics", "Current statistics");
  stats.procedure = "StatCountTypes";
  stats.levelGated = stats.childGated = true;

  std::string c = b.menu("", "&Contacts");
  b.start(c, " Browse C&ontacts    ", "BrowseContacts");
}

// Takes the id of the Reports menu, which has to exist already.
void declareMemberLists(Builder& b, const std::string& reports) {
  std::string ml = b.menu(reports, "&Members List", "Print a Members list.");
  // Sets the run kind and also clears the two option flags. The other hooks in this menu set the
  // run kind alone, so the flags then keep whatever an earlier run left in them.
  auto list = [](SelectRun kind) {
    return [kind] {
      GLO.SelectRunKind = kind;
      GLO.AllowRangeOptions = 0;
      GLO.ShowOverrideOptions = 0;
    };
  };
  b.start(ml, "&Low Detail (single line)", "Rpt_MemLowDetail", "Print a single line report.").before =
      list(SelectRun::MembersList);
  b.start(ml, "&Med. Detail (multi line)", "Rpt_MemMedDetail").before = list(SelectRun::MembersList);
  b.start(ml, "&High Detail (multi line)", "Rpt_MemHighDetail", "Print a multi-line report.").before =
      list(SelectRun::MembersList);
  b.start(ml, "&Grouped by Area (by Street Code)", "Rpt_MemLowDetail_ByStreetCode").before =
      list(SelectRun::StreetCode);
  b.start(ml, "Members with an alternative address name", "Rpt_WithALTERNATIVEaddress");
  b.start(ml, "Members Memo/Reminder Report", "Rpt_MemoList").before = [] { GLO.SelectRunKind = SelectRun::MemoList; };
  b.start(ml, "Members Notes Report", "Rpt_MemberNotes");
  b.start(ml, "Members by Date &Joined   (Term of membership)", "Rpt_MembersByDateJoined").after = [] {
    GLO.SelectRunKind = SelectRun::Invoices;
  };
  b.start(ml, "Members by Date Joined for a Selected Month only", "Rpt_MembersDateJoinedForSelMonth");
  b.start(ml, "Membership &Register", "Rpt_MembershipRegister");
  b.start(ml, "Membership by Member &Number", "Rpt_MembershipByNumber");
  b.start(ml, "Membership Grouped by Member Type", "Rpt_MemGroupedByType");
  b.start(ml, "&Birthdays for a selected Month", "Win_BirthMonthSelection").before = [] {
    GLO.SelectRunKind = SelectRun::NameBadges;
  };
  b.start(ml, "Birthdays for the full Year", "Rpt_Birthdays_FullYear");
  b.start(ml, "&Phone List (All members with a phone number)", "Rpt_PhoneBook");
  b.start(ml, "Phone List (Single line  Home-Work-Mobile-email)", "Rpt_PhoneListSingleLine");
  b.start(ml, "Phone List by Selection (ie. using Select and Sort)", "Rpt_PhoneBookSelSort");
  b.start(ml, "Phone List grouped by Area (by Street Code)", "Rpt_PhoneBookStreetCode");
  b.start(ml, "&E-Mail List  (All members with an e-mail address)", "Rpt_EmailListing");
  b.start(ml, "E-Mail List by Selection (ie. using Select and Sort)", "Rpt_EmailSelSort");
  // The ampersand and apostrophe drop out, giving "?Handicaps". Like the browse item, this menu
  // follows the handicap setting and so has no level flag.
  std::string hc = b.menu(ml, "Handic&ap's");
  b.start(hc, "List by Score (&Number)", "Rpt_HC_ByScoreNumber");
  b.start(hc, "List by Score (&Text)", "Rpt_HC_ByScoreText");
  b.start(hc, "List by &Name", "Rpt_HC_ByName");
  b.start(hc, "List by &Date", "Rpt_HC_ByDate");
  b.start(hc, "Revise By &Score", "Rpt_HC_ReviseByScore");
  b.start(hc, "Revise By &Date Range", "Rpt_HC_ReviseByDateRange");
}

void declareReports(Builder& b) {
  std::string r = b.menu("", "&Reports");
  // One flag on the top menu covers level 4 for all the reports, so the entries below carry only
  // the flags that concern open child windows.
  b.action(r).levelGated = true;
  declareMemberLists(b, r);

  std::string types = b.menu(r, "Membership Count by &Types");
  b.start(types, "&All Members (Both)", "Rpt_MT_All_MembersPerType");
  b.start(types, "Acti&ve only", "Rpt_MT_Active_MembersPerType");
  b.start(types, "&Inactive only", "Rpt_MT_Inactive_MembersPerType");

  std::string bal = b.menu(r, "     Subscription Balance Reports");
  b.start(bal, "All members or a Selection only.", "Rpt_SubscriptionBalancesReport").before = [] {
    GLO.SelectRunKind = SelectRun::SubscriptionBalances;
  };
  b.start(bal, "Exclude All Zero Balances", "Rpt_SubscriptionBalancesRpt_NonZeroOnly");
  b.start(r, "     Members &with a Subscription Override", "Rpt_MemHasSubOverride");

  std::string subs = b.menu(r, "S&ubscription Receipts");
  b.start(subs, "&All Subscriptions by Receipt (full listing)", "Rpt_SubscriptionALLRC",
          "Print all the subscription receipts.");
  b.start(subs, "All Subscription Receipts by &Name", "Rpt_SubscriptionALLByName");
  b.start(subs, "&For a Selected Member Type only", "Rpt_SubscriptionRCByType");
  b.start(subs, "&For a Selected Payment Method only", "Rpt_SubscriptionBySelPaymentType");
  b.start(subs, "For a Selected &Date Range only", "Rpt_SubsDateRangeRC");
  b.start(subs, "F&or a Selected Range only", "Rpt_SubscriptionRangeRC");
  b.start(subs, "Cancelled receipt&s only", "Rpt_SubscriptionCancelledRC", "Print the cancelled receipts only.");
  b.start(subs, "&Members with a zero subscription receipt total.", "Rpt_MemNoSubsPaid");

  // Several texts here repeat those of the subscription menu, so these controls get numbered ids:
  // the payment method item becomes "?ForaSelectedPaymentMethodonly2". Swapping the two blocks
  // would swap the ids as well.
  std::string sun = b.menu(r, "Su&ndry Receipts");
  b.start(sun, "&All Sundry Receipts (full listing)", "Rpt_SundryALLRC", "Print all the sundry receipts.");
  b.start(sun, "All Receipts by &Name", "Rpt_SundryALLRCbyName");
  b.start(sun, "&For a Selected Item only", "Rpt_SundryBySelectedItem");
  b.start(sun, "&For a Selected Payment Method only", "Rpt_SundryBySelPaymentType");
  b.start(sun, "For a Selected &Date Range only", "Rpt_SundryDateRangeRC");
  b.start(sun, "F&or a Selected Range only", "Rpt_SundryRangeRC");
  b.start(sun, "Cancelled receipt&s only", "Rpt_SundryCancelledRC", "Print the cancelled receipts only.");
  b.start(sun, "Sundry &Revenue Items", "Rpt_ListRevenueTypes", "Print a list of the sundry payment types.");

  // Becomes "?Contacts2", because the Contacts menu on the bar was declared earlier and holds the
  // bare id.
  std::string con = b.menu(r, "C&ontacts");
  b.start(con, "&All Contacts", "Rpt_AllContacts");
  b.start(con, "&Most Frequent Only", "Rpt_AFrequentContacts");

  std::string st = b.menu(r, "&Statistics and Valuations");
  b.action(st).childGated = true;
  // Started by the frame, through the one guard of statistics runs.
  b.start(st, "&General Statistics", "StatCountTypes", "Print Current Statistics", ActionKind::Frame);
  b.start(st, "&Valuation of All Subscription fees", "Rpt_Statistics_ValuationOfSubscriptionsFull");
  b.start(st, "&Valuation Subscription fees by Selection", "Rpt_Statistics_ValuationOfSubscriptionsSelection").before =
      [] { GLO.SelectRunKind = SelectRun::SubscriptionValuation; };

  std::string integ = b.menu(r, "Data &Integrity or Status Check");
  b.start(integ, "Data Integrity Check", "Win_Integrity", {}, ActionKind::Inline);
  b.start(integ, "Member Status Check", "Rpt_Statistics_TestValidation");

  std::string ev = b.menu(r, "&Events");
  b.start(ev, "&Events short list", "Rpt_EventsShort", "Print a single line report.");
  b.start(ev, "&List Events in detail", "Rpt_EventsLong", "Print a multi-line report.");
  b.start(r, "     Mem&ber Types", "Rpt_ListMemberTypes", "Print a list of the member types.");
  b.start(r, "     Categ&ory Types", "Rpt_ListCategories", "Print a list of the member categories.");
  b.start(r, "     &Asset Register", "Rpt_AssetList");

  // The counterpart of the hook on the letters browse: RunFlag is 1 for a print run and 0 for
  // browsing. The kind separates ordinary letters from tax invoices.
  auto letters = [](SelectRun kind) {
    return [kind] {
      GLO.SelectRunKind = kind;
      GLO.RunFlag = 1;
    };
  };
  std::string normal = b.menu(r, "Letters/Sub advice N&ormal format");
  b.action(normal).childGated = true;
  b.start(normal, "&Window Envelope", "Rpt_LettersNormalWindowEnv", "Print a letter in normal format.").before =
      letters(SelectRun::Letters);
  b.start(normal, "&Plain Envelope", "Rpt_LettersNormal").before = letters(SelectRun::Letters);
  std::string account = b.menu(r, "Letters/Sub advice A&ccount format");
  b.action(account).childGated = true;
  b.start(account, "&Window Envelope", "Rpt_LettersACFormatWindowEnv", "Print a letter in account format.").before =
      letters(SelectRun::Letters);
  b.start(account, "&Plain Envelope", "Rpt_LettersACFormat").before = letters(SelectRun::Letters);
  // The child flag sits on the two invoice items and not on this menu. ApplyDefaults disables the
  // menu when the GST rate is not above zero, and a flag here would let the child pass enable it
  // again as soon as the last child window closed.
  std::string gst = b.menu(account, "GST Tax Invoices (subscription)");
  FrameAction& small = b.start(gst, "Small GST Tax Invoices ", "Rpt_Tax_Invoices");
  small.before = letters(SelectRun::Invoices);
  small.childGated = true;
  FrameAction& large = b.start(gst, "Large GST Tax Invoices ", "Rpt_Tax_InvoicesPlus");
  large.before = letters(SelectRun::Invoices);
  large.childGated = true;
  b.help(account, "Help on GST Tax Invoices", "Printing Tax Invoices");
  b.frame(account, "Using Mail Merge");

  std::string labels = b.menu(r, "Print &Labels");
  // Labels and name badges start the same procedure, so the run kind set by the hook is what
  // separates them.
  b.start(labels, "&Mailing Labels", "StartLabelPrintRun", "Print mailing labels.").before = [] {
    GLO.SelectRunKind = SelectRun::Labels;
  };
  b.start(labels, "&Name Badges", "StartLabelPrintRun", "Print Name Badges").before = [] {
    GLO.SelectRunKind = SelectRun::NameBadges;
  };
  b.start(labels, "          &Label Types", "Rpt_LabelTypes");
  b.start(r, "Membership Application Forms", "Rpt_ApplicationForm");
  b.help(r, "Help on Reports", "Reports");
}

void declareMaintenance(Builder& b) {
  std::string m = b.menu("", "M&aintenance");
  b.action(m).levelGated = true;
  std::string types = b.menu(m, "&Member/CategoryTypes");
  b.start(types, "Member &Types", "BrowseMembershipTypes", "Review membership types.");
  b.start(types, "&Category Types", "BrowseCategories", "Review member catergories.").before = [] {
    // The flag is shared state, so it is cleared on each start from here; otherwise a view-only
    // setting made elsewhere would still hold.
    GLO.CategoriesViewOnly = 0;
  };
  // The child pass enables flagged items again when the last child window closes, whatever the
  // level. That is why ApplyChildGating then disables the mass update once more for level 3.
  b.start(types, "Mass &Update of Member Types", "Win_WarnConvertmemType").childGated = true;
  b.start(m, "&Sundry Revenue Items", "BrowseRevenueTypes", "Review Revenue types.");
  b.start(m, "&Asset Register", "BrowseAssetRegister");
  b.start(m, "Bro&wse Labels", "BrowseLabels", "Review labels.");

  std::string roll = b.menu(m, "&Periodical Rollover", "Subscription Year or Period Rollover.");
  b.action(roll).childGated = true;
  // The only numbered step without a level limit: it prints instructions, while the steps after it
  // change data. The order of the steps is given by their texts alone; no entry depends on
  // another.
  b.start(roll, "Step &1.  Print Rollover Instructions (Do this first).", "Rpt_RolloverReminders");
  b.start(roll, "Step &2.  Purge All Subscription Receipts", "Win_WarnDelSubs", "Remember to do Part 2 also.").limit =
      2.0;
  b.start(roll, "Step &3.  Reset members to Inactive", "Win_WarnToInactiveStatus", "Remember to do Part 1 also.")
      .limit = 2.0;
  b.start(roll, "Step &4.  Purge All Sundry Receipts", "Win_WarnDelSundry", "Delete old for new.").limit = 2.0;
  std::string other = b.menu(roll, "Other optional Rollover actions");
  // A view-only user (level 3) can make no changes: these two passes change
  // every member, so they get the level test of the other rollover steps.
  b.start(other, "Remove (zero) all Subscription fee Overrides", "ProcessZeroOverrides").limit = 2.0;
  // Handled by the frame, so the procedure is set on the entry and reaches the control in the
  // closing pass.
  FrameAction& monthly = b.frame(other, "To Inactive for a Selected Month (Monthly Subscriptions Only)");
  monthly.procedure = "ProcessMonthlyInactive";
  monthly.limit = 2.0;
  b.help(roll, "Help on Periodical Rollover", "Subscription rollover");

  std::string tag = b.menu(m, "&Tag/Highlight Members (Override)");
  b.action(tag).childGated = true;
  b.start(tag, "&Un-Tag ALL Members", "ProcessUnTagAllMembers").limit = 2.0;
  b.start(tag, "&Tag ALL Members", "ProcessTagAllMembers").limit = 2.0;
  b.item(tag, "Save the Current Tagged State");
  b.item(tag, "Load Last Saved Tagged State");
  // Swapping and unhighlighting change every member as tagging all does, so
  // a view-only user is refused them too.
  b.start(tag, "&Swap Tagging", "ProcessSwapTagging").limit = 2.0;
  b.start(tag, "&Remove ALL Highlighting", "ProcessRemoveHighlighting").limit = 2.0;
  b.help(tag, "Tag/Highlight Override Help", "Tag override");

  std::string status = b.menu(m, "Status &Override", "Not normally used.");
  b.action(status).childGated = true;
  b.start(status, "&Make  ALL Members ACTIVE ?", "Win_WarnToActiveStatus", "For special use only!").limit = 2.0;
  b.start(m, "Club &Details", "BrowseClubDetails").limit = 2.0;
  b.frame(m, "Member Number Register");
  std::string backup = b.menu(m, "Backup/Restore Data");
  // The enclosing menu has the same text and was declared first, so this item is
  // "?BackupRestoreData2". Code that means the command and not the menu needs the number.
  FrameAction& bup = b.frame(backup, "&Backup/Restore Data");
  bup.limit = 2.0;
  bup.childGated = true;
  b.help(backup, "Help on Backup/Restore", "Backup Data", "Not found");
}

void declareWindowAndHelp(Builder& b) {
  std::string w = b.menu("", "&Window", "Create and Arrange windows");
  // These three work the other way round from childGated items: ApplyChildGating enables them only
  // while a child window is open, so they must not carry that flag.
  b.frame(w, "T&ile", "Make all open windows visible");
  b.frame(w, "&Cascade", "Stack all open windows");
  b.frame(w, "&Arrange Icons", "Align all window icons");

  std::string h = b.menu("", "&Help", "Windows Help");
  std::string ph = b.menu(h, "Program Help          ");
  // The help file's table of contents and its index are pages of their own.
  b.help(ph, "Main Help Contents", "contents", "Not Found", "View the contents of the help file");
  b.help(ph, "Main Help Index...", "index", "Not Found", "View the help index");
  b.help(ph, "Quick Help", "Quick Help", "Not found");
  b.help(ph, "Browse Members tour", "Browse members window tour", "Not found");
  b.help(ph, "User Tutorial", "User Tutorial", "Not found");
  b.start(h, "&About ", "Win_About", "About this application.");
}

void declareToolbar(Builder& b, Window& w) {
  b.tool("View Calendar", "calendar.png");
  b.tool("Browse Asset Register", "asset.png", "BrowseAssetRegister").levelGated = true;
  b.tool("Browse Contacts", "contacts.png", "BrowseContacts");
  FrameAction& bup = b.tool("Backup/Restore all data files", "backup.png");
  bup.levelGated = true;
  // Added straight to the window and not through the builder, so it has no entry and the gating
  // passes leave it alone. Main reads the club name before it builds the menus.
  w.string(ids::ClubName, GLO.ClubName).parent(ui::kToolbar).cursor("hand").at(0, 0, 200, 0);
  b.tool("Browse Letters/Invoices (templates)", "letters.png", "BrowseLetters").levelGated = true;
  // The literal must match the id that tool() derived from the tip. A mismatch raises no error:
  // action() would create a new entry with no button behind it, and the hook would never belong to
  // the real one.
  b.action("?TbBrowseLettersInvoicestemplates").before = [] { GLO.RunFlag = 0; };
  // The procedure is deliberately not passed to tool(), which would make this a Start action and
  // go round the frame's guard of statistics runs. No child flag either: GateStatsTool decides
  // from the level and from whether a statistics window is open.
  FrameAction& stats = b.tool("View Statistics", "stats.png");
  stats.procedure = "StatCountTypes";
  stats.levelGated = true;
  w[ids::TbViewStatistics].procedure("StatCountTypes");
  b.tool("Browse Subscription Receipts", "subs.png", "BrowseSubscriptionRC").levelGated = true;
  b.tool("Browse Events", "events.png", "BrowseEvents").levelGated = true;
  b.tool("Browse Sundry Receipts", "sundry.png", "BrowseSundryRC").levelGated = true;
  b.tool("Browse Members", "members.png", "BrowseMembers");
}

}  // namespace

// The sections run in menu bar order, which also settles which of two equal texts gets the bare
// id. The caller has to keep the returned map alive as long as the frame runs, since Main points
// its FrameState at it.
std::map<std::string, FrameAction> DeclareFrameMenus(Window& w) {
  Builder b(w);
  declareFile(b);
  declareEdit(b);
  declareMembers(b);
  declareReports(b);
  declareMaintenance(b);
  declareWindowAndHelp(b);
  declareToolbar(b, w);
  auto actions = b.take();
  // An item the frame handles itself is still unavailable while the
  // procedure it leads to is not registered.
  for (auto& [id, a] : actions)
    if (a.kind == ActionKind::Frame && !a.procedure.empty()) w[id].procedure(a.procedure);
  return actions;
}

}  // namespace qv
