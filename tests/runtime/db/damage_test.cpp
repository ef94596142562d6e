// Damaged files and files holding values another program wrote: every read
// ends, with an error or with each readable record once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "records.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "support/keydamage.h"

namespace qv::dbtest {
namespace {

using db::File;
using Damage = DbTest;

constexpr int kMembers = 600;

void fill(File<Members>& m) {
  ASSERT_EQ(db::begin({&m}), 0);
  for (int i = 1; i <= kMembers; ++i) {
    db::clear(m);
    m.MemberID = i;
    m.MemberNumber = i;
    m.LastName = "Name" + std::to_string((i * 7919) % kMembers);
    m.FirstName = "First" + std::to_string(i % 13);
    m.DOB = 20000 + i % 50;
    m.DAYOFBIRTH = std::uint8_t(i % 28);
    m.Active = 1;
    m.Cat[2] = 1;
    m.Notes = std::string(200, char('a' + i % 26));
    ASSERT_EQ(db::add(m), 0);
  }
  ASSERT_EQ(db::commit(), 0);
}

// The member file made, filled and closed.
void makeFilled(File<Members>& m) {
  createOpen(m);
  fill(m);
  db::close(m);
}

void rawExec(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// Reads with `step` until it fails; more reads than records, or a record
// met twice, is a read that does not end.
struct Outcome {
  int records = 0;
  int code = 0;
  bool endless = false, duplicates = false;
};
Outcome readAll(const std::function<int()>& step, const std::function<std::int64_t()>& pos) {
  Outcome o;
  std::set<std::int64_t> seen;
  while ((o.code = step()) == 0) {
    if (!seen.insert(pos()).second) o.duplicates = true;
    if (++o.records > kMembers + 5) {
      o.endless = true;
      break;
    }
  }
  return o;
}

// Every way of reading the member file: in file order, by each key both
// ways, through a view by each key, each with and without read-ahead.
std::vector<std::pair<std::string, Outcome>> readEveryWay(File<Members>& m) {
  std::vector<std::pair<std::string, Outcome>> out;
  auto pos = [&] { return db::position(m).pos; };
  for (bool quick : {false, true}) {
    db::send(m, quick ? "QUICKSCAN=on" : "QUICKSCAN=off");
    db::set(m);
    out.emplace_back("file order", readAll([&] { return db::next(m); }, pos));
    for (int k = 0; k < int(m.layout().keys.size()); ++k) {
      db::set(m, k);
      out.emplace_back("key " + std::to_string(k), readAll([&] { return db::next(m); }, pos));
      db::set(m, k);
      out.emplace_back("key back " + std::to_string(k), readAll([&] { return db::previous(m); }, pos));
    }
  }
  db::send(m, "QUICKSCAN=off");
  for (int k = -1; k < int(m.layout().keys.size()); ++k) {
    db::View v(m);
    if (k >= 0) v.order(k);
    if (v.open() != 0) continue;
    out.emplace_back("view " + std::to_string(k), readAll([&] { return v.next(); }, [&] { return v.position().pos; }));
  }
  return out;
}

TEST_F(Damage, ValuesAnotherProgramWroteAreReadOnceEach) {
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"a text with trailing blanks", "UPDATE records SET LastName = LastName || '   ' WHERE pos % 3 = 0"},
      {"a text longer than its field", "UPDATE records SET LastName = 'Abcdefghijklmnopqrstuvwxyz0123456789' || pos"},
      {"a text with a NUL inside", "UPDATE records SET LastName = 'Ab' || char(0) || (pos % 7) || 'x' || pos"},
      {"texts equal but for case", "UPDATE records SET LastName = CASE WHEN pos % 2 THEN 'SMITH' ELSE 'smith' END"},
      {"an integer beyond its field", "UPDATE records SET MemberNumber = 5000000000 + pos, DAYOFBIRTH = 256 + pos"},
      {"a text in a number column", "UPDATE records SET DOB = 'x' || (pos % 5) WHERE pos % 4 = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File<Members> m;
    makeFilled(m);
    db::releaseIdleConnections();
    rawExec(path("members2.tps"), c.sql);
    ASSERT_EQ(db::open(m), 0) << db::lastError().text;
    for (auto& [way, o] : readEveryWay(m)) {
      SCOPED_TRACE(way);
      EXPECT_FALSE(o.endless);
      EXPECT_FALSE(o.duplicates);
      EXPECT_EQ(o.code, db::NoRecord);
      EXPECT_GE(o.records, 1);
    }
    db::close(m);
    db::remove(m);
  }
}

TEST_F(Damage, ABlobInAKeyedTextColumnEndsTheReadWith46) {
  File<Members> m;
  makeFilled(m);
  db::releaseIdleConnections();
  rawExec(path("members2.tps"), "UPDATE records SET LastName = X'41ff00' WHERE pos = 10");
  ASSERT_EQ(db::open(m), 0);
  for (auto& [way, o] : readEveryWay(m)) {
    SCOPED_TRACE(way);
    EXPECT_FALSE(o.endless);
    EXPECT_FALSE(o.duplicates);
    EXPECT_TRUE(o.code == db::NoRecord || o.code == db::BadKeyFile) << o.code;
  }
}

// Flips `n` bits here and there past the header page, which stays sound.
void flipBits(const std::string& p, std::uintmax_t seed, int n) {
  std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
  const auto size = std::filesystem::file_size(p);
  std::uintmax_t x = seed;
  for (int i = 0; i < n; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto at = 4096 + (x >> 17) % (size - 4096);
    f.seekg(std::streamoff(at));
    char c = 0;
    f.read(&c, 1);
    c = char(c ^ (1 << (x >> 60) % 8));
    f.seekp(std::streamoff(at));
    f.write(&c, 1);
  }
}

// Seeds whose 30 flipped bits cut some walk over the members short.
constexpr std::uintmax_t kCuttingSeeds[] = {9, 10, 14, 17, 138, 142, 150};

// The member file filled, closed and damaged by the seed's 30 flipped bits.
void fillAndCutShort(File<Members>& m, const std::string& file, std::uintmax_t seed) {
  makeFilled(m);
  db::releaseIdleConnections();
  flipBits(file, seed, 30);
}

// Truncated mid-page (an interrupted copy) and bytes flipped here and there:
// each read ends with an error or its readable records, never loops.
TEST_F(Damage, DamagedFilesEndEveryRead) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
  };
  auto flip = [](std::uintmax_t seed) { return [seed](const std::string& p) { flipBits(p, seed, 40); }; };
  const Case cases[] = {
      {"truncated mid-page",
       [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) * 3 / 5 + 1000); }},
      {"truncated to a third", [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) / 3); }},
      {"bytes flipped (1)", flip(1)},
      {"bytes flipped (2)", flip(2)},
      {"bytes flipped (3)", flip(3)},
      {"bytes flipped (4)", flip(4)},
      // Seeds whose flips lead a key entry to a record the walk takes
      // anyway, the key's count as it was: the walk meets it twice (and
      // at 52 and 66 used to end as if every record had been read).
      {"an entry led to a record read already (7)", flip(7)},
      {"an entry led to a record read already (9)", flip(9)},
      {"an entry led to a record read already (52)", flip(52)},
      {"an entry led to a record read already (66)", flip(66)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File<Members> m;
    makeFilled(m);
    db::releaseIdleConnections();
    c.damage(path("members2.tps"));
    if (db::open(m) == 0) {
      for (auto& [way, o] : readEveryWay(m)) {
        SCOPED_TRACE(way);
        EXPECT_FALSE(o.endless);
        EXPECT_FALSE(o.duplicates);
        EXPECT_NE(o.code, 0);
      }
      db::close(m);
    } else {
      EXPECT_NE(db::errorCode(), 0);
    }
    db::releaseIdleConnections();
    std::filesystem::remove(path("members2.tps"));
    std::filesystem::remove(path("members2.tps-journal"));
  }
}

