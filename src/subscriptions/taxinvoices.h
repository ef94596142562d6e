// What the tax invoice runs, the single member's invoice and the statement
// share besides the rules (subscriptions/taxinvoicerules.h): the values an
// invoice page prints, its two layouts, the club and tax-number checks and
// the template pick with their messages.
#pragma once
#include <cstdint>
#include <string>

#include "data/club.h"
#include "data/letters.h"
#include "data/members.h"
#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/report/layout.h"
#include "subscriptions/taxinvoicerules.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

// The fields of one invoice page and those of its run.
struct InvoiceValues {
  // the member in hand
  base::FixedText<kInvoiceNumberChars> INVOICENUMBER;
  base::FixedText<45> FORMATBOTHNAME;
  base::FixedText<30> ADDRESS1, ADDRESS2, ADDRESS3;
  base::Decimal SUBSCRIPTIONFEE = base::Decimal::fromUnits(0, 2);
  base::Decimal GSTCONTENT = base::Decimal::fromUnits(0, 2);
  base::Decimal SUBTOTAL = base::Decimal::fromUnits(0, 2);
  base::FixedText<35> GSTCODE;
  std::int32_t MYPAGENO = 0;
  // the run
  base::Date PRINTDATE = 0;
  base::FixedText<10> COPYONLY;
  base::FixedText<30> POSTALADD1, POSTALADD2;
  base::FixedText<40> POSTTOWN;
  std::string taxNumber;  // the club's, as an invoice prints it
  std::string body;       // the template, printed as stored
  bool titles = false;    // names carry the member's title
  bool ignoreAltName = false;

  // Fills the member's fields for an invoice of `fee`; a fee of a type
  // exempt from GST holds none.
  void member(const Members2& m, const base::Decimal& fee, bool exempt);
};

// The smallest size a name, address or club line of the invoice and
// statement forms takes before it wraps: their boxes stand where they
// stand, one line apart, and cannot grow.
inline constexpr double kSmallestOnForm = 6;

enum class InvoiceLayout {
  Small,   // the small run's page
  Large,   // the large run's page
  Single,  // the large page without the running number
};
// One invoice a page: header, the template's box with the amounts, and the
// remittance slip. `title` names the print job.
report::ReportLayout invoiceLayout(InvoiceLayout kind, InvoiceValues& v, const Members2& MBR, std::string title);

// Whether the member's type is exempt from GST, as the member browse's
// type look-up finds it (letter case folded). The thread's member type
// buffer is left as it is: the browse keeps the member's type there for
// the procedures it calls. False when the type cannot be read.
bool memberTypeExempt(const Members2& m);

// The invoice date: the date set for letters and invoices, else today.
base::Date invoiceDate();

// The club's block and tax number read for an invoice, with their
// messages: false (said so) when there is no club record or no valid tax
// number. A record that cannot be read is said and the run goes on with
// blank details (the tax number check then stops it).
bool invoiceClubDetails(db::File<ClubData>& CLB, InvoiceValues& v);

// How the template pick in BrowseLetters ended.
enum class TemplatePick {
  Picked,   // the template's text is in InvoiceValues::body
  Ended,    // said so (blank text, the browse in use): the run ends
  Aborted,  // closed without a choice
};
// `oneLine`: the blank-template message on one line (the large runs).
TemplatePick pickInvoiceTemplate(fiber::Thread& t, db::File<Letters>& LTR, InvoiceValues& v, bool oneLine);

// The printer the invoices go to when the template browse asked for one
// ("Choose Print Device"); false when cancelled.
bool chooseInvoicePrinter(fiber::Thread& t);

}  // namespace qv
