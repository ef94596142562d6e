// The receipt listings' fixture: a data folder with the club's name, the
// listings registered and fixed text metrics, and a run to the printer.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "common/globals.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/use.h"
#include "reports/receipts/receiptlistings.h"
#include "runtime/base/date.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "support/desktop.h"
#include "support/printed.h"

namespace qv {

class ReceiptListingsTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    db::clear(defaults());
    defaults().USERNOTWANTPREVIEW = 1;
    GLO.ClubName = "Ashby Bowling Club";
    setReportMetrics(&metrics_);
    registerReceiptReports();
  }
  void TearDown() override {
    setReportMetrics(nullptr);
    db::clear(defaults());
    resetGlobals();
    DataFolderTest::TearDown();
  }

  // Runs the listing to the printer and returns its pages.
  std::string print(const std::string& procedure) {
    const std::size_t before = printed.size();
    run([procedure] { fiber::call(procedure, fiber::currentThread()); });
    EXPECT_NE(driver_.question(), nullptr) << procedure << " printed nothing";
    if (!driver_.question()) return {};
    EXPECT_EQ(driver_.question()->caption, "Choose Printer");
    EXPECT_TRUE(driver_.dialog("Office"));
    EXPECT_EQ(printed.size(), before + 1);
    return printed.size() > before ? printed[printed.size() - 1].text : std::string();
  }

  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

inline base::Date day(int d) { return base::makeDate(3, d, 2026); }

}  // namespace qv
