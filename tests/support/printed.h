// What reports send to the printer, captured as text while one of these
// lives (the job's name, the printer chosen and the pages as the plain-text
// renderer writes them, for golden files). Each report printed meanwhile is
// also laid out with the installed fonts, and a text that does not fit its
// box or runs into another of its band there fails the test
// (support/layoutcheck.h):
//
//   test::PrintedReports printed;
//   ... run the report to the printer ...
//   test::expectGolden("Rpt_PhoneBook", printed.jobs().at(0).text);
#pragma once
#include <string>
#include <vector>

#include "runtime/report/metrics.h"
#include "support/desktop.h"

namespace qv::test {

class PrintedReports {
 public:
  struct Job {
    std::string name, printer, text;
  };
  PrintedReports();
  ~PrintedReports();  // printing goes to the printers again
  PrintedReports(const PrintedReports&) = delete;
  PrintedReports& operator=(const PrintedReports&) = delete;

  const std::vector<Job>& jobs() const { return jobs_; }
  bool empty() const { return jobs_.empty(); }
  std::size_t size() const { return jobs_.size(); }
  const Job& operator[](std::size_t i) const { return jobs_.at(i); }
  void clear() { jobs_.clear(); }

  // From now on the fit check's faults are kept here instead of failing
  // the test, without their page and measure and with a run of one letter
  // written "W*60" (report R, band B: "W*60" is wider than its box), each
  // once: a test over the longest data shows them together (and asserts
  // there are none).
  void keepFaults() { keepFaults_ = true; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  std::vector<Job> jobs_;
  bool keepFaults_ = false;
  std::vector<std::string> faults_;
};

// A data folder for report tests: the globals reset, the defaults record
// blank with the preview off (a report goes straight to the printer
// dialog), the club named "Ashby Bowling Club", text measured with fixed
// metrics, and the jobs printed captured in `printed`.
class ReportFolderTest : public DataFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  report::FixedMetrics metrics_;
  PrintedReports printed;
};

}  // namespace qv::test
