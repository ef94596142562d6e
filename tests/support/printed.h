// What reports send to the printer, captured as text while one of these
// lives (the job's name, the printer chosen and the pages as the plain-text
// renderer writes them, for golden files):
//
//   test::PrintedReports printed;
//   ... run the report to the printer ...
//   test::expectGolden("Rpt_PhoneBook", printed.jobs().at(0).text);
#pragma once
#include <string>
#include <vector>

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

 private:
  std::vector<Job> jobs_;
};

}  // namespace qv::test
