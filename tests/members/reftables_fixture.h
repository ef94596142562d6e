// A desktop over a fresh data folder with the reference tables' procedures
// registered, and helpers that fill and read their files.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/reftables.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"
#include "support/desktop.h"
#include "support/records.h"

namespace qv::memberstest {

class RefTablesTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    registerReftables();
  }
  void TearDown() override {
    for (const char* p :
         {"BrowseMembershipTypes", "Update_MemTypes", "BrowseCategories", "Update_Categories", "BrowseRevenueTypes",
          "Update_RevenueTypes", "Rpt_ListRevenueTypes", "Rpt_ListCategories", "Rpt_ListMemberTypes"})
      fiber::unregisterProcedure(p);
    resetGlobals();
    DataFolderTest::TearDown();
  }

  // Adds records to a file of the thread's, in the order given.
  template <class R, class Fill>
  void add(int n, Fill fill) {
    run([&] {
      auto& f = use<R>(fiber::currentThread());
      FileUses uses(f);
      for (int i = 0; i < n; ++i) {
        db::clear(f);
        fill(f, i);
        ASSERT_EQ(db::add(f), 0) << i;
      }
    });
  }
  void addType(const std::string& name, const char* fee, int gst = 1) {
    test::seedTypes({{.type = name, .fee = fee, .gst = gst}});
  }
  void addCategories(const std::vector<int>& ids) {
    for (int id : ids)
      add<Cats>(1, [&](Cats& r, int) {
        r.CatID = id;
        r.CATEGORY = "Category " + std::to_string(id);
      });
  }
  void addItem(const std::string& name, const char* amount) {
    add<PTypes>(1, [&](PTypes& r, int) {
      r.DESCRIPTION = name;
      r.ITEMAMOUNT = *base::Decimal::parse(amount);
      r.SPAREBYTE1 = 1;
    });
  }

  // Every record of a file as text made by `line`, in the order of `key`
  // (file order without one).
  template <class R, class Line>
  std::vector<std::string> rows(Line line, const db::KeyDecl* key = nullptr) {
    std::vector<std::string> out;
    run([&] {
      auto& f = use<R>(fiber::currentThread());
      FileUses uses(f);
      if (key)
        db::set(f, *key);
      else
        db::set(f);
      while (db::next(f) == db::NoError) out.push_back(line(f));
    });
    return out;
  }
  std::vector<std::string> types() {
    return rows<MTypes>(
        [](MTypes& r) {
          return r.MemberType.str() + " " + r.SUBSCRIPTIONFEE.value().toString() + " " + std::to_string(r.SPAREBYTE1);
        },
        &MTypes::MEMBERTYPEKEY);
  }
  std::vector<std::string> categories() {
    return rows<Cats>([](Cats& r) { return std::to_string(r.CatID) + " " + r.CATEGORY.str(); }, &Cats::CATIDKEY);
  }
  std::vector<std::string> items() {
    return rows<PTypes>([](PTypes& r) {
      return r.DESCRIPTION.str() + " " + r.ITEMAMOUNT.value().toString() + " " + std::to_string(r.SPAREBYTE1);
    });
  }

  // The caption and text of the box now waiting, answered with `button`.
  std::string box(std::string_view button = "OK") {
    auto b = DesktopTest::box();
    if (!b) return "(no box)";
    std::string s = b->caption + ": " + b->text;
    answer(button);
    return s;
  }
  ui::Window& win(std::string_view procedure) { return driver_.window(procedure); }
};

}  // namespace qv::memberstest