// Bits flipped in the key pages can end a walk from the start early, or
// lose part of it, with no word from SQLite: such a read ends with 90, the
// file is damaged, or 46, a key short of its rows (found before the walk
// or at its end), never with 33 as if every record had been read.
TEST_F(Damage, AReadCutShortByDamageEndsWith90Or46) {
  for (std::uintmax_t seed : kCuttingSeeds) {
    SCOPED_TRACE(seed);
    File<Members> m;
    fillAndCutShort(m, path("members2.tps"), seed);
    ASSERT_EQ(db::open(m), 0);
    int cutShort = 0;
    for (auto& [way, o] : readEveryWay(m)) {
      if (way.starts_with("view")) continue;
      SCOPED_TRACE(way);
      if (o.code == db::NoRecord) {
        EXPECT_EQ(o.records, kMembers);
      }
      cutShort += (o.code == db::FileSystemError || o.code == db::BadKeyFile) && o.records < kMembers;
    }
    EXPECT_GT(cutShort, 0);  // the damage does cut reads short
    db::close(m);
    db::releaseIdleConnections();
    std::filesystem::remove(path("members2.tps"));
    std::filesystem::remove(path("members2.tps-journal"));
  }
}

using test::remakeIndexUnseen;

// A key that lost the entries of members 20 to 30 in a file of 6,000
// members: a range of the key from 1 to 50, as a member's receipts or a
// Select & Sort range reads it, stops before its first row with 46, the
// key to be rebuilt, never as a short list; a page of it read again while
// nothing changed says so too.
TEST_F(Damage, ARangeOfAKeyThatLostRowsInALargeTableStopsBeforeItsFirstRow) {
  File<Members> m;
  createOpen(m);
  ASSERT_EQ(db::begin({&m}), 0);
  for (int i = 1; i <= 6000; ++i) {
    db::clear(m);
    m.MemberID = m.MemberNumber = i;
    m.LastName = "Name" + std::to_string(i);
    ASSERT_EQ(db::add(m), 0);
  }
  ASSERT_EQ(db::commit(), 0);
  db::close(m);
  db::releaseIdleConnections();
  // The index made again without those entries, under its own definition.
  remakeIndexUnseen(path("members2.tps"), "MEMBERNUMBERKEY", [](const std::string&, const std::string& sql) {
    return sql + " AND \"MemberNumber\" NOT BETWEEN 20 AND 30";
  });
  ASSERT_EQ(db::open(m), 0);
  std::int32_t from = 1, to = 50;
  db::View v(m);
  v.order(Members::MEMBERNUMBERKEY);
  v.rangeFromTo({expr::Ref::of(&from)}, {expr::Ref::of(&to)});
  ASSERT_EQ(v.open(), 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    v.set();
    int read = 0, rc = 0;
    while ((rc = v.next()) == 0) ++read;
    EXPECT_EQ(read, 0);
    EXPECT_EQ(rc, db::BadKeyFile);
  }
  db::close(m);
}

