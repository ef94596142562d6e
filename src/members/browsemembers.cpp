// BrowseMembers: the club's members in one of 27 orders or selections (21
// tabs, three of them split by the status radios), the selected member's
// panel with phones and receipt totals, and the commands on the member.
#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/memberreceipts.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/memberpanel.h"
#include "members/browsemembers_window.h"
#include "members/membersbrowse.h"
#include "runtime/base/cooperative.h"
#include "runtime/base/launch.h"
#include "runtime/db/changes.h"
#include "runtime/db/errors.h"
#include "runtime/db/view.h"
#include "runtime/expr/bindings.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using namespace memberbrowse;  // NOLINT: the browse and its window are one procedure

namespace {

using base::clip;
using ui::Icon;

constexpr int kGrey = 8421504, kLightYellow = 8912121, kGreen = 65280, kRed = 255;
constexpr double kChangeLevel = 2.0;  // the highest access level that may change members
constexpr std::size_t kStack = 25000;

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
        receipts_(t) {}

  void setUp();
  void run();

 private:
  // refresh
  void refresh(bool rebuildLists, bool resetMembers = false);
  void rebuildLists();
  void updatePanel();
  void loadType();
  void sheetEvent(const ui::Event& e);
  int tab() { return std::clamp(control(id::Sheet).choice(), 1, 21); }
  // A control of the window by its id, found once: the refresh sets a
  // score of them at every event.
  ui::Control& control(const char* id) {
    ui::Control*& c = controls_[id];
    if (!c) c = &w_[id];
    return *c;
  }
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
  MemberReceipts receipts_;
  // The member type last read for the panel, as read, and the type file's
  // change count then: the next member of the same type takes it from here
  // while the file did not change, without taking the file's lock.
  MTypes typeKept_;
  std::string typeFor_;
  std::uint64_t typeSeen_ = 0;
  bool typeValid_ = false;
  std::int32_t listsFor_ = -1;  // the member the dependent lists were built for
  std::int32_t phonesFor_ = 0;
  int sortOrder_ = 0;
  // A click on a tab tells of it twice, the tab changing and then the new
  // page, queued together. The turn (base::eventTurn) and the tab the first
  // one's refresh showed; `tabShownBefore_` is that as the event now handled
  // found it (0: the event before it was another).
  std::uint64_t tabShownTurn_ = 0, tabShownBefore_ = 0;
  int tabShown_ = 0;
  expr::Bindings names_;
  std::unordered_map<const char*, ui::Control*> controls_;  // by the id's own pointer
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
    r.cell(MBR.TagMember == 1 ? 1 : 0).cell(MBR.LastName, name).cell(MBR.FirstName, name).cell(MBR.MIDDLENAME, name);
    r.cell(MBR.SALUTATION, name).cell(MBR.MemberNumber, number).cell(MBR.MemberType, type);
  };
  // A member record is wide: the page reads what the rows show.
  members_.shows(MBR.Active, MBR.HL, MBR.SpareDate1, MBR.TagMember, MBR.LastName, MBR.FirstName, MBR.MIDDLENAME,
                 MBR.SALUTATION, MBR.MemberNumber, MBR.MemberType);
  // The window's own refresh reads the list when it comes forward (run()).
  members_.onFocus = BrowseCore::OnFocus::Nothing;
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
    r.cell(MPH.DESCRIPTION).cell(MPH.PhoneNumber).cell(MPH.PHONEEXTENSION);
  };
  phones_.setOrder({.key = &MPhones::MEMBERIDKEY, .rangeEquals = {expr::Ref::of(&phonesFor_)}, .locator = false});
}

// The receipt totals of the selected member from the files as they are now,
// in exact decimals. False (after warning 35) when a file cannot be read.
bool MemberBrowse::receiptsNow(base::Decimal& subs, base::Decimal& sundry) {
  if (receipts_.totals(MBR.MemberID, subs, sundry)) return true;
  w_.close();
  return false;
}

