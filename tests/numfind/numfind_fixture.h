// A headless desktop over a fresh data folder for the free-number utility:
// members, candidate numbers and registers made to measure, and what the
// reports print recorded instead of printed.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/printing.h"
#include "data/members.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "numfind/reports.h"
#include "runtime/base/date.h"
#include "runtime/db/file.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "support/desktop.h"
#include "support/golden.h"
#include "support/printed.h"

namespace qv::numfind::testing {

// Prepares the data files a test of the utility starts from and drives its procedures without a
// screen. A test writes members, candidates or a finished register with the static helpers, starts
// a procedure by name, then checks windows, globals or the register read back. The writing helpers
// close their file at the end, so the procedure under test opens it for itself. A failed ASSERT
// inside a helper leaves just that helper, and the calling test runs on.
struct Member {
  std::int32_t number;
  std::string last, first, salutation;
  std::uint8_t active = 1;
};

// Comparable and printable, so that whole registers can be compared as vectors and a failure shows
// the entries.
struct Entry {
  std::int32_t number;
  std::string name;
  std::uint8_t active;
  friend bool operator==(const Entry&, const Entry&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Entry& e) {
    // The cast prints the mark as a number; a std::uint8_t would go to the stream as a character.
    return o << e.number << " '" << e.name << "' " << int(e.active);
  }
};

class NumfindTest : public test::DataFolderTest {
 protected:
  // The procedures are registered before a test can start them by name, and the globals are reset
  // so that no test sees the flags of the one before.
  void SetUp() override {
    DataFolderTest::SetUp();
    registerNumfind();
    resetGlobals();
    reportMetrics() = &metrics;
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture and would dangle once the fixture is
    // destroyed.
    reportMetrics() = nullptr;
    DataFolderTest::TearDown();
  }

  static void members(const std::vector<Member>& list) {
    db::File<Members2> MBR;
    ASSERT_EQ(db::create(MBR), 0);
    ASSERT_EQ(db::open(MBR), 0);
    // Identifiers run from 1 in list order, independent of the member numbers, which may be zero
    // or unsorted.
    std::int32_t id = 0;
    for (const Member& m : list) {
      db::clear(MBR);
      MBR.MemberID = ++id;
      MBR.MemberNumber = m.number;
      MBR.LastName = m.last;
      MBR.FirstName = m.first;
      MBR.SALUTATION = m.salutation;
      MBR.Active = m.active;
      ASSERT_EQ(db::add(MBR), 0);
    }
    db::close(MBR);
  }
  // The copy step 1 of the wizard makes.
  static void copyMembers() { ASSERT_EQ(db::copy(kMembersFile, kCopyFile), 0); }
  static void dummy(const std::vector<std::int32_t>& numbers) {
    db::File<DUMMY> DUM;
    ASSERT_EQ(db::create(DUM), 0);
    ASSERT_EQ(db::open(DUM), 0);
    // Numbers are added as given, so a test can supply duplicates or stop short of a range.
    for (std::int32_t n : numbers) {
      db::clear(DUM);
      DUM.MEMBERNUMBER = n;
      ASSERT_EQ(db::add(DUM), 0);
    }
    db::close(DUM);
  }
  static void fullDummy() { ASSERT_EQ(WriteDummyFile(), 0); }
  // A register as the build leaves it: numbers with "Free" or a name.
  static void registerOf(const std::vector<Entry>& entries, base::Date created = base::makeDate(3, 1, 2026)) {
    db::File<UNUSED> UNU;
    ASSERT_EQ(db::create(UNU), 0);
    ASSERT_EQ(db::open(UNU), 0);
    for (const Entry& e : entries) {
      db::clear(UNU);
      UNU.MemberNumber = e.number;
      UNU.ClipName = e.name;
      UNU.ACTIVEYN = e.active;
      UNU.FILECREATED = created;
      ASSERT_EQ(db::add(UNU), 0);
    }
    db::close(UNU);
  }
  // The register in number order.
  static std::vector<Entry> readRegister() {
    std::vector<Entry> out;
    db::File<UNUSED> UNU;
    // A register that cannot be opened reads as empty; tests that need to tell the two apart also
    // call exists().
    if (db::open(UNU) != 0) return out;
    // Reading along the number key gives number order whatever the order of writing.
    db::set(UNU, UNUSED::MEMNUMKEY);
    while (db::next(UNU) == 0) out.push_back({UNU.MemberNumber, UNU.ClipName.str(), UNU.ACTIVEYN});
    db::close(UNU);
    return out;
  }
  bool exists(std::string_view name) const { return db::exists(name); }

  void start(std::string procedure) { driver_.start(procedure); }
  ui::Driver& d() { return driver_; }

  report::FixedMetrics metrics;
  test::PrintedReports printed;
};

}  // namespace qv::numfind::testing