// A key of a 6,000-row file that lost a run of its entries is found short
// before anything trusts it: a walk of it either way, a view's page and
// count by it, a look-up, the test of a number in use and, for a unique
// key, its test before an add or a put each stop with 46 and write
// nothing. The keys rebuilt while the file is open, each answers whole.
TEST_F(Damage, AKeyThatLostEntriesStopsEveryPathThatTrustsIt) {
  struct Case {
    const db::KeyDecl* key;
    const char* lost;
  };
  for (const Case& c : {Case{&Members::MEMBERNUMBERKEY, "\"MemberNumber\" BETWEEN 20 AND 30"},
                        Case{&Members::NameKey, "\"LastName\" BETWEEN 'Name0020' AND 'Name0030'"}}) {
    SCOPED_TRACE(c.key->name);
    const bool unique = c.key == &Members::MEMBERNUMBERKEY;
    File<Members> m;
    createOpen(m);
    ASSERT_EQ(db::begin({&m}), 0);
    char name[16];
    for (int i = 1; i <= 6000; ++i) {
      db::clear(m);
      m.MemberID = m.MemberNumber = i;
      std::snprintf(name, sizeof name, "Name%04d", i);
      m.LastName = name;
      ASSERT_EQ(db::add(m), 0);
    }
    ASSERT_EQ(db::commit(), 0);
    db::close(m);
    db::releaseIdleConnections();
    ASSERT_TRUE(test::loseKeyEntries(path("members2.tps"), c.key->name, c.lost));
    ASSERT_EQ(db::open(m), 0);
    // Member 25, as a form holds it about to ask for it or save it.
    auto member25 = [&] {
      db::clear(m);
      m.MemberID = 7000;
      m.MemberNumber = 25;
      m.LastName = "Name0025";
    };
    struct Path {
      const char* what;
      std::function<int()> run;
      bool writes = false;
    };
    std::vector<Path> paths = {
        {"walk", [&] { return db::set(m, *c.key) != 0 ? db::errorCode() : db::next(m); }},
        {"walk back", [&] { return db::set(m, *c.key) != 0 ? db::errorCode() : db::previous(m); }},
        {"view's page", [&] {
           db::View v(m);
           v.order(*c.key);
           return v.open() != 0 ? db::errorCode() : v.next();
         }},
        {"view's count", [&] {
           db::View v(m);
           v.order(*c.key);
           std::int64_t n = 0;
           base::Decimal sum;
           return v.open() != 0 ? db::errorCode() : v.totals("", n, sum);
         }},
        {"look-up", [&] {
           member25();
           return db::get(m, *c.key);
         }},
        {"number in use", [&] {
           member25();
           return db::duplicate(m, *c.key);
         }},
    };
    if (unique) {
      paths.push_back({"add", [&] {
                         member25();
                         return db::add(m);
                       },
                       true});
      paths.push_back({"put", [&] {
                         db::clear(m);
                         m.MemberID = 6000;
                         if (int rc = db::get(m, Members::PRIMARYKEY)) return rc;
                         m.MemberNumber = 25;
                         return db::put(m);
                       },
                       true});
    }
    for (const Path& p : paths) {
      SCOPED_TRACE(p.what);
      EXPECT_EQ(p.run(), db::BadKeyFile);
      EXPECT_EQ(db::lastError().file, "members2.tps");
    }
    auto rows = [&] {
      sqlite3* raw = nullptr;
      sqlite3_open_v2(path("members2.tps").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(raw, "SELECT count(*), count(CASE WHEN MemberNumber = 25 THEN 1 END) FROM records", -1, &st,
                         nullptr);
      sqlite3_step(st);
      const std::string counted = std::to_string(sqlite3_column_int64(st, 0)) + " rows, " +
                                  std::to_string(sqlite3_column_int64(st, 1)) + " numbered 25";
      sqlite3_finalize(st);
      sqlite3_close(raw);
      return counted;
    };
    EXPECT_EQ(rows(), "6000 rows, 1 numbered 25");

    ASSERT_EQ(db::build(m), 0) << db::lastError().text;
    db::set(m, *c.key);
    int read = 0;
    while (db::next(m) == 0) ++read;
    EXPECT_EQ(read, 6000);
    member25();
    EXPECT_EQ(db::get(m, *c.key), 0);
    EXPECT_EQ(m.MemberID, 25);
    member25();
    EXPECT_EQ(db::duplicate(m, *c.key), db::DuplicateKey);
    if (unique) {
      member25();
      EXPECT_EQ(db::add(m), db::DuplicateKey);
    }
    EXPECT_EQ(rows(), "6000 rows, 1 numbered 25");
    db::close(m);
    db::releaseIdleConnections();
    std::filesystem::remove(path("members2.tps"));
  }
}

// SQLite reads a column a key's index holds from the index entry, not the
// row. An entry damaged into other values than its row's (the key's count
// as it was) would give a record made of the entry's values and the row's
// others, shown and saved as the record. Every read through the key checks
// each row against its entry: a walk either way, a view's pages either
// way and a look-up by the entry's values stop with 46, the key to be
// rebuilt; the rebuild mends it.
TEST_F(Damage, AKeyEntryThatIsNotItsRowsStopsEveryReadThroughTheKey) {
  struct Case {
    const db::KeyDecl* key;
    const char* part;  // the key's first part as its index defines it
    const char* made;  // the same, member 25's entry made another value
    std::function<void(File<Members>&)> entryValues;
  };
  const Case cases[] = {
      {&Members::MEMBERNUMBERKEY, "(\"MemberNumber\")", "(CASE WHEN \"MemberID\" = 25 THEN 9025 ELSE \"MemberNumber\" END)",
       [](File<Members>& m) { m.MemberNumber = 9025; }},
      {&Members::NameKey, "(\"LastName\" COLLATE NOCASE,",
       "(CASE WHEN \"MemberID\" = 25 THEN 'Zed' ELSE \"LastName\" END COLLATE NOCASE,",
       [](File<Members>& m) {
         m.LastName = "Zed";
         m.FirstName = "First" + std::to_string(25 % 13);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key->name);
    File<Members> m;
    makeFilled(m);
    db::releaseIdleConnections();
    ASSERT_TRUE(test::remakeIndexUnseen(path("members2.tps"), std::string("_") + c.key->name,
                                        [&](const std::string&, const std::string& sql) {
                                          std::string made = sql;
                                          const std::size_t at = made.find(c.part);
                                          EXPECT_NE(at, std::string::npos) << sql;
                                          if (at != std::string::npos) made.replace(at, std::strlen(c.part), c.made);
                                          return made;
                                        }));
    ASSERT_EQ(db::open(m), 0);
    struct Path {
      const char* what;
      std::function<Outcome()> run;
    };
    auto pos = [&] { return db::position(m).pos; };
    const std::vector<Path> paths = {
        {"walk", [&] {
           db::set(m, *c.key);
           return readAll([&] { return db::next(m); }, pos);
         }},
        {"walk back", [&] {
           db::set(m, *c.key);
           return readAll([&] { return db::previous(m); }, pos);
         }},
        {"walk read ahead", [&] {
           db::send(m, "QUICKSCAN=on");
           db::set(m, *c.key);
           Outcome o = readAll([&] { return db::next(m); }, pos);
           db::send(m, "QUICKSCAN=off");
           return o;
         }},
        {"view's pages", [&] {
           db::View v(m);
           v.order(*c.key);
           if (v.open() != 0) return Outcome{0, db::errorCode()};
           return readAll([&] { return v.next(); }, [&] { return v.position().pos; });
         }},
        {"view's pages back", [&] {
           db::View v(m);
           v.order(*c.key);
           if (v.open() != 0) return Outcome{0, db::errorCode()};
           return readAll([&] { return v.previous(); }, [&] { return v.position().pos; });
         }},
        {"look-up of the entry's values", [&] {
           db::clear(m);
           c.entryValues(m);
           return Outcome{0, db::get(m, *c.key)};
         }},
        {"test of the entry's values in use", [&] {
           db::clear(m);
           c.entryValues(m);
           return Outcome{0, db::duplicate(m, *c.key)};
         }},
    };
    for (const Path& p : paths) {
      SCOPED_TRACE(p.what);
      const Outcome o = p.run();
      EXPECT_EQ(o.code, db::BadKeyFile);
      EXPECT_LT(o.records, kMembers);
    }
    ASSERT_EQ(db::build(m), 0) << db::lastError().text;
    for (const Path& p : paths) {
      SCOPED_TRACE(std::string("rebuilt: ") + p.what);
      const Outcome o = p.run();
      if (o.records == 0) {
        EXPECT_EQ(o.code, std::string(p.what).starts_with("test") ? 0 : db::RecordNotFound);  // no such values now
      } else {
        EXPECT_EQ(o.code, db::NoRecord);
        EXPECT_EQ(o.records, kMembers);
      }
    }
    db::close(m);
    db::releaseIdleConnections();
    std::filesystem::remove(path("members2.tps"));
  }
}

// A view's look-up of a partner by the partner's key checks the row against
// its entry too: a phone of member 9025, where member 25's entry in the
// member file's own key says 9025, stops the view with 46 naming the
// member file, not a phone shown beside member 25's name as member 9025's.
TEST_F(Damage, APartnersKeyEntryThatIsNotItsRowsStopsTheViewThatLooksItUp) {
  File<Members> m;
  makeFilled(m);
  db::releaseIdleConnections();
  ASSERT_TRUE(test::remakeIndexUnseen(path("members2.tps"), "_PRIMARYKEY", [](const std::string&, const std::string& sql) {
    std::string made = sql;
    const std::string part = "(\"MemberID\")";
    made.replace(made.find(part), part.size(), "(CASE WHEN \"MemberID\" = 25 THEN 9025 ELSE \"MemberID\" END)");
    return made;
  }));
  ASSERT_EQ(db::open(m), 0);
  File<Phones> phones;
  createOpen(phones);
  for (std::int32_t id : {24, 9025}) {
    db::clear(phones);
    phones.MemberID = id;
    phones.PhoneNumber = "555 " + std::to_string(id);
    ASSERT_EQ(db::add(phones), 0);
  }
  db::View v(phones);
  v.join(m, Members::PRIMARYKEY, {expr::Ref::of(&phones.MemberID)});
  ASSERT_EQ(db::open(v), 0);
  int rc = 0, read = 0;
  while ((rc = v.next()) == 0) {
    ++read;
    EXPECT_NE(m.MemberID, 9025);
  }
  EXPECT_EQ(rc, db::BadKeyFile);
  EXPECT_EQ(db::lastError().file, "members2.tps");
  EXPECT_LT(read, 2);
  ASSERT_EQ(db::build(m), 0) << db::lastError().text;
  v.set();
  std::vector<std::int32_t> partners;
  while ((rc = v.next()) == 0) partners.push_back(m.MemberID);
  EXPECT_EQ(rc, db::NoRecord);
  EXPECT_EQ(partners, (std::vector<std::int32_t>{24, 0}));  // 9025 has no member: a blank partner
  db::close(phones);
  db::close(m);
}

// A filtered total walks the few members a key holds (the active ones)
// rather than the table: each row there is checked against its entry too.
// Member 5's entry says Active 2, its row 1: the total of the members
// active 2 stops with 46, not 1 member and 5.00 from the entry's value.
TEST_F(Damage, AFilteredTotalByAKeyOfFewEntriesChecksEachRowAgainstItsEntry) {
  File<Members> m;
  makeFilled(m);
  db::releaseIdleConnections();
  rawExec(path("members2.tps"), "UPDATE records SET Active = (MemberID <= 10)");
  ASSERT_TRUE(test::remakeIndexUnseen(path("members2.tps"), "_ACTIVEMBRKEY", [](const std::string&, const std::string& sql) {
    std::string made = sql;
    const std::string part = "(\"Active\")";
    made.replace(made.find(part), part.size(), "(CASE WHEN \"MemberID\" = 5 THEN 2 ELSE \"Active\" END)");
    return made;
  }));
  ASSERT_EQ(db::open(m), 0);
  db::View v(m);
  ASSERT_EQ(v.filter("MBR:Active = 2"), 0);
  ASSERT_EQ(v.open(), 0);
  std::int64_t n = -1;
  base::Decimal sum;
  EXPECT_EQ(v.totals("MBR:MemberNumber", n, sum), db::BadKeyFile);
  ASSERT_EQ(db::build(m), 0) << db::lastError().text;
  ASSERT_EQ(v.totals("MBR:MemberNumber", n, sum), 0);
  EXPECT_EQ(n, 0);
  db::close(m);
}

// Past the first few ranges in a change, the end of a walk is taken once
// the key is found whole, by one pass over its index and one over the
// table; a range of one whole number (as rangeEquals makes it) is found
// among the values of every row, listed in one pass over the table from
// the second range on. Either way an index that lost entries (found by its
// count before the first row), or holds them under other values (an index
// made on another column), stops the walk with 46, the key to be rebuilt;
// a whole one ends every range as the end, also after it was found so.
TEST_F(Damage, AKeyFoundWholeOrNotOnceItsRangesAreManyEndsEveryWalkRightly) {
  struct Case {
    const char* name;
    const char* index;  // the index made again from this definition, kept under its own
    bool damaged;
  };
  for (const bool oneValue : {false, true})
  for (const Case& c : {Case{"whole", nullptr, false},
                        Case{"entries lost", "WHERE \"Cat3\" <> 0 AND \"Cat3\" NOT BETWEEN 40 AND 45",
                             true},
                        Case{"other values", "ON \"records\" (\"DAYOFBIRTH\") WHERE \"Cat3\" <> 0", true}}) {
    SCOPED_TRACE(std::string(c.name) + (oneValue ? ", one value" : ", from and to"));
    File<Members> m;
    createOpen(m);
    ASSERT_EQ(db::begin({&m}), 0);
    for (int i = 1; i <= 3000; ++i) {
      db::clear(m);
      m.MemberID = i;
      m.MemberNumber = i;
      m.Cat[2] = std::uint8_t(i % 100 + 1);  // 30 members a value
      m.DAYOFBIRTH = std::uint8_t(i % 28 + 1);
      ASSERT_EQ(db::add(m), 0);
    }
    ASSERT_EQ(db::commit(), 0);
    db::close(m);
    db::releaseIdleConnections();
    if (c.index) {
      remakeIndexUnseen(path("members2.tps"), "CatKey3", [&](const std::string& name, const std::string& sql) {
        return std::string(c.index).rfind("ON ", 0) == 0 ? "CREATE INDEX \"" + name + "\" " + c.index
                                                         : sql.substr(0, sql.find(" WHERE ")) + " " + c.index;
      });
    }
    ASSERT_EQ(db::open(m), 0);
    std::uint8_t number = 0;
    db::View v(m);
    v.order(Members::CatKey3);
    if (oneValue) v.rangeEquals({expr::Ref::of(&number)});
    else v.rangeFromTo({expr::Ref::of(&number)}, {expr::Ref::of(&number)});
    ASSERT_EQ(v.open(), 0);
    bool damaged = false;
    // Values 40 to 45 after the first ranges of the change were counted.
    for (int round = 0; round < 2 && !damaged; ++round)
      for (number = 1; number <= 100 && !damaged; number += round == 0 && number < 15 ? 1 : 3) {
        v.set();
        int rc = 0;
        while ((rc = v.next()) == 0) {}
        if (rc == db::BadKeyFile) damaged = true;
        else EXPECT_EQ(rc, db::NoRecord) << number;
      }
    EXPECT_EQ(damaged, c.damaged);
    db::close(m);
    db::releaseIdleConnections();
    std::filesystem::remove(path("members2.tps"));
  }
}

// The two passes of a key's whole-check fall on two ends of its walks; a
// commit of another station between them (a record added, its key entry
// with it) is no damage: the index's pass is not taken against the
// table's as it stood before, and every walk ends as the end. Nor is it
// where ranges of one value are found among the values listed before the
// commit.
TEST_F(Damage, AnotherStationsCommitBetweenTheHalvesOfAKeysCheckIsNoDamage) {
  for (const bool oneValue : {false, true}) {
  SCOPED_TRACE(oneValue ? "one value" : "from and to");
  File<Members> m;
  createOpen(m);
  ASSERT_EQ(db::begin({&m}), 0);
  for (int i = 1; i <= 3000; ++i) {
    db::clear(m);
    m.MemberID = m.MemberNumber = i;
    m.Cat[2] = std::uint8_t(i % 100 + 1);
    ASSERT_EQ(db::add(m), 0);
  }
  ASSERT_EQ(db::commit(), 0);
  std::uint8_t number = 0;
  db::View v(m);
  v.order(Members::CatKey3);
  if (oneValue) v.rangeEquals({expr::Ref::of(&number)});
  else v.rangeFromTo({expr::Ref::of(&number)}, {expr::Ref::of(&number)});
  ASSERT_EQ(v.open(), 0);
  auto walk = [&](int value) {
    number = std::uint8_t(value);
    v.set();
    int rc = 0, read = 0;
    while ((rc = v.next()) == 0) ++read;
    EXPECT_EQ(rc, db::NoRecord) << value;
    return read;
  };
  // The counted ranges, then the table's half.
  for (int value = 1; value <= 9; ++value) EXPECT_EQ(walk(value), 30);
  sqlite3* station = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path("members2.tps").c_str(), &station, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string table = "\"" + db::layoutOf<Members>().table + "\"";
  EXPECT_EQ(sqlite3_exec(station, ("INSERT INTO " + table + " (MemberID, MemberNumber, Cat3) VALUES (5000, 5000, 50)").c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(station);
  // Counted again in the new change, then both halves.
  for (int value = 10; value <= 30; ++value) EXPECT_EQ(walk(value), 30);
  EXPECT_EQ(walk(50), 31);
  db::close(m);
  db::releaseIdleConnections();
  std::filesystem::remove(path("members2.tps"));
  }
}

// Records that lie before, and after, every record in each key: a reading
// from their key values covers the whole file.
Members beforeEvery() {
  Members r = Members();
  r.MemberID = r.MemberNumber = r.DOB = INT32_MIN;
  r.DAYOFBIRTH = 255;  // a descending part
  return r;
}
Members afterEvery() {
  Members r = Members();
  r.MemberID = r.MemberNumber = r.DOB = INT32_MAX;
  const std::string last = "\U0010FFFF\U0010FFFF\U0010FFFF";
  r.LastName = last;
  r.FirstName = last;
  r.MemberType = last;
  r.Cat[2] = r.Active = 255;
  return r;
}

// Every kind of reading that covers the whole file, by each key and in file
// order (-1): from the start and from key values, each both ways, and
// through a view.
std::vector<std::pair<std::string, Outcome>> readEveryKind(File<Members>& m) {
  std::vector<std::pair<std::string, Outcome>> out;
  auto pos = [&] { return db::position(m).pos; };
  auto next = [&] { return db::next(m); };
  auto previous = [&] { return db::previous(m); };
  auto from = [&](const Members& r) { static_cast<Members&>(m) = r; };
  for (int k = -1; k < int(m.layout().keys.size()); ++k) {
    for (bool quick : {false, true}) {
      db::send(m, quick ? "QUICKSCAN=on" : "QUICKSCAN=off");
      k < 0 ? db::set(m) : db::set(m, k);
      out.emplace_back("from the start", readAll(next, pos));
      k < 0 ? db::set(m) : db::set(m, k);
      out.emplace_back("from the start backwards", readAll(previous, pos));
      if (k < 0) continue;
      from(beforeEvery());
      db::set(m, k, db::At::Values);
      out.emplace_back("from key values", readAll(next, pos));
      from(afterEvery());
      db::set(m, k, db::At::Values);
      out.emplace_back("from key values backwards", readAll(previous, pos));
    }
    db::send(m, "QUICKSCAN=off");
    db::View v(m);
    if (k >= 0) v.order(k);
    if (v.open() != 0) continue;
    auto vpos = [&] { return v.position().pos; };
    out.emplace_back("view", readAll([&] { return v.next(); }, vpos));
    v.set();
    out.emplace_back("view backwards", readAll([&] { return v.previous(); }, vpos));
    if (k < 0) continue;
    from(beforeEvery());
    v.setFromBuffer();
    out.emplace_back("view from key values", readAll([&] { return v.next(); }, vpos));
  }
  return out;
}

// A reading of any kind that damage ends early ends with 90 or 46, never with 33
// as if it had read every record.
TEST_F(Damage, EveryKindOfReadingCutShortByDamageEndsWith90Or46) {
  std::map<std::string, int> cutShort;
  for (std::uintmax_t seed : kCuttingSeeds) {
    SCOPED_TRACE(seed);
    File<Members> m;
    fillAndCutShort(m, path("members2.tps"), seed);
    ASSERT_EQ(db::open(m), 0);
    for (auto& [kind, o] : readEveryKind(m)) {
      SCOPED_TRACE(kind);
      EXPECT_FALSE(o.endless);
      if (o.code == db::NoRecord) {
        EXPECT_EQ(o.records, kMembers);
      }
      cutShort[kind] += (o.code == db::FileSystemError || o.code == db::BadKeyFile) && o.records < kMembers;
    }
    db::close(m);
    db::releaseIdleConnections();
    std::filesystem::remove(path("members2.tps"));
    std::filesystem::remove(path("members2.tps-journal"));
  }
  // The damage does cut every kind of reading short somewhere.
  for (auto& [kind, n] : cutShort) EXPECT_GT(n, 0) << kind;
}

// Rows another station adds while a reading goes on are no damage: the
// reading ends with 33.
TEST_F(Damage, RowsAddedDuringAReadingAreNoDamage) {
  File<Members> m;
  makeFilled(m);
  ASSERT_EQ(db::open(m), 0);
  auto addRows = [&] {
    rawExec(path("members2.tps"),
            "INSERT INTO records (MemberID, MemberNumber, LastName) VALUES (9001, 9001, 'Aaron'), (9002, 9002, 'Zed')");
  };
  db::set(m, Members::NameKey);
  ASSERT_EQ(db::next(m), 0);
  ASSERT_EQ(db::next(m), 0);
  addRows();
  int n = 2;
  int rc;
  while ((rc = db::next(m)) == 0) ++n;
  EXPECT_EQ(rc, db::NoRecord);
  EXPECT_EQ(n, kMembers + 1);  // Zed, not Aaron, lies ahead

  db::View v(m);
  v.order(Members::NameKey);
  ASSERT_EQ(v.open(), 0);
  ASSERT_EQ(v.next(), 0);
  rawExec(path("members2.tps"), "DELETE FROM records WHERE MemberID > 9000");
  addRows();
  while ((rc = v.next()) == 0) {
  }
  EXPECT_EQ(rc, db::NoRecord);
}

std::int64_t rawNumber(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
  std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(raw);
  return n;
}

void overwrite(const std::string& path, std::int64_t at, std::size_t n, char byte) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  std::string bytes(n, byte);
  f.write(bytes.data(), std::streamsize(n));
}

// Spoils the root page of the member file's name key, leaving the table whole.
void spoilNameKey(const std::string& file) {
  const auto page = rawNumber(file, "PRAGMA page_size");
  const auto root = rawNumber(file, "SELECT rootpage FROM sqlite_master WHERE name = 'records_NameKey'");
  ASSERT_GT(root, 1);
  overwrite(file, (root - 1) * page, std::size_t(page), char(0x5a));
}

TEST_F(Damage, ARebuildOfADamagedIndexKeepsEveryRecord) {
  File<Members> m;
  makeFilled(m);
  db::releaseIdleConnections();
  const std::string file = path("members2.tps");
  spoilNameKey(file);

  ASSERT_EQ(db::open(m), 0) << db::lastError().systemText;
  db::set(m, Members::NameKey);
  EXPECT_EQ(db::next(m), db::BadKeyFile);
  db::clear(m);
  m.MemberID = 9999;
  m.MemberNumber = 9999;
  m.LastName = "Added";
  EXPECT_EQ(db::add(m), db::BadKeyFile);
  db::close(m);

  ASSERT_EQ(db::build(m), 0) << db::lastError().text << " " << db::lastError().systemText;
  ASSERT_EQ(db::open(m), 0) << db::lastError().text;
  EXPECT_EQ(db::records(m), kMembers);
  for (auto& [way, o] : readEveryWay(m)) {
    SCOPED_TRACE(way);
    EXPECT_EQ(o.code, db::NoRecord);
    EXPECT_EQ(o.records, kMembers);
    EXPECT_FALSE(o.duplicates);
  }
  // pos is never reused.
  db::clear(m);
  m.MemberID = 9999;
  m.MemberNumber = 9999;
  m.LastName = "Added";
  ASSERT_EQ(db::add(m), 0);
  EXPECT_GT(db::position(m).pos, kMembers);
}

// The schema text a damaged file holds is never run: the file's table
// text carries statements of its own (end the rebuild's transaction, make
// a database elsewhere), and the rebuild makes its table from the
// declaration alone and copies the rows.
TEST_F(Damage, ARebuildRunsNoStatementTheDamagedFileCarries) {
  File<Members> m;
  makeFilled(m);
  db::releaseIdleConnections();
  const std::string file = path("members2.tps"), planted = dir_ + "-planted.db";
  rawExec(file, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = sql || '; COMMIT; ATTACH ''" + planted +
                    "'' AS x; CREATE TABLE x.planted(a); BEGIN' WHERE name = 'records'; PRAGMA writable_schema=OFF");
  spoilNameKey(file);

  ASSERT_EQ(db::build(m), 0) << db::lastError().text << " " << db::lastError().systemText;
  EXPECT_FALSE(std::filesystem::exists(planted));
  ASSERT_EQ(db::open(m), 0) << db::lastError().text;
  EXPECT_EQ(db::records(m), kMembers);
  db::close(m);
  EXPECT_EQ(rawNumber(file, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%ATTACH%'"), 0);
  std::filesystem::remove(planted);
}

// A name the file holds (an index another account added, a table or a
// column of another record type) is one name whatever it holds: the in-place
// rebuild drops it quoted whole, and the copy rebuild quotes the table and
// column names it reads; neither runs what a quote in the name would start.
TEST_F(Damage, ANameHoldingAQuoteRunsNothingInEitherRebuild) {
  const std::string planted = dir_ + "-private.db";
  const std::string attach = "ATTACH ''" + planted + "'' AS p; CREATE TABLE p.t(a); --";
  struct Case {
    const char* what;
    std::string sql;
    bool damaged;
  } cases[] = {
      {"an index", "CREATE INDEX \"x\"\"; " + attach + "\" ON records (pos)", false},
      {"a table and its column", "CREATE TABLE \"t\"\"; " + attach + "\" (pos INTEGER, rowver INTEGER, \"c\"\"; " +
                                      attach + "\" TEXT)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File<Members> m;
    makeFilled(m);
    db::releaseIdleConnections();
    const std::string file = path("members2.tps");
    rawExec(file, c.sql + "; UPDATE qv_meta SET value = 'old' WHERE name LIKE 'keys:%'");
    if (c.damaged) {
      spoilNameKey(file);
    }
    ASSERT_EQ(db::build(m), 0) << db::lastError().text << " " << db::lastError().systemText;
    EXPECT_FALSE(std::filesystem::exists(planted));
    ASSERT_EQ(db::open(m), 0) << db::lastError().text;
    EXPECT_EQ(db::records(m), kMembers);
    db::close(m);
    db::releaseIdleConnections();
    std::filesystem::remove(planted);
    std::filesystem::remove(file);
  }
}

TEST_F(Damage, DamageOutsideTheKeysIsToldAsSuchAndAForeignTableAs47) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    int code;
  };
  const Case cases[] = {
      {"truncated", [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2 + 1000); },
       db::FileSystemError},
      {"schema damaged", [](const std::string& p) { overwrite(p, 100, 3996, char(0x33)); }, db::FileSystemError},
      {"table dropped", [](const std::string& p) { rawExec(p, "DROP TABLE records"); }, db::BadDeclaration},
      {"table changed", [](const std::string& p) { rawExec(p, "ALTER TABLE records ADD COLUMN Extra TEXT"); },
       db::BadDeclaration},
      {"column renamed", [](const std::string& p) { rawExec(p, "ALTER TABLE records RENAME COLUMN Notes TO Memo"); },
       db::BadDeclaration},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File<Members> m;
    makeFilled(m);
    db::releaseIdleConnections();
    c.damage(path("members2.tps"));
    // Damage in the records may show only when they are read.
    const int opened = db::open(m);
    if (opened == 0) db::close(m);
    else EXPECT_EQ(opened, c.code);
    EXPECT_EQ(db::build(m), c.code);
    if (c.code == db::FileSystemError) {
      EXPECT_EQ(db::lastError().systemText, "The file is damaged");
    }
    db::releaseIdleConnections();
    std::filesystem::remove(path("members2.tps"));
    std::filesystem::remove(path("members2.tps-journal"));
  }
}

TEST_F(Damage, APositionKeptAsTextIsReadBackOrRefused) {
  db::Position p{42, 1, {std::int64_t(-7), std::string("a|b:c")}};
  EXPECT_EQ(db::Position::parse(p.str()), p);
  EXPECT_EQ(db::Position::parse("5|-1"), (db::Position{5, -1, {}}));
  for (const char* bad : {"", "|", "5", "5|", "x|1", "5|1|", "5|1|i", "5|1|ix", "5|1|s-3:abc", "5|1|s999:abc",
                          "5|1|s3abc", "5|1|s3", "5|1|q1", "5|1|s18446744073709551615:a", "5|1|s3:abcd",
                          "99999999999999999999|1", "5|99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(db::Position::parse(bad).empty());
  }
}

// A data file cut down to nothing, or to less than a database header, is
// there: it is damaged, not missing.
TEST_F(Damage, AFileTooShortToBeADatabaseIsDamaged) {
  for (std::size_t size : {0u, 1u}) {
    SCOPED_TRACE(size);
    File<Members> m;
    makeFilled(m);
    db::releaseIdleConnections();
    std::filesystem::resize_file(path("members2.tps"), size);
    EXPECT_EQ(db::open(m), db::FileSystemError);
    EXPECT_EQ(db::lastError().systemText, "The file is damaged");
    EXPECT_FALSE(m.isOpen());
    db::releaseIdleConnections();
    ASSERT_EQ(db::remove("members2.tps"), 0);
  }
}

// A file closed a moment ago keeps its connection for the next open: what
// another program did to the file meanwhile is seen all the same.
TEST_F(Damage, WhatAnotherProgramDidToAClosedFileIsSeenAtTheNextOpen) {
  struct Case {
    const char* what;
    std::function<void(const std::string&, const std::string& index)> change;
    int code;
    std::int64_t records;  // when it opens
  };
  const Case cases[] = {
      {"nothing", [](const std::string&, const std::string&) {}, 0, kMembers},
      {"records removed", [](const std::string& p, const std::string&) { rawExec(p, "DELETE FROM records"); }, 0, 0},
      {"table changed",
       [](const std::string& p, const std::string&) { rawExec(p, "ALTER TABLE records ADD COLUMN Extra TEXT"); },
       db::BadDeclaration, 0},
      {"keys declared otherwise",
       [](const std::string& p, const std::string&) {
         rawExec(p, "UPDATE qv_meta SET value = 'other' WHERE name LIKE 'keys:%'");
       },
       db::BadKeyFile, 0},
      {"an index dropped",
       [](const std::string& p, const std::string& index) { rawExec(p, "DROP INDEX \"" + index + "\""); },
       db::BadKeyFile, 0},
      {"cut to nothing", [](const std::string& p, const std::string&) { std::filesystem::resize_file(p, 0); },
       db::FileSystemError, 0},
      {"removed", [](const std::string& p, const std::string&) { std::filesystem::remove(p); }, db::FileNotFound, 0},
      {"replaced by a copy holding one record",
       [](const std::string& p, const std::string&) {
         std::filesystem::copy_file(p, p + ".new");
         rawExec(p + ".new", "DELETE FROM records WHERE pos > 1");
         std::filesystem::rename(p + ".new", p);
       },
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File<Members> m;
    makeFilled(m);
    ASSERT_EQ(db::open(m), 0);  // the kept connection, checked
    db::close(m);
    c.change(path("members2.tps"), m.layout().table + "_" + m.layout().keys.front().name);
    EXPECT_EQ(db::open(m), c.code);
    if (c.code == 0) {
      EXPECT_EQ(db::records(m), c.records);
      db::close(m);
    }
    if (c.code == db::FileSystemError) {
      EXPECT_EQ(db::lastError().systemText, "The file is damaged");
    }
    db::releaseIdleConnections();
    std::filesystem::remove(path("members2.tps"));
    std::filesystem::remove(path("members2.tps-journal"));
  }
}

std::string headerBytes(const std::string& path, std::size_t from, std::size_t to) {
  std::ifstream f(path, std::ios::binary);
  std::string b(to - from, '\0');
  f.seekg(std::streamoff(from));
  f.read(b.data(), std::streamsize(b.size()));
  return b;
}

// A file copied over in place (the same inode) whose header bytes 24..39
// (change counter, size, free list) happen to match those of the file its
// kept connection last saw: the next open must read the copy, and a write
// must not put a page of the old file back into it.
TEST_F(Damage, AFileCopiedOverInPlaceIsReadAfreshThoughItsHeaderMatches) {
  File<Members> m;
  makeFilled(m);
  db::releaseIdleConnections();
  const std::string file = path("members2.tps"), copy = path("copy.tps");
  std::filesystem::copy_file(file, copy);
  // One change each, of the same size, from the same state.
  ASSERT_EQ(db::open(m), 0);
  db::set(m);
  ASSERT_EQ(db::next(m), 0);
  m.FirstName = "Ours";
  ASSERT_EQ(db::put(m), 0);
  db::close(m);  // its connection is kept
  rawExec(copy, "UPDATE records SET FirstName = 'Copy' WHERE pos = 2");
  ASSERT_EQ(headerBytes(copy, 24, 40), headerBytes(file, 24, 40));
  {
    std::ifstream in(copy, std::ios::binary);
    std::ofstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out << in.rdbuf();
  }
  ASSERT_EQ(db::open(m), 0);
  db::set(m);
  ASSERT_EQ(db::next(m), 0);
  EXPECT_NE(m.FirstName.str(), "Ours");
  ASSERT_EQ(db::next(m), 0);
  EXPECT_EQ(m.FirstName.str(), "Copy");
  m.LastName = "Written";
  ASSERT_EQ(db::put(m), 0);
  db::close(m);
  db::releaseIdleConnections();
  EXPECT_EQ(db::checkDatabase(file, "members2.tps"), 0);
  EXPECT_EQ(rawNumber(file, "SELECT count(*) FROM records WHERE FirstName = 'Ours'"), 0);
  EXPECT_EQ(rawNumber(file, "SELECT count(*) FROM records WHERE LastName = 'Written' AND FirstName = 'Copy'"), 1);
  EXPECT_EQ(rawNumber(file, "SELECT count(*) FROM records"), kMembers);
}

}  // namespace
}  // namespace qv::dbtest
