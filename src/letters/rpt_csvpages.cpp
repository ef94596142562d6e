// RPT_CSV_ExportID, RPT_CSV_MailMergeID, RPT_CSV_SubReceiptsCSV: a page
// that describes a CSV file just saved (where it went, how many records,
// its fields in order with the first record as the example), called by the
// CSV viewer on its thread.
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/csvfiles.h"
#include "data/memberlines.h"
#include "data/receipts.h"
#include "data/use.h"
#include "letters/csvexports.h"
#include "runtime/base/text.h"
#include "runtime/fiber/thread.h"

namespace qv {

using fiber::Thread;
using namespace report;

namespace {

constexpr int kLine = 200;
// A label spans 400 to 3000, which leaves a gap of 100 before the values at 3100. Widening kLabelW
// beyond 2700 would run labels into the values.
constexpr int kLabelX = 400, kLabelW = 2600, kValueX = 3100;

// One row of the field table: an optional tick box, its label, the
// example value.
struct Row {
  // Left empty, it tests false in pageLayout and no box is drawn; the mail merge and receipt rows
  // use this.
  Source tick;
  std::string label;
  Source value;
  const char* picture;
};

// What one page says, top to bottom.
struct PageText {
  // The three pages fill this by position, so the order of these members is part of their code:
  // swapping rows with details, or two of the strings, would still compile and print in the wrong
  // place.
  std::string heading;                 // "Membership export CSV file details."
  std::vector<std::string> intro;      // the lines under it
  std::string leftCaption, rightCaption;
  std::vector<Row> rows;
  std::vector<Row> details;            // under "File details:"
  std::vector<std::string> general;    // under "General:"
};

const std::vector<std::string> kIntro = {
    "CSV files are in a format for use with computers and are not very legible when viewed or printed.",
    "This report provides legible information about the individual CSV file created."};
constexpr const char* kNewFiles =
    "New CSV files can be created as often as required and saved in any location with a user defined file name.";
constexpr const char* kMoreInfo =
    "For more information see 'Main Menu Options' then 'File' and 'Export Members Data to CSV file' in this "
    "programs Help file.";

// The tick stays empty because pageLayout draws no boxes in the details block.
Row detail(std::string label, Source value, const char* picture) { return {{}, std::move(label), value, picture}; }

// The rows point at GLO fields and not at copies, so the path and count must keep their values
// until the page has run. With sorted false the two sort rows are left out and a caller can append
// its own, as the receipts page does.
std::vector<Row> fileDetails(const char* recordsLabel, bool sorted) {
  std::vector<Row> rows = {detail("File location:", bound(GLO.SAVEDCSVFILEPATH), "@s255"),
                           detail(recordsLabel, bound(GLO.COUNT), "@N6")};
  if (sorted) {
    rows.push_back(detail("Sorted by:", bound(GLO.REPORTSORTMSG2), "@s30"));
    rows.push_back(detail("Sort Status:", bound(GLO.REPORTSORTMSG1), "@s30"));
  }
  return rows;
}

// The page as one detail band: the frame's "Report Created:" line, the
// heading, the field table, the file details, the advice and the box for
// the user's notes.
ReportLayout pageLayout(const ReportRun& run, const PageText& p, const std::string& jobName) {
  ReportLayout l;
  PageFrame f(l, run, {}, jobName);
  f.body(400);
  // The band has a fixed height and everything below is placed by the running y, so the contents
  // must end by 10800.
  Band& b = l.addBand("detail", BandKind::Detail, {0, 0, 0, 10800});
  int y = 0;
  f.created(b);
  // Shares the first line with the created text, which is why it starts at 3400 and not at the
  // left edge.
  f.clubName(b, {3400, 0, f.width() - 3400, kLine});
  y += 2 * kLine;
  b.add(fixedText({0, y, f.width(), 320}, p.heading).withFont({.size = 14, .bold = true}));
  y += 450;
  for (const std::string& line : p.intro) {
    b.add(fixedText({0, y, f.width(), kLine}, line));
    y += kLine;
  }
  y += kLine;
  b.add(fixedText({0, y, kValueX - 100, kLine}, p.leftCaption).withFont({.bold = true}));
  b.add(fixedText({kValueX, y, f.width() - kValueX, kLine}, p.rightCaption).withFont({.bold = true}));
  y += kLine + 50;
  f.rule(b, y);
  y += 100;
  for (const Row& r : p.rows) {
    // The 160 box sits 20 below the top of a 200 line, which centres it beside its label.
    if (r.tick) b.add(checkBox({0, y + 20, 160, 160}, r.tick));
    b.add(fixedText({kLabelX, y, kLabelW, kLine}, r.label));
    b.add(textField({kValueX, y, f.width() - kValueX, kLine}, r.value, r.picture).shrinks());
    y += kLine + 20;
  }
  y += kLine;
  b.add(fixedText({0, y, f.width(), kLine}, "File details:").withFont({.bold = true}));
  y += kLine + 50;
  // These labels are short, so the value column starts at 1900 instead of kValueX and gives the
  // file path more width.
  for (const Row& r : p.details) {
    b.add(fixedText({kLabelX, y, 1400, kLine}, r.label));
    b.add(textField({1900, y, f.width() - 1900, kLine}, r.value, r.picture).shrinks());
    y += kLine + 20;
  }
  y += kLine;
  b.add(fixedText({0, y, f.width(), kLine}, "General:").withFont({.bold = true}));
  y += kLine + 50;
  // The advice in a smaller face, so that each line stays one line.
  for (const std::string& line : p.general) {
    b.add(fixedText({kLabelX, y, f.width() - kLabelX, kLine}, line).withFont({.size = 8}));
    y += kLine + 20;
  }
  y += kLine;
  b.add(fixedText({0, y, f.width(), kLine}, "Your notes:").withFont({.bold = true}));
  y += kLine + 50;
  // The box takes what is left down to 10600, but at least 1500. With ten field rows, four details
  // and five general lines y is 7330 here, so the box is 3270 high. The mail merge page has
  // fourteen field rows and arrives at 8210, leaving 2390. Four more rows there would still fit; a
  // fifth makes y 9310, and the minimum height then ends the box at 10810, past the band.
  b.add(boxControl({0, y, f.width(), std::max(1500, 10600 - y)}));
  return l;
}

// What every page does the same: silent when there is nothing to
// describe, printed once, and the saved path and count cleared at the end
// whatever happened.
void runPage(ReportRun& run, const PageText& text, const std::string& jobName) {
  run.nothingToPrint.clear();
  // The page describes the file through one example, so a single record is enough; the order and
  // filter set by the caller decide which one that is.
  run.firstRecordOnly = true;
  // The lambda refers to text and jobName, which callers may pass as temporaries. They last until
  // runPage returns, so run must not be started again after that.
  run.layout = [&] { return pageLayout(run, text, jobName); };
  run.run();
  // Cleared only after the run, since the file details rows read both fields while the page is
  // made.
  GLO.SAVEDCSVFILEPATH.clear();
  GLO.COUNT = 0;
}

}  // namespace

void RPT_CSV_ExportID(Thread& t) {
  auto& EXP_ = use<EXP>(t);
  // Declared before run because the record callback writes to it and the page reads it during the
  // run.
  base::FixedText<75> ADDRESS;
  ReportRun run(t, "RPT_CSV_ExportID", EXP_);
  run.heldCsv = csvexport::TakeFromExport(t);
  run.title = "Export CSV file details ...";
  run.recordsPerTick = 1000;
  run.progressBase = ProgressBase::Bytes;
  run.fileLabel = "EXPORT";
  // Joins the address parts into one example value for the page's single Address row, before that
  // row is printed.
  run.record = [&] {
    // Cleared first so that the early return leaves the row blank when the address was not
    // selected.
    ADDRESS.clear();
    if (GLO.ADDRESSCSV != 1) return;
    std::string a = EXP_.ADD1.str() + ", ";
    // An empty second line is skipped together with its comma: "1 High St", "" and "Ashburton"
    // become "1 High St, Ashburton".
    if (!EXP_.ADD2.empty()) a += EXP_.ADD2.str() + ", ";
    ADDRESS = a + EXP_.ADD3.str();
  };
  // The two date selections are texts and not flags, so their box is worked out: 1 when the text
  // holds something, 0 when it is empty. The lambda refers to the GLO field itself, not to the
  // parameter, and so stays valid after typed has returned.
  auto typed = [](const base::FixedText<12>& s) { return compute([&s] { return std::int64_t(!s.empty()); }); };
  // ADDRESS is still empty when this is built; its row shows the value the record callback sets
  // later, because bound refers to the variable.
  PageText p{"Membership export CSV file details.",
             kIntro,
             "X  =  user selected fields.",
             "Example of fields using first record.",
             {{bound(GLO.FORMATNAME), "Formatted name", bound(EXP_.FORMATTEDNAME), "@s55"},
              {bound(GLO.LASTNAMECSV), "Members Last Name", bound(EXP_.LASTNAME), "@s25"},
              {bound(GLO.FIRSTNAMECSV), "Members First Name", bound(EXP_.FIRSTNAME), "@s20"},
              {bound(GLO.SALUTATIONCSV), "Members Title", bound(EXP_.SALUTATION), "@s4"},
              {bound(GLO.MIDDLENAMECSV), "Members Initials", bound(EXP_.MIDDLENAME), "@s3"},
              {bound(GLO.ADDRESSCSV), "Address", bound(ADDRESS), "@s113"},
              {bound(GLO.MEMBERTYPECSV), "Member Type", bound(EXP_.MEMBERTYPE), "@s15"},
              {bound(GLO.MEMBERNUMBERCSV), "Member Number (ID No.)", bound(EXP_.MEMBERID), "@s11"},
              {typed(GLO.VALIDFROMCSV), "Date Valid From", bound(EXP_.DATEVALIDFROM), "@s12"},
              {typed(GLO.VALIDTOCSV), "Date Valid To", bound(EXP_.DATEVALIDTO), "@s12"}},
             fileDetails("Records:", true),
             {"Only user selected fields defined by an [X] will contain data.",
              "If 'Formatted name' is selected all the other member name fields will be blank.",
              "The Member Number (ID No.) is unique.", kNewFiles, kMoreInfo}};
  runPage(run, p, "CSV");
}

void RPT_CSV_MailMergeID(Thread& t) {
  auto& M = use<MER>(t);
  ReportRun run(t, "RPT_CSV_MailMergeID", M);
  run.heldCsv = csvexport::TakeFromExport(t);
  run.title = "Mail Merge CSV file details ...";
  // Works with firstRecordOnly in runPage: the first record that passes the filter becomes the
  // example.
  run.order = {.filter = "MER:MemberNumber >= 1"};  // the header record is no example
  run.recordsPerTick = 1000;
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 10000;
  run.fileLabel = "MERGE";
  // These rows have no tick, since the fields of this file are not chosen by the user.
  PageText p{"Membership Mail Merge CSV file details.",
             kIntro,
             "Record details:",
             "Example using first record",
             {{{}, "Name Format 1:", bound(M.NAMEFORMAT1), "@s46"},
              {{}, "Name Format 2:", bound(M.NAMEFORMAT2), "@s40"},
              {{}, "Name Format 3:", bound(M.NAMEFORMAT3), "@s51"},
              {{}, "Postal address line 1:", bound(M.POSTALADD1), "@s35"},
              {{}, "Postal address line 2:", bound(M.POSTALADD2), "@s35"},
              {{}, "Postal Town\\City:", bound(M.POSTTOWN), "@s25"},
              {{}, "Post code:", bound(M.POSTCODE), "@s10"},
              {{}, "First name only format:", bound(M.FIRSTNAME_ONLY), "@s25"},
              {{}, "Last name only format:", bound(M.LASTNAME_ONLY), "@s25"},
              {{}, "First and Last name only format:", bound(M.FIRSTNAME_LASTNAME), "@s50"},
              {{}, "Dear-Title-First name format:", bound(M.DEAR_FIRSTNAME), "@s25"},
              {{}, "Dear-Title-Last name format:", bound(M.DEAR_TITLE_LASTNAME), "@s35"},
              {{}, "Member Type:", bound(M.MEMBERTYPE), "@s15"},
              {{}, "Member Number:", bound(M.MEMBERNUMBER), "@s11"}},
             fileDetails("Records:", true),
             {kNewFiles,
              "The 'Record details' from top to bottom above appear in the same sequence as they appear in the CSV file "
              "left to right.",
              "Various formats of the same information is stored in the file, select only the individual format you "
              "need for your mail merge.",
              "To create a Mail Merge file refer to your word processor's help file.", kMoreInfo}};
  runPage(run, p, "Mail Merge");
}

void RPT_CSV_SubReceiptsCSV(Thread& t) {
  auto& REC = use<SubsRC>(t);
  ReportRun run(t, "RPT_CSV_SubReceiptsCSV", REC);
  run.title = "Receipt CSV file details ...";
  // The example is read from the receipts table and not from the saved file, so no held CSV is
  // taken here. The key is the one the export writes by, and the page shows the lowest receipt
  // number from 1 up.
  run.order = {.key = &SubsRC::ReceiptNumberKey, .filter = "REC:ReceiptNumber >= 1"};
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileLabel = "SubsRC";
  // Static because bound keeps referring to the string; a temporary would be gone before the page
  // is printed.
  static const std::string kByNumber = "Receipt number.";
  std::vector<Row> details = fileDetails("Receipts:", false);
  // Takes the place of the GLO sort messages: this export has one fixed order, so the text is
  // constant. It must be added before details is copied into p.
  details.push_back(detail("Sorted by:", bound(kByNumber), "@s30"));
  PageText p{"Subscription Receipt file details.",
             kIntro,
             "Record details:",
             "Example using first receipt number.",
             {{{}, "Receipt Number:", bound(REC.ReceiptNumber), "@N04"},
              {{}, "Receipt Date:", bound(REC.DatePaid), "@D017B"},
              {{}, "Receipt Time:", bound(REC.TimePaid), "@T01"},
              {{}, "Member Number:", bound(REC.MemberNumber), kMemberNumberPicture},
              {{}, "Member Type:", bound(REC.MemberType), "@s15"},
              {{}, "Member Name:", bound(REC.MemberName), "@s40"},
              {{}, "Receipt Description:", bound(REC.DESCRIPTION), "@s25"},
              {{}, "Cash/Cheque", bound(REC.CashCheque), "@s8"},
              {{}, "Receipt Amount $:", bound(REC.Amount), "@N_11.2-"}},
             details,
             {kNewFiles,
              "The field details from top to bottom above appear in the same sequence as they appear in the CSV file "
              "left to right.",
              "Various formats of the same information is stored in the file, select only the individual format you "
              "need for your mail merge.",
              "For details on importing this file refer to the help file related to the program you wiish to import "
              "to.",
              kMoreInfo}};
  // Also resets the saved path and the receipt count, so neither can be read after this call.
  runPage(run, p, "Subs CSV");
}

}  // namespace qv
