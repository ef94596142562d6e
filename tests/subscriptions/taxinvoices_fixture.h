// The tax invoice runs' tests: a club with its details and templates, the
// template browse, Select & Sort and the labels run as doubles, and the
// answers a run asks for.
#pragma once
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/callargument.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "data/letters.h"
#include "receipts_fixture.h"
#include "runtime/report/metrics.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv::receiptstest {

constexpr const char* kInvoiceProcedures[] = {"Rpt_Tax_Invoices", "Rpt_Tax_InvoicesPlus", "Rpt_Tax_InvoicesPlusSINGLE",
                                              "Rpt_Tax_InvoiceBatchSummary", "Rpt_TaxStatement"};

// What the template browse does when called to pick.
struct LettersChoice {
  std::string pick = "Subscription";  // empty: closed without a choice
  bool inUse = false;                 // runs on another thread already
};
inline LettersChoice letters;

inline void LettersDouble(fiber::Thread& t) {
  TakeRequest(t);
  GLO.RunFlag = 0;
  if (letters.inUse) {
    t.CallResponse = RequestInUse;
    return;
  }
  auto& LTR = use<Letters>(t);
  FileUses uses(LTR);
  if (letters.pick.empty()) {
    GLO.PRINTDEVICEYN = 0;
    GLO.PrintRunAborted = 1;
    t.CallResponse = RequestCancelled;
    return;
  }
  LTR.LetterType = letters.pick;
  db::get(LTR, Letters::LETTERTYPEKEY);
  GLO.PrintRunAborted = 0;
  t.CallResponse = RequestCompleted;
}

// What the user leaves in Select & Sort.
struct SelectChoice {
  std::string key = "MBR:MemberKey", filter;
  int pageRange = 0, numberRange = 0, from = 0, to = 0;
  bool cancel = false;
};
inline SelectChoice selection;

inline void SelectDouble(fiber::Thread& t) {
  TakeRequest(t);
  auto& CTRL = defaults();
  CTRL.REPORTKEY = selection.key;
  CTRL.REPORTFILTER = selection.filter;
  GLO.PRINTPAGERANGEYN = static_cast<std::uint8_t>(selection.pageRange);
  GLO.PRINTMEMNUMRANGEYN = static_cast<std::uint8_t>(selection.numberRange);
  GLO.PrintFromPage = selection.from;
  GLO.PrintToPage = selection.to;
  // An invoice run's Select & Sort ticks the overrides.
  GLO.FORCEIGNOREALTNAME = 1;
  GLO.FORCEIGNOREEXCLUFROMLETTERS = 1;
  GLO.FORCEIGNOREEXCLUFROMLABELS = 1;
  GLO.REPORTSORTMSG1 = "Member Number";
  GLO.REPORTSORTMSG2 = "All members";
  t.CallResponse = selection.cancel ? RequestCancelled : RequestCompleted;
}

// The labels run as called after an invoice run: its argument and the
// selection it found held.
struct LabelsCall {
  int argument = -1;
  std::optional<RunSelection> held;
};
inline std::optional<LabelsCall> labelsCall;

inline void LabelsDouble(fiber::Thread& t) {
  LabelsCall c;
  c.argument = TakeArgument(t);
  if (const RunSelection* held = heldRunSelection(t)) c.held = *held;
  labelsCall = c;
}

class TaxInvoicesTest : public ReceiptsTest {
 protected:
  void SetUp() override {
    ReceiptsTest::SetUp();
    letters = {};
    selection = {};
    labelsCall.reset();
    defaults().USERNOTWANTPREVIEW = 1;
    GLO.ClubName = "Tessmere Bowling Club";
    GLO.GST = *base::Decimal::parse("15.0");
    setReportMetrics(&metrics_);
    fiber::registerProcedure("BrowseLetters", LettersDouble);
    fiber::registerProcedure("Win_SelectNSort", SelectDouble);
    fiber::registerProcedure("Rpt_LabelsMailing", LabelsDouble);
    addClub("123-456-789");
    addTemplate("Subscription", "Annual subscription 2027/28");
  }
  void TearDown() override {
    for (const char* p : {"BrowseLetters", "Win_SelectNSort", "Rpt_LabelsMailing"}) fiber::unregisterProcedure(p);
    for (const char* p : kInvoiceProcedures) fiber::unregisterProcedure(p);
    setReportMetrics(nullptr);
    ReceiptsTest::TearDown();
  }

  void addClub(const std::string& gst, const std::string& postal2 = "") {
    add<ClubData>([&](ClubData& r) {
      r.RecordNumber = base::Decimal(1);
      r.POSTALADD1 = "PO Box 12";
      r.POSTALADD2 = postal2;
      r.POSTTOWN = "Tessmere";
      r.ZIPCODE = "3021";
      r.GST = gst;
    });
  }
  void addTemplate(const std::string& name, const std::string& body) {
    add<Letters>([&](Letters& r) {
      r.LetterType = name;
      r.LetterBody = body;
    });
  }

  // Starts a run and answers its questions up to the template pick.
  void startRun(const char* procedure, const char* fee = "&Default", const char* copies = "&Original") {
    response = NoResponse;
    run([this, procedure] {
      fiber::call(procedure, thread());
      response = thread().CallResponse;
    });
    // Both ask for the fee before the copies (the small run before its
    // club checks too).
    expectBoxCaption("Subscription fee options...", fee);
    expectBoxCaption("Subscription tax invoices...", copies);
  }
  void expectBoxCaption(std::string_view caption, std::string_view button) {
    auto b = box();
    ASSERT_TRUE(b.has_value()) << "no box " << caption;
    EXPECT_EQ(b->caption, caption) << b->text;
    answer(button);
  }
  // The close steps: the two notes, the summary (to the printer) and the
  // labels question.
  void closeSteps(const char* labels = "No", bool summaryPrints = true) {
    expectBoxCaption("Please wait...", "OK");
    expectBoxCaption("Please check...", "OK");
    if (summaryPrints) {
      ASSERT_NE(driver_.question(), nullptr);
      EXPECT_EQ(driver_.question()->caption, "Choose Printer");
      ASSERT_TRUE(driver_.dialog("Office"));
    }
    expectBoxCaption("LABELS", labels);
  }
  std::string emailList() const {
    std::ifstream in(dir_ + "/InvEmail.csv", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  const std::string& job(std::size_t i) const { return printed[i].text; }
  // The texts of job i's page that stand on one line, left to right and
  // one blank apart, blanks around each text dropped ("Sub Total 104.35").
  std::vector<std::string> rows(std::size_t i, int page) const {
    std::map<std::pair<std::string, int>, std::map<int, std::string>> at;  // band and y, then x
    std::istringstream text(job(i));
    for (std::string line; std::getline(text, line);) {
      std::istringstream fields(line);
      int p = 0, x = 0, y = 0;
      std::string band;
      if (!(fields >> p >> band >> x >> y) || p != page) continue;
      std::string rest;
      std::getline(fields, rest);
      const auto first = rest.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      at[{band, y}][x] = rest.substr(first, rest.find_last_not_of(' ') - first + 1);
    }
    std::vector<std::string> out;
    for (const auto& [place, texts] : at) {
      std::string row;
      for (const auto& [x, t] : texts) row += (row.empty() ? "" : " ") + t;
      out.push_back(row);
    }
    return out;
  }

  report::FixedMetrics metrics_;
  test::PrintedReports printed;
  int response = NoResponse;  // of the last run started, once it ended
};

}  // namespace qv::receiptstest
