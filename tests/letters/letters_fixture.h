// A desktop over a fresh data folder with the templates and labels
// procedures registered, and helpers that fill their files.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fileuses.h"
#include "common/globals.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/use.h"
#include "common/reportrun.h"
#include "letters/register.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"
#include "support/desktop.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv::letterstest {

inline constexpr const char* kProcedures[] = {"BrowseLetters", "Update_Letters",     "BrowseLabels",
                                              "Update_Labels", "Rpt_LabelTypes",     "StartLabelPrintRun",
                                              "Rpt_LabelsNameBadge", "Rpt_LabelsMailing"};

class LettersTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    registerTemplatesAndLabels();
  }
  void TearDown() override {
    for (const char* p : kProcedures) fiber::unregisterProcedure(p);
    resetGlobals();
    DataFolderTest::TearDown();
  }

  template <class R, class Fill>
  void add(Fill fill) {
    run([&] {
      auto& f = use<R>(fiber::currentThread());
      FileUses uses(f);
      db::clear(f);
      fill(f);
      ASSERT_EQ(db::add(f), 0);
    });
  }
  void addTemplate(const std::string& name, const std::string& body = "Dear member") {
    add<Letters>([&](Letters& r) {
      r.LetterType = name;
      r.LetterBody = body;
    });
  }
  void addLayout(const std::string& name, const char* pageW = "21.00", const char* labelW = "10.15",
                 const char* labelH = "3.80", int font = 11) {
    add<Labels>([&](Labels& r) {
      r.LabelType = name;
      r.PAGEWIDTH = *base::Decimal::parse(pageW);
      r.PAGEHEIGHT = *base::Decimal::parse("29.70");
      r.LABELWIDTH = *base::Decimal::parse(labelW);
      r.LABELHEIGHT = *base::Decimal::parse(labelH);
      r.TOPMARGIN = *base::Decimal::parse("12.7");
      r.LEFTMARGIN = *base::Decimal::parse("12.7");
      r.FONTSIZE = static_cast<std::uint8_t>(font);
    });
  }
  // Every record's description, in key order.
  template <class R>
  std::vector<std::string> names(const db::KeyDecl& key) {
    std::vector<std::string> out;
    run([&] {
      auto& f = use<R>(fiber::currentThread());
      FileUses uses(f);
      db::set(f, key);
      while (db::next(f) == 0) {
        if constexpr (std::is_same_v<R, Letters>)
          out.push_back(f.LetterType.str() + ":" + f.LetterBody.str());
        else
          out.push_back(f.LabelType.str());
      }
    });
    return out;
  }
  ui::Window& win(std::string_view procedure) { return driver_.window(procedure); }
  // "Caption: text" of the box waiting, answered with `button`.
  std::string take(std::string_view button = "OK") {
    auto b = box();
    if (!b) return "(no box)";
    answer(button);
    return b->caption + ": " + b->text;
  }
};

// The letter and label reports: the club named, the preview off (a run goes
// straight to the printer dialog), text measured with fixed metrics and the
// printed jobs captured.
class LetterReportsTest : public LettersTest {
 protected:
  void SetUp() override {
    LettersTest::SetUp();
    GLO.ClubName = "Tessmere Bowling Club";
    defaults().USERNOTWANTPREVIEW = 1;
    setReportMetrics(&metrics_);
  }
  void TearDown() override {
    setReportMetrics(nullptr);
    auto& CTRL = defaults();
    CTRL.USERNOTWANTPREVIEW = 0;
    CTRL.SALUTATIONONOFF = 0;
    CTRL.REPORTKEY = "";
    CTRL.REPORTFILTER = "";
    LettersTest::TearDown();
  }
  // The printer dialog waiting, answered with a printer.
  void print() {
    ASSERT_NE(driver_.question(), nullptr);
    EXPECT_EQ(driver_.question()->caption, "Choose Printer");
    ASSERT_TRUE(driver_.dialog("Office"));
  }
  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

}  // namespace qv::letterstest
