// Update_Members: the member record form. It adds (priming the new member
// into the file before the window shows), changes, views or deletes the
// member in the thread's buffer, by the caller's request.
#include "members/update_members.h"

#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/warnings.h"
#include "common/integrity.h"
#include "common/numbering.h"
#include "common/typenames.h"
#include "data/use.h"
#include "members/memberform.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"

namespace qv {

MemberForm::MemberForm(fiber::Thread& t)
    : RecordForm<Members2>(t),
      t_(t),
      MBR(use<Members2>(t)),
      MPH(use<MPhones>(t)),
      TYP(use<MTypes>(t)),
      CAT(use<Cats>(t)),
      CTRL(use<DEFAULTS>(t)),
      uses_(CAT, MPH, TYP, MBR, use<SubsRC>(t), use<SundryRC>(t)),
      w_("Update_Members", "Update Members", ui::WindowKind::MdiChild),
      phones_(t) {
  oldType_ = currentType_ = MBR.MemberType;
  oldNumber_ = newNumber_ = MBR.MemberNumber;
  retainConfirmed_ = MBR.SPAREBYTE1 == 1;
  // The handicap browse asks for this opening only: a member form opened
  // later from another window never finds the flag left behind.
  handicapMode_ = GLO.HandicapEditMode == 1;
  GLO.HandicapEditMode = 0;
}

MemberForm::~MemberForm() { memberRenumbering(t_) = {}; }

void MemberForm::run() {
  declareWindow();
  insertCaption = "Add Member";
  changeCaption = "Change Member";
  viewCaption = "View Only Mode";
  firstField = handicapMode_ ? "?MBR:HandicapNumber" : "?MBR:LastName";
  addAnother = true;
  registerDitto();
  RecordForm<Members2>::run(w_);
}

void MemberForm::onRedisplay() {
  // A further member primed, the ditto key, another station's version.
  newNumber_ = MBR.MemberNumber;
  refresh();
  phones_.load(MBR.MemberID);
}

std::string MemberForm::duplicateKeyText(std::string_view key) {
  return key.find("PRIMARY") != std::string_view::npos ? "Primary" : "by Member Number";
}

// ---- priming a new member ------------------------------------------------------

void MemberForm::onPrime() {
  MBR.Active = 0;
  MBR.HL = 0;
  MBR.HL2 = 0;
  MBR.HL3 = 0;
  MBR.CITY = CTRL.DEFAULTCITY;
  MBR.STATECODE = CTRL.DEFAULTSTATE;
  MBR.ZIPCODE = CTRL.DEFAULTZIP;
  MBR.MemberType = CTRL.DEFAULTTYPE;
}

bool MemberForm::onNumber() {
  std::int32_t id = 0, number = 0;
  if (AskWithKeysWhole(MBR, [&] { return nextNumber(MBR, Members2::PRIMARYKEY, &Members2::MemberID, id); }) !=
          db::NoError ||
      AskWithKeysWhole(MBR, [&] {
        return nextNumber(MBR, Members2::MEMBERNUMBERKEY, &Members2::MemberNumber, number);
      }) != db::NoError) {
    SaveLastFileError();
    ShowFileWarning(35, "Members2");
    return false;
  }
  MBR.MemberID = id;
  MBR.MemberNumber = number;
  return true;
}

// ---- the window's set-up -------------------------------------------------------------

void MemberForm::onOpened() {
  setUpCategories();
  bool insert = request() == InsertRecord;
  phones_.show(!insert);
  if (handicapMode_ && CTRL.HANDICAPONOFF == 0)
    ui::message(
        "To enable select 'File - Program Setup - Program Defaults' then the 'Extra Entry Fields' tab and check "
        "the 'Enable Handicap Entry' box.",
        "Handicaps not enabled", ui::Icon::Exclamation);
  if (handicapMode_) setUpHandicapMode();
  bool handicaps = CTRL.HANDICAPONOFF == 1;
  w_["?HandicapGroup"].hide(!handicaps);
  handicapFields();
  for (const char* id : {"?MBR:SALUTATION", "?MBR:SALUTATION:Prompt"}) w_[id].hide(CTRL.SALUTATIONONOFF != 1);
  for (const char* id : {"?MBR:STREETCODE", "?MBR:STREETCODE:Prompt"}) w_[id].hide(CTRL.STREETCODEONOFF != 1);
  if (request() == ViewRecord) setUpViewMode();
  if (!fillTypes()) return;
  readType();
  refresh();
  phones_.load(MBR.MemberID);
  focusFirst();
}

void MemberForm::setUpCategories() {
  ui::Control& group = w_["?CategoryGroup"];
  for (int i = 0; i < 12; ++i) w_[catId(i)].disable();
  db::set(CAT, Cats::CATIDKEY);
  bool any = false;
  std::int32_t lastId = 0;
  bool lastBlank = false;
  while (db::next(CAT) == db::NoError) {
    any = true;
    lastId = CAT.CatID;
    lastBlank = CAT.CATEGORY.empty();
    if (CAT.CatID >= 1 && CAT.CatID <= 12) w_[catId(CAT.CatID - 1)].enable();
  }
  if (any) group.text(" Categories ");
  // A lone category 1 without a name is the file's placeholder, not a
  // category a member can belong to.
  if (any && lastId == 1) w_[catId(0)].enable(!lastBlank);
}

void MemberForm::setUpHandicapMode() {
  for (const char* id :
       {"?MBR:LastName", "?MBR:LastName:Prompt", "?MBR:FirstName", "?MBR:FirstName:Prompt", "?MBR:SALUTATION",
        "?MBR:SALUTATION:Prompt", "?MBR:MIDDLENAME", "?MBR:MIDDLENAME:Prompt", "?MBR:ADDRESS", "?MBR:ADDRESS:Prompt",
        "?MBR:ADDRESS2", "?MBR:ADDRESS2:Prompt", "?MBR:CITY", "?MBR:CITY:Prompt", "?MBR:STATECODE",
        "?MBR:STATECODE:Prompt", "?MBR:ZIPCODE", "?MBR:ZIPCODE:Prompt", "?MBR:MemberNumber",
        "?MBR:MemberNumber:Prompt", "?MBR:OCCUPATION", "?MBR:OCCUPATION:Prompt", "?MBR:DateJoin",
        "?MBR:DateJoin:Prompt", "?MBR:DOB", "?MBR:DOB:Prompt", "?MBR:EmailAddress", "?MBR:EmailAddress:Prompt",
        "?MBR:EXCLUFROMMAILINGLABELS", "?MBR:EXCLUFROMLETTERS", "?MBR:Active", "?PhoneGroup", "?CalDOB",
        "?CalDateJoin"})
    w_[id].disable();
  phones_.enableList(false);
  for (const char* id : {"?MBR:MemberType:Prompt", "?MBR:MemberType"}) w_[id].hide();
  phones_.showButtons(false);
}

void MemberForm::setUpViewMode() {
  for (auto& c : w_.controls())
    if (c->isField()) c->disable();
  for (const char* id : {"?MoveDown", "?CalDateJoin", "?CalReminder", "?CalDOB", "?CalHandicapDate",
                         "?ClearReminder", "?ClearMemo", "?Verify", "?PhotoFile", "?Refresh", "?Help"})
    w_[id].disable();
  phones_.showButtons(false);
  w_["?Categories"].hide();
}

bool MemberForm::fillTypes() {
  if (!readTypeChoices()) {
    cancel();
    return false;
  }
  if (types_.empty())
    MBR.MemberType = "";
  else if (MBR.MemberType.empty())
    MBR.MemberType = types_.front();
  currentType_ = MBR.MemberType;
  w_.display("?MBR:MemberType");
  return true;
}

// The type list and the drop list's choices read afresh; false when the
// file could not be read whole (warning 35 shown).
bool MemberForm::readTypeChoices() {
  if (ReadMemberTypeNames(TYP, types_) == TypesRead::Failed) return false;
  std::string choices;
  for (auto& ty : types_) choices += (choices.empty() ? "" : "|") + ty;
  w_["?MBR:MemberType"].choices(choices);
  return true;
}

// The member's own type, so that the fee beside it and the fee checks refer
// to it.
void MemberForm::readType() {
  db::clear(TYP);
  TYP.MemberType = MBR.MemberType;
  if (MBR.MemberType.empty() || db::get(TYP, MTypes::MEMBERTYPEKEY) != db::NoError) {
    db::clear(TYP);
    TYP.MemberType = MBR.MemberType;
  }
  w_.display("?TYP:SUBSCRIPTIONFEE");
}

// What the window derives from the record: notes shown or hidden, the status,
// the name line, the caption's state.
void MemberForm::refresh() {
  w_["?AltAddressNote"].hide(MBR.AltAddressName.empty());
  bool overridden = !MBR.SubOverride.value().isZero();
  w_["?OverrideNote"].hide(!overridden);
  w_["?OverrideMarker"].hide(!overridden);
  w_["?ClearMemo"].hide(MBR.SpareStrg3.empty());
  bool noPath = MBR.PHOTOIMAGEPATH.empty();
  for (int i = 1; i <= 7; ++i) w_["?PhotoTip" + std::to_string(i)].hide(!noPath);
  showStatus();
  buildNameLine();
  w_.display();
}

void MemberForm::buildNameLine() {
  nameLine_ = MBR.FirstName.str() + " " + MBR.LastName.str() + " - " + std::to_string(MBR.MemberNumber);
  for (const char* id : {"?NameLine1", "?NameLine2", "?NameLine3"}) w_.display(id);
}

void MemberForm::showStatus() {
  statusText_ = MBR.Active == 1 ? "Active" : "Inactive";
  if (request() != ViewRecord && !handicapMode_) w_["?MBR:SPAREBYTE1"].enable(MBR.Active == 1);
  w_.display("?StatusText");
}

void MemberForm::focusFirst() {
  if (!handicapMode_) {
    w_.select("?MBR:LastName");
    return;
  }
  // The handicap number, or the first control after it that takes the focus.
  bool after = false;
  for (auto& c : w_.controls()) {
    if (c->id() == "?MBR:HandicapNumber") after = true;
    if (after && c->takesFocus()) {
      w_.select(c->id());
      return;
    }
  }
}

void Update_Members(fiber::Thread& t) {
  MemberForm form(t);
  form.run();
}

}  // namespace qv
