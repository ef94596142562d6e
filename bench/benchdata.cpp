#include "benchdata.h"

#include <array>
#include <random>

namespace qv::bench {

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
    m.active = static_cast<std::uint8_t>(rng() % 4 != 0);
    m.dateJoined = 72000 + static_cast<std::int32_t>(rng() % 20000);
    m.birthDate = 50000 + static_cast<std::int32_t>(rng() % 30000);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace qv::bench
