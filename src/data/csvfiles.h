// The comma-separated record files the program writes in the working folder
// for the user's other programs: the member export (EXP, export.csv), the
// e-mail list (EXPM, exprtm.csv), the mail-merge file (MER, merge.csv) and
// the e-mail list of the last invoice run (INV, InvEmail.csv).
//
// Every field is fixed width, written in declaration order without trailing
// blanks. Each holds the member file's text whole (a name, an address line,
// a post code at the widths Members2 gives them): nothing is cut on the
// way to a letter. export.csv and merge.csv
// quote every field; exprtm.csv and InvEmail.csv quote a field only when it
// holds a comma or a double quote. A procedure reaches them as any data
// file: auto& EXP = use<EXP>(t) gives this thread's db::CsvFile<EXP>.
#pragma once
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/csvfile.h"
#include "runtime/db/record.h"

namespace qv {

// The member export: the fields ticked in the field selection window, the
// others empty. No header record.
struct EXP {
  QV_DB_RECORD(EXP, "EXP", "export.csv");
  QV_CSV_QUOTING(Always);
  QV_FIELD(FORMATTEDNAME, base::FixedText<55>);
  QV_FIELD(ADD1, base::FixedText<35>);
  QV_FIELD(ADD2, base::FixedText<37>);               // the second line, or town, two blanks and post code
  QV_FIELD(ADD3, base::FixedText<37>);
  QV_FIELD(LASTNAME, base::FixedText<25>);
  QV_FIELD(FIRSTNAME, base::FixedText<20>);
  QV_FIELD(SALUTATION, base::FixedText<4>);
  QV_FIELD(MIDDLENAME, base::FixedText<3>);
  QV_FIELD(MEMBERTYPE, base::FixedText<15>);
  QV_FIELD(MEMBERID, base::FixedText<11>);           // the member number, whole
  QV_FIELD(DATEVALIDFROM, base::FixedText<12>);      // free text, the same in every record
  QV_FIELD(DATEVALIDTO, base::FixedText<12>);
};

// Name and e-mail address of members who have one; an optional header
// record "FirstLastName","EmailAddress".
struct EXPM {
  QV_DB_RECORD(EXPM, "EXPM", "exprtm.csv");
  QV_CSV_QUOTING(WhenNeeded);
  QV_FIELD(FIRSTLASTNAME, base::FixedText<50>);
  QV_FIELD(EMAILADRRESS, base::FixedText<81>);
};

// The mail-merge record, after a header record of the field captions.
struct MER {
  QV_DB_RECORD(MER, "MER", "merge.csv");
  QV_CSV_QUOTING(Always);
  QV_FIELD(NAMEFORMAT1, base::FixedText<46>);        // first name, a blank, last name
  QV_FIELD(NAMEFORMAT2, base::FixedText<40>);
  QV_FIELD(NAMEFORMAT3, base::FixedText<51>);        // title, first and last name
  QV_FIELD(POSTALADD1, base::FixedText<35>);
  QV_FIELD(POSTALADD2, base::FixedText<35>);
  QV_FIELD(POSTTOWN, base::FixedText<25>);
  QV_FIELD(POSTCODE, base::FixedText<10>);
  QV_FIELD(FIRSTNAME_ONLY, base::FixedText<25>);
  QV_FIELD(LASTNAME_ONLY, base::FixedText<25>);
  QV_FIELD(FIRSTNAME_LASTNAME, base::FixedText<50>);
  QV_FIELD(DEAR_FIRSTNAME, base::FixedText<25>);     // "Dear " and the first name
  QV_FIELD(DEAR_TITLE_LASTNAME, base::FixedText<35>);
  QV_FIELD(MEMBERTYPE, base::FixedText<15>);
  QV_FIELD(SUBSCRIPTIONFEE, base::FixedText<16>);    // "$  120.00" right-aligned in 8; wider fees whole
  QV_FIELD(MEMBERNUMBER, base::FixedText<11>);       // whole, past 9999 too
};

// One line per invoice printed by the last invoice run, in printing order.
// No header record.
struct INV {
  QV_DB_RECORD(INV, "INV", "InvEmail.csv");
  QV_CSV_QUOTING(WhenNeeded);
  QV_FIELD(MEMBERNUMBER, base::FixedText<11>);       // whole, past 9999 too
  QV_FIELD(MEMTYPE, base::FixedText<15>);
  QV_FIELD(FIRSTLASTNAME, base::FixedText<50>);
  QV_FIELD(EMAILADRRESS, base::FixedText<81>);
  QV_FIELD(INVNO, base::FixedText<14>);              // "100" and any member number whole
  QV_FIELD(INVDATE, base::FixedText<10>);           // short date, blank when none
  QV_FIELD(INVTOTAL, base::Dec<7, 2>);               // "-12.50": plain, two places
};

}  // namespace qv
