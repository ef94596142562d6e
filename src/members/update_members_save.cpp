// The member form's checks when OK receives the focus, the questions asked
// when it is pressed, and what follows the save.
#include <string>

#include "common/audit.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/integrity.h"
#include "data/memberfields.h"
#include "members/update_members.h"
#include "runtime/base/picture.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/value.h"

namespace qv {

namespace {

// 25, 12.5: the amount without trailing zeros.
std::string plainAmount(const base::Decimal& d) {
  std::string s = d.toString();
  // Zeros are trimmed only after a decimal point, since "100" would otherwise become "1". "12.50"
  // becomes "12.5"; "25.00" first becomes "25.", and the bare point is then removed. The loop
  // needs no length test because it stops at the point at the latest.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string ltrim(std::string s) {
  // For an empty or all-blank string the search returns npos, and erasing that many characters
  // simply leaves an empty string.
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

}  // namespace

// Every check runs even after one failed; each failure moves the focus to
// its field, so the focus ends on the last one's and the press is dropped.
void MemberForm::onOkSelected() {
  const base::Date today = base::Clock::today();
  if (MBR.DateJoin > today &&
      ui::message("'Date Joined' is a future date.||Is the system (computer) date correct?", "Query...",
                  ui::Icon::Question, ui::Yes | ui::No, ui::No) != ui::Yes)
    w_.select("?MBR:DateJoin");
  // The three compulsory fields form one chain, so only the first one missing is reported on each
  // pass; the checks below still run.
  if (MBR.LastName.empty()) {
    ui::message("'Last Name' not entered, this is a compulsory field.|Select Cancel if you wish to abort.",
                "No Last Name?", ui::Icon::Question);
    w_.select("?MBR:LastName");
  } else if (MBR.FirstName.empty()) {
    ui::message("'First Name' not entered, this is a compulsory field.|Select Cancel if you wish to abort.",
                "No First Name?", ui::Icon::Question);
    w_.select("?MBR:FirstName");
  } else if (MBR.MemberType.empty()) {
    ui::message("Please either select or add a new member type. ||All members must be assigned to a member type.",
                "No Member Type!", ui::Icon::Exclamation);
    w_.select("?MBR:MemberType");
  }
  // TYP must still hold the member's own type here, as readType and memberTypeRule leave it. A fee
  // of zero is excluded, otherwise a free type with no override would count as a match.
  if (TYP.SUBSCRIPTIONFEE.value() > base::Decimal(0) && MBR.SubOverride.value() == TYP.SUBSCRIPTIONFEE.value()) {
    ui::message(
        "Override subscription fee can not be the same as |the members default subscription fee!||The Subscription "
        "Override will be reset to Zero.",
        "Override same as default!", ui::Icon::Exclamation);
    // With a fee of 50 and an override of 50, the override drops to 0 before the type check below,
    // which then has no override to ask about. The refresh hides the override note and marker.
    MBR.SubOverride = 0;
    refresh();
  }
  MBR.LastName = ltrim(MBR.LastName.str());
  MBR.FirstName = ltrim(MBR.FirstName.str());
  w_.display("?MBR:LastName");
  w_.display("?MBR:FirstName");
  {
    // The lookup has its own file object because reading through MBR would replace the record
    // being edited. A member whose number is unchanged finds itself, so only a different MemberID
    // is a clash.
    db::File<Members2> other;
    other.MemberNumber = MBR.MemberNumber;
    if (db::open(other) == db::NoError) {
      if (AskWithKeysWhole(other, [&] { return db::get(other, Members2::MEMBERNUMBERKEY); }) == db::NoError &&
          other.MemberID != MBR.MemberID) {
        ui::message("This member number is already in use.", "Duplicate Number", ui::Icon::Cross);
        w_.select("?MBR:MemberNumber");
      }
      db::close(other);
    }
  }
  if (MBR.MemberNumber < 1 || MBR.MemberNumber > 9999) {
    ui::message(" Member Number Range: 1 to 9999", "Error...", ui::Icon::Cross);
    w_.select("?MBR:MemberNumber");
  }
  // The browse's receipts flag counts only for a change.
  const bool receipts = openingRequest() == ChangeRecord && GLO.MemberHasReceipts == 1;
  // oldType_ is the type the form opened with. When receipts exist this question is skipped,
  // because askTypeChange takes up the type change once OK is pressed.
  if (MBR.MemberType != oldType_ && !MBR.SubOverride.value().isZero() && !receipts &&
      ui::message("It appears the Member Type has changed BUT |the subscription fee is 'Overridden'. ||         Is "
                  "this Override of $" +
                      plainAmount(MBR.SubOverride.value()) + " correct?",
                  "Please confirm...", ui::Icon::Exclamation, ui::Yes | ui::No, ui::No) != ui::Yes)
    w_.select("?MBR:SubOverride");
  // Zero means no reminder is set, and today's date passes. Only the second button, Retain, keeps
  // a past date without moving the focus.
  if (MBR.SpareDate1 != 0 && MBR.SpareDate1 < today &&
      ui::message("A reminder should always be a future date?||Date entered: " +
                      ui::format(ui::Value(std::int64_t(MBR.SpareDate1)), kDatePicture),
                  "Past Date?", ui::Icon::Question, "&Amend|&Retain", 1) != 2)
    w_.select("?MBR:SpareDate1");
}

// The receipts flag is copied before it is cleared, because both questions depend on it and it
// must not linger for a later form. Answering No to either question restores the old value but
// does not stop the save, so the result is true either way.
bool MemberForm::onOkPressed() {
  deriveMemberFields(MBR, GLO.GolfClubID);
  const bool change = openingRequest() == ChangeRecord;
  const bool receipts = change && GLO.MemberHasReceipts == 1;
  GLO.MemberHasReceipts = 0;
  if (receipts && newNumber_ != oldNumber_) askNumberChange();
  if (receipts && currentType_ != oldType_) askTypeChange();
  w_.display();
  return true;
}

void MemberForm::askNumberChange() {
  const std::string o = std::to_string(oldNumber_), n = std::to_string(newNumber_);
  std::string text = "Receipt transaction(s) exist for: " + o + " |The best time to " +
                     "change Member Numbers is after the rollover.|If changed now all Subscription and" +
                     " Sundry receipts for " + o + " will also be changed to " + n + " Any" +
                     " prior receipt reports would either require a manual change of Member Number or" +
                     " be reprinted.||         Change Member Number from '" + o + "' to " + "'" + n + "'";
  if (ui::message(text, "Please confirm...", ui::Icon::Exclamation, ui::Yes | ui::No, ui::No) == ui::Yes) {
    // The receipts follow the number at the save, in its transaction.
    receiptsConfirmed_ = true;
    MBR.MemberNumber = newNumber_;
  } else {
    // Both copies go back to the old number. onBeforeSave compares the record's number with
    // oldNumber_, so after a No it finds no difference and requests no renumbering.
    MBR.MemberNumber = oldNumber_;
    newNumber_ = oldNumber_;
  }
}

void MemberForm::askTypeChange() {
  // The old type is padded to 15 columns: a 6-character name gets 9 spaces. The min keeps the
  // unsigned subtraction from wrapping round to a huge count.
  std::string text = "Please note that subscription receipt transactions to date will |remain as having been "
                     "processed for: " +
                     std::string(oldType_.str()) + std::string(15 - std::min<std::size_t>(15, oldType_.str().size()), ' ') +
                     "||                 Change " + "type from [" + oldType_.str() + "] to [" +
                     currentType_.str() + "]";
  if (ui::message(text, "Please confirm...", ui::Icon::Information, ui::Yes | ui::No, ui::No) == ui::Yes) {
    MBR.MemberType = currentType_;
    // The balance advice is shown only without an override, since a fixed override amount does not
    // move with the type's fee.
    if (MBR.SubOverride.value().isZero())
      ui::message(
          "This member has a subscription payment.||- On return to the Browse window check that the members "
          "'Balance' is correct.|- The 'Balance' can be corrected using a 'Subscription Override'.||Normally a "
          "change in Type means a change in the debit amount giving an incorrect Balance.||TIP: To check balances "
          "for all members print a Subscription Balance Report.",
          "IMPORTANT: Please read...", ui::Icon::Exclamation);
  } else {
    MBR.MemberType = oldType_;
    currentType_ = oldType_;
  }
}

// A changed member number goes to the phones (and, when the user agreed,
// the receipts) in the transaction that writes the member: a failure
// anywhere leaves all of them as they were.
bool MemberForm::onBeforeSave() {
  // This record is kept per thread and outlives the call, so it is emptied first; otherwise a
  // request left by an earlier attempt could be applied to this save.
  MemberRenumbering& r = memberRenumbering(t_);
  r = {};
  // An insert has no earlier number to carry over. Changing 120 to 450 after a Yes gives from 120,
  // to 450 and receipts true; if the receipts question was never asked, receipts stays false and
  // only the phones follow.
  if (openingRequest() == ChangeRecord && MBR.MemberNumber != oldNumber_ && oldNumber_ > 0) {
    r.from = oldNumber_;
    r.to = MBR.MemberNumber;
    r.receipts = receiptsConfirmed_;
  }
  return true;
}

// The renumbering was written with its audit records; the next save starts
// afresh.
void MemberForm::onSaved() { memberRenumbering(t_) = {}; }

}  // namespace qv
