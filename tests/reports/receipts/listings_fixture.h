// The receipt listings' fixture: a report test's data folder with the
// listings registered, and a run to the printer.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "reports/receipts/receiptlistings.h"
#include "runtime/base/date.h"
#include "runtime/fiber/scheduler.h"
#include "support/printed.h"

namespace qv {

class ReceiptListingsTest : public test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    registerReceiptReports();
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
};

inline base::Date day(int d) { return base::makeDate(3, d, 2026); }

}  // namespace qv
