// Generated sample data shared by the benchmarks: reproducible member-like
// rows so that every benchmark measures the same population.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/members.h"
#include "runtime/db/file.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv::bench {

struct SampleMember {
  std::int32_t memberId = 0;
  std::int32_t memberNumber = 0;
  std::string firstName;
  std::string lastName;
  std::string memberType;  // one letter, 'A' to 'F'
  std::uint8_t active = 0;
  std::int32_t dateJoined = 0;  // day number
  std::int32_t birthDate = 0;   // day number
};

// count members, the same for the same seed.
std::vector<SampleMember> sampleMembers(int count, unsigned seed = 1);

// The benchmark's own data folder, QV_BENCH_DIR (default /tmp) plus
// qv_bench_<name>_<pid>: made and set as the data folder on the first call,
// removed at exit. One folder a process: later calls return the first.
const std::string& benchFolder(const char* name);

// Clears the member record and fills it from the sample: number, names,
// type, active flag, date joined and a street address.
void fillMember(db::File<Members2>& m, const SampleMember& s);

// Makes the member file with `count` sample members in one transaction,
// each filled by fillMember and then by `more` where given. Aborts when the
// transaction cannot be written, as no figure would then mean anything.
void makeMembers(int count, const std::function<void(Members2&, const SampleMember&)>& more = {});

// The same with the phone file: each member gets `phones(sample)` numbers,
// a home number first and then a mobile, all in the one transaction.
void makeMembersWithPhones(int count, const std::function<int(const SampleMember&)>& phones,
                           const std::function<void(Members2&, const SampleMember&)>& more = {});

// Makes the file of record type R with `count` records in one transaction,
// the n-th (from 1) filled by fill(record, n) after a clear.
template <class R, class Fill>
void makeFile(int count, Fill fill) {
  db::File<R> f;
  db::create(f);
  db::open(f);
  db::begin({&f});
  for (int n = 1; n <= count; ++n) {
    db::clear(f);
    fill(f, n);
    db::add(f);
  }
  db::commit();
  db::close(f);
}

// Reads every member through the record layer's view in name order, as the
// member runs read them (every field of each record) and does nothing
// else: the floor under a member run's figure. Returns the members read.
int readMembersByName();

// The raw side of a member run: the member file on SQLite's own API, one
// statement prepared once that reads `columns` of the members a run in
// name order reads (the name key's rows: members with a name, by last and
// first name, letter case folded). The caller steps it and resets it.
class RawMembersByName {
 public:
  explicit RawMembersByName(const std::string& columns);
  ~RawMembersByName();
  RawMembersByName(const RawMembersByName&) = delete;
  RawMembersByName& operator=(const RawMembersByName&) = delete;
  sqlite3_stmt* statement() const { return st_; }
  sqlite3* handle() const { return c_; }
  // A text column of the row in hand, as stored (no trailing blanks).
  std::string_view text(int col) const;

 private:
  sqlite3* c_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
};

// A text cut to n characters: the sample data is ASCII, a byte is one.
inline std::string_view cut(std::string_view s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

}  // namespace qv::bench
