// A member file of a few hundred records, a browse procedure over it and a
// double of its update form, for the browse's tests.
//
// Members are numbered 1..N; member i is named "<letter>Name<i, 3 digits>"
// with the letter running A, B, C ... by tens (A for 1..10, B for 11..20 ...),
// so the name order is the number order and every letter begins ten names.
// Odd numbers are active.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/browse.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common_fixture.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/transaction.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/input.h"
#include "runtime/ui/window.h"

namespace qv::commontest {

inline std::string memberName(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%cName%03d", char('A' + (i - 1) / 10 % 26), i);
  return buf;
}

// What the form double does when it is called, and what it saw.
struct FormDouble {
  bool complete = true;
  std::vector<std::string> insertNames = {"Zz New"};  // one add each (the form's add-another)
  std::string newName = "Renamed";
  // Recorded.
  std::vector<int> requests;
  std::vector<std::string> sawNames;  // the buffer's last name on entry
  int putResult = 0;
};

// How the browse procedure sets its browse up.
struct BrowseSetup {
  ViewOrder order{.key = &Members2::NameKey, .thumb = ThumbStops::Keys};
  int pageRows = 10;
  bool multiMark = false;
  std::function<bool(BrowseAction)> allowed;
  std::function<bool(BrowseAction)> offered;
  bool shownFieldsOnly = false;  // the page reads the row's fields alone
  // Filled while the procedure runs.
  BrowseCore* browse = nullptr;
  int selectedCalls = 0;
};

class BrowseTest : public DataFolderTest {
 protected:
  static FormDouble& form() {
    static FormDouble f;
    return f;
  }
  static BrowseSetup& setup() {
    static BrowseSetup s;
    return s;
  }

  void SetUp() override {
    DataFolderTest::SetUp();
    form() = FormDouble{};
    setup() = BrowseSetup{};
    fiber::registerProcedure("TestBrowse", TestBrowse);
    fiber::registerProcedure("TestForm", TestForm);
  }
  void TearDown() override {
    fiber::unregisterProcedure("TestBrowse");
    fiber::unregisterProcedure("TestForm");
    DataFolderTest::TearDown();
  }

  // n members in members2.tps.
  void makeMembers(int n) {
    db::File<Members2> m;
    ASSERT_EQ(db::create(m), 0);
    ASSERT_EQ(db::open(m), 0);
    ASSERT_EQ(db::begin({&m}), 0);
    for (int i = 1; i <= n; ++i) {
      db::clear(m);
      m.MemberID = i;
      m.MemberNumber = i;
      m.LastName = memberName(i);
      m.FirstName = "First";
      m.MemberType = i % 3 == 0 ? "Junior" : "Senior";
      m.Active = i % 2;
      ASSERT_EQ(db::add(m), 0) << i;
    }
    ASSERT_EQ(db::commit(), 0);
    db::close(m);
  }

  static void TestBrowse(fiber::Thread& t) {
    auto& MBR = use<Members2>(t);
    FileUses uses(MBR);
    ui::Window w("TestBrowse", "Browse Members", ui::WindowKind::MdiChild);
    ui::List& list = w.list("?List", "80L(2)|M@s25@20R@n4@");
    list.pageRows(setup().pageRows);
    list.multiMark(setup().multiMark);
    w.button("?Insert", "&Insert");
    w.button("?Change", "Ch&ange");
    w.button("?Delete", "&Delete");
    w.button("?Select", "&Select");
    w.button("?Close", "Cl&ose");
    Browse<Members2> browse(t, w, "?List", MBR);
    browse.formProcedure = "TestForm";
    browse.allowed = setup().allowed;
    browse.offered = setup().offered;
    browse.row = [&](ui::Row& r) {
      r.cells.resize(2);
      r.cells[0].value = std::string(MBR.LastName);
      r.cells[1].value = std::int64_t(MBR.MemberNumber);
      if (!MBR.Active) r.cells[0].colours.text = 8421504;
    };
    if (setup().shownFieldsOnly) browse.shows(MBR.LastName, MBR.MemberNumber, MBR.Active);
    browse.selected = [] { ++setup().selectedCalls; };
    browse.setOrder(setup().order);
    if (!w.open()) return;
    setup().browse = &browse;
    browse.start();
    // Close, the focus and the commands are the browse's own.
    while (auto e = w.accept()) browse.take(e);
    setup().browse = nullptr;
  }

  static void TestForm(fiber::Thread& t) {
    auto& MBR = use<Members2>(t);
    FormDouble& f = form();
    int request = TakeRequest(t);
    f.requests.push_back(request);
    f.sawNames.push_back(std::string(MBR.LastName));
    t.CallResponse = RequestCancelled;
    if (!f.complete) return;
    if (request == InsertRecord) {
      int id = 1000;
      for (auto& name : f.insertNames) {
        db::clear(MBR);
        MBR.MemberID = ++id;
        MBR.MemberNumber = id;
        MBR.LastName = name;
        MBR.Active = 1;
        if (db::add(MBR) != 0) return;
      }
    } else if (request == ChangeRecord) {
      MBR.LastName = f.newName;
      f.putResult = db::put(MBR);
      if (f.putResult != 0) return;
    } else if (request == DeleteRecord) {
      if (db::erase(MBR) != 0) return;
    }
    t.CallResponse = RequestCompleted;
  }

  // ---- acting on the browse window -------------------------------------------------
  ui::Window& win() { return driver_.window("TestBrowse"); }
  ui::List& list() { return win().list("?List"); }
  BrowseCore& browse() { return *setup().browse; }
  void scroll(ui::Scroll how, int thumb = 0) {
    ASSERT_TRUE(ui::input::scroll(win(), "?List", how, thumb));
    driver_.run();
  }
  void locate(char c) {
    ASSERT_TRUE(ui::input::locate(win(), "?List", c));
    driver_.run();
  }
  // The last names the page shows, top to bottom.
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (int i = 1; i <= list().count(); ++i) v.push_back(list().shown(i, 1));
    return v;
  }
  std::string selectedName() { return list().selected() ? list().shown(list().selected(), 1) : ""; }
  std::vector<std::string> namesOf(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(memberName(i));
    return v;
  }
};

}  // namespace qv::commontest
