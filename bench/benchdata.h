// Generated sample data shared by the benchmarks: reproducible member-like
// rows so that every benchmark measures the same population.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace qv::bench
