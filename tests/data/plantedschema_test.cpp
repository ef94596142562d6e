// A data file holds only what its declaration makes: a trigger or a view
// another account put into any data file of the three programs is refused
// at the file's open, naming the file, and a rebuild of the keys removes it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "data/club.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/utility.h"
#include "data_fixture.h"
#include "numfind/files.h"
#include "zuvidu/files.h"

namespace qv::datatest {
namespace {

using Planted = DataFolder;

int execRaw(const std::string& file, const std::string& sql, std::string* error = nullptr) {
  sqlite3* c = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && error) *error = sqlite3_errmsg(c);
  sqlite3_close(c);
  return rc;
}

int objectsNamed(const std::string& file, const std::string& name) {
  sqlite3* c = nullptr;
  int n = -1;
  if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c, "SELECT count(*) FROM sqlite_master WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return n;
}

// Each plant: what it is, its name, and how it is made on the table.
struct Plant {
  const char* what;
  const char* name;
  const char* sql;  // %T: the record table
};

const Plant kPlants[] = {
    {"trigger", "planted_trigger",
     "CREATE TRIGGER planted_trigger AFTER INSERT ON \"%T\" BEGIN SELECT (WITH RECURSIVE n(x) AS (SELECT 1 UNION "
     "ALL SELECT x + 1 FROM n) SELECT count(*) FROM n); END"},
    {"view", "planted_view",
     "CREATE VIEW planted_view AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n"},
};

template <class R>
void plantedIsRefusedAndRebuiltAway(const test::TempDataFolder& folder) {
  const db::Layout& layout = db::layoutOf<R>();
  SCOPED_TRACE(layout.diskName);
  const std::string file = folder.file(layout.diskName);
  for (const Plant& p : kPlants) {
    SCOPED_TRACE(p.what);
    {
      // Made once; a file of several record types is made by its first.
      // As the layer makes it (its own side indexes too), it opens clean.
      db::File<R> f;
      int rc = db::open(f);
      if (rc == db::FileNotFound && (rc = db::create(f)) == 0) rc = db::open(f);
      ASSERT_EQ(rc, 0) << db::lastError().systemText;
      db::close(f);
    }
    db::releaseIdleConnections();
    std::string sql = p.sql, error;
    if (auto at = sql.find("%T"); at != std::string::npos) sql.replace(at, 2, layout.table);
    ASSERT_EQ(execRaw(file, sql, &error), SQLITE_OK) << error;

    db::File<R> f;
    EXPECT_EQ(db::open(f), db::BadKeyFile);
    EXPECT_EQ(db::lastError().file, layout.diskName);
    EXPECT_NE(db::lastError().systemText.find(p.name), std::string::npos) << db::lastError().systemText;
    EXPECT_NE(db::lastError().systemText.find(layout.diskName), std::string::npos) << db::lastError().systemText;
    ASSERT_EQ(db::build(f), 0) << db::lastError().systemText;
    EXPECT_EQ(objectsNamed(file, p.name), 0);
    ASSERT_EQ(db::open(f), 0) << db::lastError().systemText;
    db::close(f);
    db::releaseIdleConnections();
  }
}

TEST_F(Planted, ATriggerOrViewInAnyDataFileIsRefusedAtItsOpenAndRebuiltAway) {
  plantedIsRefusedAndRebuiltAway<Members2>(*folder_);
  plantedIsRefusedAndRebuiltAway<MPhones>(*folder_);
  plantedIsRefusedAndRebuiltAway<TEMPMEM>(*folder_);
  plantedIsRefusedAndRebuiltAway<MTypes>(*folder_);
  plantedIsRefusedAndRebuiltAway<Cats>(*folder_);
  plantedIsRefusedAndRebuiltAway<PTypes>(*folder_);
  plantedIsRefusedAndRebuiltAway<SubsRC>(*folder_);
  plantedIsRefusedAndRebuiltAway<SundryRC>(*folder_);
  plantedIsRefusedAndRebuiltAway<Letters>(*folder_);
  plantedIsRefusedAndRebuiltAway<Labels>(*folder_);
  plantedIsRefusedAndRebuiltAway<Events>(*folder_);
  plantedIsRefusedAndRebuiltAway<Contacts>(*folder_);
  plantedIsRefusedAndRebuiltAway<ClubData>(*folder_);
  plantedIsRefusedAndRebuiltAway<AssetRegister>(*folder_);
  plantedIsRefusedAndRebuiltAway<UTILITY>(*folder_);
  plantedIsRefusedAndRebuiltAway<SAVETAGS>(*folder_);
  plantedIsRefusedAndRebuiltAway<DEFAULTS>(*folder_);
  plantedIsRefusedAndRebuiltAway<LOG>(*folder_);
  plantedIsRefusedAndRebuiltAway<Receipts>(*folder_);
  plantedIsRefusedAndRebuiltAway<zuvidu::CFG>(*folder_);
  plantedIsRefusedAndRebuiltAway<zuvidu::BFLOGM>(*folder_);
  plantedIsRefusedAndRebuiltAway<zuvidu::BFLOGI>(*folder_);
  plantedIsRefusedAndRebuiltAway<zuvidu::BFLSels>(*folder_);
  plantedIsRefusedAndRebuiltAway<zuvidu::RESTLOG>(*folder_);
  plantedIsRefusedAndRebuiltAway<numfind::UNUSED>(*folder_);
  plantedIsRefusedAndRebuiltAway<numfind::DUMMY>(*folder_);
}

// A column computed by the file itself is no field of the declaration:
// refused, and gone with the rebuild, the records kept.
TEST_F(Planted, AGeneratedColumnIsRefusedAndRebuiltAwayWithTheRecordsKept) {
  db::File<Cats> f;
  test::createOpen(f);
  db::clear(f);
  f.CatID = 7;
  ASSERT_EQ(db::add(f), 0);
  db::close(f);
  db::releaseIdleConnections();
  const std::string file = folder_->file("cats.tps");
  std::string error;
  ASSERT_EQ(execRaw(file, "ALTER TABLE \"" + db::layoutOf<Cats>().table + "\" ADD COLUMN planted_column AS (1)", &error),
            SQLITE_OK)
      << error;
  EXPECT_EQ(db::open(f), db::BadKeyFile);
  EXPECT_NE(db::lastError().systemText.find("planted_column"), std::string::npos) << db::lastError().systemText;
  ASSERT_EQ(db::build(f), 0) << db::lastError().systemText;
  ASSERT_EQ(db::open(f), 0) << db::lastError().systemText;
  EXPECT_EQ(db::records(f), 1);
  db::close(f);
}

}  // namespace
}  // namespace qv::datatest