void MemberBrowse::loadType() {
  // The joined member type; the effective fee stands in its fee. The buffer
  // is set every time: the commands' procedures use it too.
  const std::uint64_t now = db::changeCountThisTurn(TYP);
  if (typeValid_ && now == typeSeen_ && MBR.MemberType.str() == typeFor_) {
    TYP.buffer() = typeKept_;
  } else {
    db::clear(TYP);
    int rc = 0;
    if (!MBR.MemberType.empty()) {
      TYP.MemberType = MBR.MemberType.str();
      rc = db::get(TYP, MTypes::MEMBERTYPEKEY);
      if (rc != 0) db::clear(TYP);
    }
    // A type that could not be read (a busy file) is read again next time.
    typeValid_ = now != 0 && (rc == 0 || rc == db::RecordNotFound);
    typeKept_ = TYP.buffer();
    typeFor_ = MBR.MemberType.str();
    typeSeen_ = now;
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
  control(id::Photo).hide(MBR.PHOTOIMAGEPATH.empty());
  {
    // One character is left as it was.
    int notes = base::len(base::leftTrim(MBR.HONOURSAWARDS.str()));
    if (notes > 1) control(id::Notes2).unhide();
    else if (notes == 0) control(id::Notes2).hide();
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
  control(id::ActiveArrow).hide(!(active && MBR.SPAREBYTE1 == 0));
  control(id::RetainArrow).hide(!(active && MBR.SPAREBYTE1 == 1));
  control(id::InactiveArrow).hide(active || members_.empty());
  const base::Date today = base::Clock::today(), reminder = MBR.SpareDate1;
  control(id::ReminderPrompt).hide(reminder <= 0);
  control(id::ReminderGreen).hide(!(reminder != 0 && reminder == today));
  control(id::ReminderRed).hide(!(reminder > 0 && reminder < today));
  control(id::Cross).hide(!(MBR.EXCLUFROMMAILINGLABELS == 1 || MBR.EXCLUFROMLETTERS == 1));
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
  control(id::Invoice).hide(!(owing && gst));
  if (!owing) control(id::SubAC).hide();
  else if (gst) control(id::SubAC).unhide();
  control(id::Overridden).hide(MBR.SubOverride.value().isZero());
  control(id::DobPrompt).hide(CTRL.DOBOFF != 1);
  control(id::Dob).hide(CTRL.DOBOFF != 1);
  const bool numbered = MBR.MemberNumber >= 1;
  control(id::SubsReceipt).enable(numbered && fiber::available(proc::SubsReceipts));
  control(id::SundryReceipt).enable(numbered && fiber::available(proc::SundryReceipts));
  if (CTRL.HANDICAPONOFF == 1) control(id::HandicapPrompt).enable(MBR.HCap_Active == 1);
  p_.TOTALMEMBERS = members_.records();
}

// Any event of the sheet: the buttons and radios that belong to the tab,
// the status, the title; a change of tab shows the new order.
void MemberBrowse::sheetEvent(const ui::Event& e) {
  const int n = tab();
  const bool byStatus = n <= 3;
  control(id::HL).enable(byStatus);
  control(id::Tag).enable(byStatus);
  if (byStatus) {
    control(id::Active).unhide();
    control(id::Inactive).unhide();
  } else if (n <= 18) {
    p_.BrowseFilter = "All";
    control(id::Active).hide();
    control(id::Inactive).hide();
  }
  w_.title(memberBrowseTitle(n));
  // The new page right after the tab changing, in the same turn: nothing ran
  // between them and every file was looked at once, so the window stands as
  // the first one's refresh left it.
  if (e.kind == ui::EventKind::NewSelection && tabShownBefore_ != 0 && tabShownBefore_ == base::eventTurn() &&
      tabShown_ == n)
    return;
  // The refresh shows the window's values as it ends.
  if ((e.kind == ui::EventKind::Accepted || e.kind == ui::EventKind::NewSelection ||
       e.kind == ui::EventKind::TabChanging || e.kind == ui::EventKind::Selected) &&
      !w_.acceptingAll()) {
    refresh(false);
    if (e.kind == ui::EventKind::TabChanging && w_.isOpen()) {
      tabShownTurn_ = base::eventTurn();
      tabShown_ = n;
    }
  } else {
    w_.display();
  }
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
  bool readFailed = false;
  if (RefusedForReceipts(receipts_, MBR.MemberID, &readFailed)) {
    if (readFailed) w_.close();
    else afterCommand(true);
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
  if (subscription) {
    // F10 hands over the member's payments and fee as the button does.
    GLO.TOTALSUBSPAID = p_.TOTALSUBSPAID;
    GLO.TYPEFEE = TYP.SUBSCRIPTIONFEE.value();
  }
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
  std::string_view address = MBR.EmailAddress.str();
  // Encoded: a stored address can add no header, attachment or recipient.
  if (!address.empty()) base::shellOpen(base::mailtoLink(address));
  else ui::message("No e-mail address entered for this member.", p_.FORMATBOTHNAME, Icon::Cross);
}

void MemberBrowse::photoKey() {
  if (MBR.PHOTOIMAGEPATH.empty()) {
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
  this->control(control).enable(fiber::available(procedure));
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
    GLO.MULTIUSESTRG = MBR.FirstName.str() + " " + MBR.LastName.str();
  if (e.selected(id::Photo) && MBR.PHOTOIMAGEPATH.empty()) {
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
    if (subs) {
      GLO.TOTALSUBSPAID = p_.TOTALSUBSPAID;
      GLO.TYPEFEE = TYP.SUBSCRIPTIONFEE.value();
    }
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
    std::string_view address = MBR.EmailAddress.str();
    base::setClipboardText(address.empty() ? std::string_view("Member has no email address!") : address);
  } else if (c == id::Photo) {
    callOn(proc::Photo, false);
    w_.select(id::List);
    GLO.MULTIUSESTRG = MBR.FirstName.str() + " " + MBR.LastName.str();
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
  else return false;
  return true;
}

void MemberBrowse::run() {
  if (GLO.UserLevel > 1) control(id::ReceiptsMenu).disable();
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
  if (GLO.GST.value().isZero()) control(id::Invoice).hide();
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
  // The phones listed first are the selected member's (the list's first
  // page has put that member in the buffer), not those of no member.
  phonesFor_ = MBR.MemberID;
  phones_.start();
  while (auto e = w_.accept()) {
    tabShownBefore_ = std::exchange(tabShownTurn_, 0);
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
