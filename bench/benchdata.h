// Generated sample data shared by the benchmarks: reproducible member-like
// rows so that every benchmark measures the same population.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/members.h"
#include "runtime/db/file.h"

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

}  // namespace qv::bench
