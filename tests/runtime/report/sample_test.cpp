#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>

#include "report_test_util.h"
#include "runtime/report/paint.h"
#include "sample.h"
#include "support.h"

namespace qv::report::test {
namespace {

TEST(SampleReports, MemberListMatchesItsGoldenText) {
  FixedMetrics fixed;
  auto run = runSampleMembers(fixed);
  EXPECT_EQ(run.report->pages().size(), 3);  // the notice runs onto a third page
  expectGolden("sample_members", renderText(run.report->pages()));
}

TEST(SampleReports, LabelsMatchTheirGoldenText) {
  FixedMetrics fixed;
  auto run = runSampleLabels(fixed);
  EXPECT_EQ(run.report->pages().size(), 2);  // 3 x 7 labels to a sheet
  expectGolden("sample_labels", renderText(run.report->pages()));
}

std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// The PDF of each sample with the installed fonts: the page count is right
// and poppler renders the first page with ink on it.
TEST(SampleReports, PdfHasEveryPageAndRenders) {
  std::string dir = tempFolder();
  QtMetrics real;
  struct Case {
    const char* name;
    SampleRun run;
  };
  Case cases[] = {{"members", runSampleMembers(real)}, {"labels", runSampleLabels(real)}};
  for (auto& c : cases) {
    const PageQueue& pages = c.run.report->pages();
    std::string pdf = dir + "/" + c.name + ".pdf";
    ASSERT_TRUE(writePdf(pages, pdf)) << c.name;
    std::string info = capture("pdfinfo '" + pdf + "' 2>&1");
    auto at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), pages.size()) << info;
    std::string png = dir + "/" + c.name;
    ASSERT_EQ(std::system(("pdftoppm -r 40 -f 1 -l 1 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull()) << c.name;
    EXPECT_NEAR(page.width(), 8.27 * 40, 2);
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 200) << c.name;
  }
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::report::test
