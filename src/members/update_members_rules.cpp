// The member form's field rules and its own buttons.
#include <algorithm>
#include <cctype>

#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/typenames.h"
#include "common/warnings.h"
#include "data/use.h"
#include "members/memberform.h"
#include "members/photo.h"
#include "members/update_members.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

constexpr std::size_t kBrowseCategoriesStack = 25000;

}  // namespace

bool MemberForm::onEvent(const ui::Event& e) {
  using ui::EventKind;
  if (phones_.take(e)) return true;
  const std::string& c = e.control;
  if (c == "?MBR:SALUTATION" && MBR.SALUTATION.str() == "None") {
    // "None" stands for no title.
    MBR.SALUTATION = "";
    w_.display(c);
  }
  if (c == "?MBR:MemberType") currentType_ = MBR.MemberType;
  if (e.kind == EventKind::Selected) {
    if (c == "?MBR:SPAREBYTE1") retainRule();
    if (c == "?MBR:Active" && request() != ViewRecord) statusOverrideQuestion();
    if (c == "?PhotoFile") displayPhoto();
    if (c == "?Refresh") {
      if (MBR.PHOTOIMAGEPATH.empty())
        ui::message("You must select an image first.|Use the [...] button below.", "Nothin to display...",
                    ui::Icon::Question);
      else
        displayPhoto();
    }
    return false;
  }
  if (e.kind != EventKind::Accepted) return false;
  if (c == "?MBR:FirstName") buildNameLine();
  else if (c == "?MBR:AltAddressName") w_["?AltAddressNote"].hide(MBR.AltAddressName.empty());
  else if (c == "?MBR:SubOverride") refresh();
  else if (c == "?MBR:SpareStrg3") w_["?ClearMemo"].hide(MBR.SpareStrg3.empty());
  else if (c == "?MBR:MemberNumber") memberNumberRule();
  else if (c == "?MBR:MemberType") memberTypeRule();
  else if (c == "?MBR:SPAREBYTE1") retainRule();
  else if (c == "?MBR:HCap_Active") handicapFields();
  else if (c == "?MBR:Active") {
    // The toggle moves the status text only; the retain box stays as it is.
    statusText_ = MBR.Active == 1 ? "Active" : "Inactive";
    w_.display("?StatusText");
  }
  else if (c == "?MBR:DOB") {
    if (MBR.DOB != 0) MBR.DAYOFBIRTH = static_cast<std::uint8_t>(base::dayOf(MBR.DOB));
  } else if (c == "?MBR:EmailAddress") {
    std::string lower = MBR.EmailAddress.str();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    MBR.EmailAddress = lower;
    w_.display(c);
  } else if (c == "?MoveDown") moveAddressDown();
  else if (c == "?CalDateJoin") calendar("?MBR:DateJoin", MBR.DateJoin);
  else if (c == "?CalReminder") calendar("?MBR:SpareDate1", MBR.SpareDate1);
  else if (c == "?CalHandicapDate") calendar("?MBR:HandicapDate", MBR.HandicapDate);
  else if (c == "?CalDOB") {
    calendar("?MBR:DOB", MBR.DOB);
    if (MBR.DOB != 0) MBR.DAYOFBIRTH = static_cast<std::uint8_t>(base::dayOf(MBR.DOB));
  } else if (c == "?ClearReminder") {
    MBR.SpareDate1 = 0;
    w_.display("?MBR:SpareDate1");
  } else if (c == "?Verify") verifyEmail();
  else if (c == "?ClearMemo") clearMemo();
  else if (c == "?Categories") {
    GLO.CategoriesViewOnly = 1;
    fiber::start("BrowseCategories", kBrowseCategoriesStack);
  } else if (c == "?PhotoFile") choosePhoto();
  else if (c == "?Refresh") displayPhoto();
  return false;
}

// A number already in use is refused where it is keyed; the form's new
// number follows the field whatever it holds.
bool MemberForm::memberNumberRule() {
  newNumber_ = MBR.MemberNumber;
  db::File<Members2> other;
  other.MemberNumber = MBR.MemberNumber;
  bool clash = false;
  if (db::open(other) == db::NoError) {
    clash = AskWithKeysWhole(other, [&] { return db::get(other, Members2::MEMBERNUMBERKEY); }) == db::NoError &&
            other.MemberID != MBR.MemberID;
    db::close(other);
  }
  if (!clash) return true;
  ui::message("This member number is already in use.", "Duplicate Member Number", ui::Icon::Exclamation);
  w_.select("?MBR:MemberNumber");
  return false;
}

bool MemberForm::memberTypeRule() {
  currentType_ = MBR.MemberType;
  std::string typed = MBR.MemberType.str();
  // The list is looked in as the type's key finds a name, and read again
  // before a type is offered to add (another station may have added it
  // since): a type the key holds in any letter case is that type, never a
  // new one whose form could not be saved.
  const std::string* known = FindMemberTypeName(types_, typed);
  if (!known) {
    if (!readTypeChoices()) {
      w_.select("?MBR:MemberType");
      return false;
    }
    known = FindMemberTypeName(types_, typed);
  }
  if (!known) {
    if (ui::message("Do you want to add a new Member Type?", "Member Type not found...", ui::Icon::Question,
                    ui::Yes | ui::No) != ui::Yes) {
      w_.select("?MBR:MemberType");
      return false;
    }
    db::clear(TYP);
    TYP.MemberType = typed;
    t_.CallRequest = InsertRecord;
    if (!fiber::call("Update_MemTypes", t_)) t_.CallRequest = NoRequest;  // not in this program
    if (t_.CallResponse != RequestCompleted) {
      w_.select("?MBR:MemberType");
      return false;
    }
    readTypeChoices();
    return memberTypeRule();
  }
  // The member carries the type's own spelling, as its receipts and the
  // reports that match types by name expect.
  MBR.MemberType = *known;
  currentType_ = MBR.MemberType;
  w_.display("?MBR:MemberType");
  db::clear(TYP);
  TYP.MemberType = MBR.MemberType;
  if (db::get(TYP, MTypes::MEMBERTYPEKEY) != db::NoError) {
    SaveLastFileError();
    ShowFileWarning(11, "Type of Membership", "MTypes");
    w_.select("?MBR:MemberType");
    return false;
  }
  w_.display("?TYP:SUBSCRIPTIONFEE");
  return true;
}

