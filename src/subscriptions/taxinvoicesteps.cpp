// The steps every invoice takes before its pages: the date, the club's
// details and tax number, the template and the printer.
#include <string>

#include "common/audit.h"
#include "common/clubrecord.h"
#include "common/codes.h"
#include "common/globals.h"
#include "data/gst.h"
#include "data/lookups.h"
#include "runtime/db/errors.h"
#include "runtime/base/date.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/typedtext.h"
#include "subscriptions/taxinvoicerules.h"
#include "subscriptions/taxinvoices.h"

namespace qv {

// Reads titles, ignoreAltName and taxNumber, so the run sets these before the first member. Every
// member field is assigned anew, blank lines included, so nothing of the previous member stays on
// the page; MYPAGENO is left to the caller.
void InvoiceValues::member(const Members2& m, const base::Decimal& fee, bool exempt) {
  INVOICENUMBER = invoiceNumber(m.MemberNumber);
  GSTCODE = taxNumberLine(GLO.GST.value(), taxNumber);
  const InvoiceAddress a = invoiceAddress(m, titles, ignoreAltName);
  FORMATBOTHNAME = a.name;
  ADDRESS1 = a.line1;
  ADDRESS2 = a.line2;
  ADDRESS3 = a.line3;
  // The breakdown is worked from the fee as passed in, before rounding; the fee and the net amount
  // are rounded to cents separately afterwards.
  const GstBreakdown gst = FeeGst(fee, exempt, GLO.GST.value());
  SUBSCRIPTIONFEE = fee.round(2);
  GSTCONTENT = gst.gst;
  SUBTOTAL = gst.net.round(2);
}

// Uses a file object of its own, so the lookup moves no record the caller holds. A blank type, a
// failed open and a failed read all count as not exempt.
bool memberTypeExempt(const Members2& m) {
  if (m.MemberType.empty()) return false;
  db::File<MTypes> types;
  if (db::open(types) != db::NoError) return false;
  // The key field has to be filled before the get, which finds the record by it.
  types.MemberType = m.MemberType.str();
  // The exemption byte is looked at only after a successful get, and the answer is kept before the
  // file closes.
  const bool exempt = db::get(types, MTypes::MEMBERTYPEKEY) == db::NoError && types.SPAREBYTE1 == kGstExempt;
  db::close(types);
  return exempt;
}

// A stored date below 1 means none is set.
base::Date invoiceDate() { return GLO.LETTERSINVDATE >= 1 ? GLO.LETTERSINVDATE : base::Clock::today(); }

bool invoiceClubDetails(db::File<ClubData>& CLB, InvoiceValues& v) {
  const ClubRead read = ReadClubRecord(CLB);
  if (read == ClubRead::None) {
    ui::message(
        "Your GST/ABN number is required on a tax invoice.||Select 'Maintenance' > 'Club Details' to insert this and "
        "your clubs address etc.",
        "No club details...", ui::Icon::Exclamation);
    return false;
  }
  if (read == ClubRead::Failed) ui::message(LastFileErrorText(), {}, ui::Icon::Stop);
  // The block and the number are stored before the number is checked, so v is filled even when the
  // check then returns false.
  const ClubBlock block = clubBlock(CLB);
  v.POSTALADD1 = block.postal1;
  v.POSTALADD2 = block.postal2;
  v.POSTTOWN = block.postTown;
  v.taxNumber = invoiceTaxNumber(CLB);
  // The check looks at the first 12 characters only, while v.taxNumber holds all of them: "12 345
  // 678 901" is judged by its leading 12 and printed in full.
  if (invoiceTaxNumberValid(CLB)) return true;
  ui::message(
      "Your GST/ABN number is required on a tax invoice.||Select 'Maintenance' > 'Club Details' then the 'Change' "
      "|button to add your GST/ABN number.",
      "No GST number...", ui::Icon::Exclamation);
  return false;
}

TemplatePick pickInvoiceTemplate(fiber::Thread& t, db::File<Letters>& LTR, InvoiceValues& v, bool oneLine) {
  // The request is set on the thread before the call, and the outcome comes back in CallResponse
  // on the same thread.
  t.CallRequest = SelectRecord;
  if (fiber::available("BrowseLetters")) fiber::call("BrowseLetters", t);
  else t.CallResponse = RequestCancelled;
  // The browse runs on another thread already: nothing was picked here.
  if (t.CallResponse == RequestInUse) {
    ui::message(" Please close the Letters Browse Window then re-select the | option you require.",
                "Letters file in use.", ui::Icon::Exclamation);
    return TemplatePick::Ended;
  }
  // The text comes from the record left in LTR, so it is copied into v here, before anything else
  // can move that buffer.
  v.body = LTR.LetterBody.str();
  // Text that is not blank can still have a typed length of 0, and it is turned away as well.
  if (base::clip(v.body).empty() || ui::typedLength(v.body) == 0) {
    ui::message(oneLine ? "A tax invoice must have a description.||Select 'Browse Letters' to add an invoice "
                          "description in the 'Letter Body'."
                        : "A tax invoice must have a description.||Select 'Browse Letters' to add an invoice "
                          "|description in the 'Letter Body'.",
                "No invoice description...", ui::Icon::Exclamation);
    return TemplatePick::Ended;
  }
  // The abort flag is tested last, so a blank text gives Ended even when the run was aborted. The
  // difference matters to the batch runs: Ended returns at once, while Aborted still goes through
  // their close steps.
  return GLO.PrintRunAborted == 1 ? TemplatePick::Aborted : TemplatePick::Picked;
}

bool chooseInvoicePrinter(fiber::Thread& t) { return ui::printerDialog("Choose Print Device", t.printer); }

}  // namespace qv
