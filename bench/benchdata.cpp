/*
 * Builds a repeatable population of members in a data folder of the process's own, and reads it
 * back in name order by two routes: the record layer's view and SQLite directly. Random draws
 * become samples, samples become records, and the records are written in a single transaction.
 * Nothing else here calls benchFolder, so a benchmark calls it before making or opening files.
 */
#include "benchdata.h"

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "runtime/db/view.h"
#include "rawsqlite.h"


namespace qv::bench {

// Each member takes seven draws from one generator, so an added or removed draw changes the
// members after it. For one seed, a smaller count gives the first members of a larger one.
std::vector<SampleMember> sampleMembers(int count, unsigned seed) {
  static const std::array<const char*, 12> first = {"Anne", "Brian", "Carol", "David", "Emma", "Frank",
                                                    "Grace", "Henry", "Irene", "James", "Kate", "Liam"};
  static const std::array<const char*, 12> last = {"Smith", "Jones", "Brown", "Taylor", "Wilson", "Walker",
                                                   "White", "Harris", "Martin", "Thompson", "Young", "King"};
  std::mt19937 rng(seed);
  std::vector<SampleMember> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    SampleMember m;
    m.memberId = i + 1;
    m.memberNumber = i + 1;
    m.firstName = first[rng() % first.size()];
    m.lastName = std::string(last[rng() % last.size()]) + std::to_string(rng() % 1000);
    m.memberType = std::string(1, static_cast<char>('A' + rng() % 6));
    // Zero is one remainder in four, so about three members in four are active.
    m.active = static_cast<std::uint8_t>(rng() % 4 != 0);
    m.dateJoined = 72000 + static_cast<std::int32_t>(rng() % 20000);
    m.birthDate = 50000 + static_cast<std::int32_t>(rng() % 30000);
    out.push_back(std::move(m));
  }
  return out;
}

// The folder's name outlives every static: it is removed by an exit handler
// that may run after the statics made before it are gone, and only once the
// record layer has let go of its idle connections.
const std::string& benchFolder(const char* name) {
  static const std::string* dir = [name] {
    const char* env = std::getenv("QV_BENCH_DIR");
    std::string base = env && *env ? env : "/tmp";
    auto* d = new std::string(base + "/qv_bench_" + name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(*d);
    db::setDataFolder(*d);
    // Registered once, with the folder's creation. A RawProcess child leaves by _exit and so never
    // removes the folder its parent still uses.
    std::atexit([] {
      db::releaseIdleConnections();
      std::error_code ec;
      // The error_code overload keeps a failed removal from throwing during exit.
      std::filesystem::remove_all(*dir, ec);
    });
    return d;
  }();
  return *dir;
}

// birthDate is not stored; a `more` callback gets the sample and can use it.
void fillMember(db::File<Members2>& m, const SampleMember& s) {
  db::clear(m);
  m.MemberID = s.memberId;
  m.MemberNumber = s.memberNumber;
  m.LastName = s.lastName;
  m.FirstName = s.firstName;
  m.MemberType = s.memberType;
  m.Active = s.active;
  m.DateJoin = s.dateJoined;
  m.ADDRESS = "12 Long Street";
  m.CITY = "Springfield";
}

void makeMembers(int count, const std::function<void(Members2&, const SampleMember&)>& more) {
  db::File<Members2> m;
  db::create(m);
  db::open(m);
  db::begin({&m});
  for (const SampleMember& s : sampleMembers(count)) {
    fillMember(m, s);
    if (more) more(m, s);
    db::add(m);
  }
  if (db::commit() != 0) std::abort();
  db::close(m);
}

void makeMembersWithPhones(int count, const std::function<int(const SampleMember&)>& phones,
                           const std::function<void(Members2&, const SampleMember&)>& more) {
  db::File<Members2> m;
  db::File<MPhones> p;
  db::create(m);
  db::create(p);
  db::open(m);
  db::open(p);
  db::begin({&m, &p});
  for (const SampleMember& s : sampleMembers(count)) {
    fillMember(m, s);
    if (more) more(m, s);
    db::add(m);
    // phones is called again at every test, three times for a result of 2, so it must answer alike
    // for the same sample. Zero or less adds no phones.
    for (int k = 0; k < phones(s); ++k) {
      db::clear(p);
      p.MemberID = s.memberId;
      // Read from the record, not the sample, so a number changed by `more` reaches the phones
      // too.
      p.MEMBERNUMBER = m.MemberNumber;
      p.DESCRIPTION = k ? "Mobile" : "Home";
      p.PhoneNumber = "555 " + std::to_string(s.memberId);
      db::add(p);
    }
  }
  if (db::commit() != 0) std::abort();
  db::close(p);
  db::close(m);
}

int readMembersByName() {
  db::File<Members2> m;
  if (db::open(m) != 0) std::abort();
  int n = 0;
  {
    // The inner block ends the view before its file is closed.
    db::View v(m);
    v.order(Members2::NameKey);
    if (v.open() != 0) std::abort();
    while (v.next() == 0) ++n;
  }
  db::close(m);
  return n;
}

// `columns` goes into the SQL as written, and its order sets the indexes text() takes. The file
// must already exist, as a read-only open creates none.
RawMembersByName::RawMembersByName(const std::string& columns) {
  const db::Layout& l = db::layoutOf<Members2>();
  if (sqlite3_open_v2(db::findInFolder(l.diskName).c_str(), &c_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      kPlainVfs) != SQLITE_OK)
    std::abort();
  const std::string sql = "SELECT " + columns + " FROM \"" + l.table +
                          "\" WHERE (LastName<>'' OR FirstName<>'') ORDER BY LastName COLLATE NOCASE, "
                          "FirstName COLLATE NOCASE, pos";
  if (sqlite3_prepare_v3(c_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) std::abort();
}

// The statement goes first: sqlite3_close refuses a connection that still has one.
RawMembersByName::~RawMembersByName() {
  sqlite3_finalize(st_);
  sqlite3_close(c_);
}

// NULL gives an empty view. The view points into SQLite's own buffer and lasts only until the
// statement is stepped, reset or finalized.
std::string_view RawMembersByName::text(int col) const {
  const unsigned char* p = sqlite3_column_text(st_, col);
  return p ? std::string_view(reinterpret_cast<const char*>(p), std::size_t(sqlite3_column_bytes(st_, col)))
           : std::string_view();
}

}  // namespace qv::bench
