// A data folder with the club subsystem's procedures registered, report
// pages laid out with fixed metrics, and what reaches the printer captured.
#pragma once
#include <string>
#include <vector>

#include "club/club.h"
#include "club/register.h"
#include "common/globals.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "support/desktop.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv::clubtest {

inline const std::vector<std::string> kClubProcedures = {
    "BrowseHandicaps",     "Rpt_HC_ByScoreNumber", "Rpt_HC_ByScoreText",
    "Rpt_HC_ByName",       "Rpt_HC_ByDate",        "Win_HC_ReviseByScore",
    "Win_HC_ReviseByDate", "Rpt_HC_ReviseByScore", "Rpt_HC_ReviseByDateRange",
    "BrowseEvents",        "UpdateEvents",         "Rpt_EventsShort",
    "Rpt_EventsLong",
    "BrowseContacts",      "UpdateContacts",       "Rpt_AllContacts",
    "Rpt_AFrequentContacts",
    "BrowseAssetRegister", "UpdateAssetRegister", "Rpt_AssetList", "Rpt_AssetItem",
    "BrowseClubDetails", "UpdateClubDetails"};

class ClubTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    db::clear(defaults());
    GLO.ClubName = "Ashby Golf Club";
    defaults().HANDICAPONOFF = 1;
    registerClub();
    setReportMetrics(&metrics_);
  }
  void TearDown() override {
    for (const std::string& p : kClubProcedures) fiber::unregisterProcedure(p);
    fiber::unregisterProcedure("Update_Members");
    setReportMetrics(nullptr);
    db::clear(defaults());
    resetGlobals();
    DataFolderTest::TearDown();
  }

  // Runs the report with the preview off and prints it on "Office": the
  // printed text (empty when nothing reached the printer).
  std::string printReport(const std::string& procedure) {
    defaults().USERNOTWANTPREVIEW = 1;
    std::size_t before = printed.size();
    driver_.start(procedure);
    if (driver_.question() && driver_.question()->caption == "Choose Printer") driver_.dialog("Office");
    return printed.size() > before ? printed[printed.size() - 1].text : std::string();
  }

  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

}  // namespace qv::clubtest