void MemberForm::retainRule() {
  if (MBR.SPAREBYTE1 != 1 || retainConfirmed_) return;
  if (!(TYP.SUBSCRIPTIONFEE.value() > base::Decimal(0) || MBR.SubOverride.value() > base::Decimal(0))) return;
  int b = ui::message(
      "This member has a Subscription fee.||Are you sure you wish to retain this members 'Active' status at "
      "rollover?||Normally used for members with no subscription fee but could be used |if the member has "
      "pre-paid future subscriptions.|",
      "Please Confirm...", ui::Icon::Question, "&Retain|&Cancel", 2);
  retainConfirmed_ = true;
  if (b != 1) {
    MBR.SPAREBYTE1 = 0;
    w_.display("?MBR:SPAREBYTE1");
  }
}

void MemberForm::statusOverrideQuestion() {
  int b = ui::message(
      "The program automatically assigns a members status but|under special circumstances this can be "
      "overridden.||Change Status to...",
      "Status Override", ui::Icon::Question, "&Active|&Inactive", 1);
  if (b == 1) {
    MBR.Active = 1;
  } else if (b == 2) {
    MBR.Active = 0;
    MBR.SPAREBYTE1 = 0;
  } else {
    return;
  }
  showStatus();
  w_.display("?MBR:Active");
  w_.display("?MBR:SPAREBYTE1");
}

void MemberForm::moveAddressDown() {
  if (MBR.ADDRESS2.empty()) {
    ui::message("Nothing to move to Town/City field.", "Blank...", ui::Icon::Information);
  } else if (!MBR.CITY.empty()) {
    ui::message("Town/City field not empty", "Can't move...", ui::Icon::Information);
  } else {
    MBR.CITY = base::firstChars(MBR.ADDRESS2.str(), 25);
    MBR.ADDRESS2 = "";
    w_.select("?MBR:CITY");
  }
  w_.display();
}

void MemberForm::calendar(std::string_view control, base::Date& date) {
  int chosen = date;
  if (ui::dateDialog(chosen, "Select a Date")) {
    date = chosen;
    w_.display(control);
  }
}

void MemberForm::verifyEmail() {
  if (MBR.EmailAddress.empty()) {
    ui::message("No email address to verify?", "Verify email", ui::Icon::Question);
    w_.select("?MBR:EmailAddress");
    return;
  }
  // Advisory only: nothing stops an address that fails from being saved.
  if (plausibleEmail(MBR.EmailAddress.str())) {
    ui::message("Verification of email address complete.", "VALID", ui::Icon::Tick);
    w_.select("?OK");
  } else {
    ui::message("Verification of email address complete.", "INVALID (please check)", ui::Icon::Cross);
    w_.select("?MBR:EmailAddress");
  }
}

void MemberForm::clearMemo() {
  if (ui::message("Clear the memo?", "Please confirm...", ui::Icon::Question, ui::Yes | ui::No, ui::Yes) ==
      ui::Yes)
    MBR.SpareStrg3 = "";
  refresh();
}

// The file dialog starts in the Images folder of the data folder; the
// process's working folder is never changed for it, because other logical
// threads open and create their data files through it while the dialog is
// open.
void MemberForm::choosePhoto() {
  std::string file = db::dataFolder().empty() ? std::string(".\\Images\\") : db::dataFolder() + "/Images/";
  if (ui::fileDialog("Choose Members Photo", file,
                     "Photo Image files|*.bmp;*.gif;*.wmf;*.pcx;*.jpg|All Files|*.*")) {
    std::string stored = photoPathToStore(file, db::dataFolder());
    // A cut path would name another file, or none: refuse it instead.
    if (base::charCount(stored) > 50) {
      ui::message("The path of the chosen picture is longer than 50 characters:|" + stored +
                      "||Place the picture in the Images folder and choose it again.",
                  "Path too long...", ui::Icon::Exclamation);
    } else {
      MBR.PHOTOIMAGEPATH = stored;
      w_.display("?MBR:PHOTOIMAGEPATH");
    }
  }
  displayPhoto();
}

void MemberForm::displayPhoto() {
  showPhoto(w_, "?PhotoArea", "?PhotoImage", MBR.PHOTOIMAGEPATH.str());
  bool noPath = MBR.PHOTOIMAGEPATH.empty();
  for (int i = 1; i <= 7; ++i) w_["?PhotoTip" + std::to_string(i)].hide(!noPath);
}

// The handicap entries are usable only while the handicap is validated.
void MemberForm::handicapFields() {
  if (request() == ViewRecord) return;
  bool on = MBR.HCap_Active == 1;
  for (const char* id : {"?MBR:HandicapNumber", "?MBR:HandicapString", "?MBR:HandicapDate"}) w_[id].enable(on);
}

}  // namespace qv
