#include "common/stops.h"

#include <gtest/gtest.h>

#include <vector>

#include "common_fixture.h"

namespace qv::commontest {
namespace {

std::vector<std::string> keyStops(std::string_view low, std::string_view high, int length) {
  KeyStops s;
  s.build(low, high, length);
  std::vector<std::string> v;
  for (int i = 0; i < 101; ++i) v.push_back(s.next());
  return v;
}

TEST(NumberStops, RunFromLowToHighInEqualSteps) {
  NumberStops s;
  s.build(10, 109);
  EXPECT_EQ(s.next(), 10);
  EXPECT_EQ(s.next(), 11);
  for (int k = 3; k < 100; ++k) EXPECT_DOUBLE_EQ(s.next(), 10 + (k - 1));
  EXPECT_EQ(s.next(), 109);
  EXPECT_EQ(s.next(), 110) << "a 101st stop goes on with the same step";
  s.build(0, 1);  // a new run starts again
  EXPECT_EQ(s.next(), 0);
}

TEST(KeyStops, NoCommonPrefix) {
  // ADAM = 22639 and YOUN = 503591 in base 27; step (503591 - 22639) / 99 = 4858.
  auto v = keyStops("ADAMS", "YOUNG", 25);
  EXPECT_EQ(v[0], "ADAM");
  EXPECT_EQ(v[1], "AJSK");
  EXPECT_EQ(v[2], "AQJI");
  EXPECT_EQ(v[49], "MFOW");
  EXPECT_EQ(v[98], "YICF");
  EXPECT_EQ(v[99], "YOUN");
  for (int k = 1; k < 99; ++k) EXPECT_LE(v[k - 1], v[k]) << k;
}

TEST(KeyStops, CommonPrefixKept) {
  auto v = keyStops("SMITH", "SMYTHE", 25);
  EXPECT_EQ(v[0], "SMITH");
  EXPECT_EQ(v[1], "SMIXQV");
  EXPECT_EQ(v[98], "SMYOXW");
  EXPECT_EQ(v[99], "SMYTHE");
}

TEST(KeyStops, EdgeTexts) {
  // Lower case is taken in capitals; a blank high key is all Z.
  auto v = keyStops("adams", "", 5);
  EXPECT_EQ(v[0], "ADAM");
  EXPECT_EQ(v[99], "ZZZZ");
  // Equal keys: everything is prefix and the tails are empty.
  v = keyStops("SMITH", "SMITH", 5);
  EXPECT_EQ(v[0], "SMITH");
  EXPECT_EQ(v[99], "SMITH");
  // A key of one character: the high key is filled to two.
  v = keyStops("A", "C", 1);
  EXPECT_EQ(v[0], "A");
  EXPECT_EQ(v[99], "C");
}

TEST(KeyStops, CountCharactersNotBytes) {
  // A is 1 and the accented capital, not a letter of the alphabet, one
  // digit 0: ÅBER = 0,2,5,18 = 1611 and BERG = 43504 in base 27, step 423.
  auto v = keyStops("ÅBERG", "BERG", 25);
  EXPECT_EQ(v[0], "ÅBER");
  EXPECT_EQ(v[1], "ABUI");
  EXPECT_EQ(v[99], "BERG");
  // The prefix and the width count characters too: with a key of 5
  // characters the high key MÜLLER is cut after its R, never inside the Ü.
  v = keyStops("MÜHLE", "MÜLLER", 5);
  EXPECT_EQ(v[0], "MÜHLE");
  EXPECT_EQ(v[99], "MÜLLE");
}

class ThreadStopsTest : public DesktopTest {};

// Two browses on two threads build their runs at the same time: each reads
// its own stops.
TEST_F(ThreadStopsTest, EachLogicalThreadHasItsOwnRun) {
  std::vector<double> a, b;
  std::vector<std::string> ka, kb;
  auto browse = [](double low, double high, std::string_view klow, std::string_view khigh, std::vector<double>& out,
                   std::vector<std::string>& kout) {
    BuildNumberStops(low, high);
    BuildKeyStops(klow, khigh, 10);
    ui::message("Waiting", "Test");  // the other thread builds meanwhile
    for (int i = 0; i < 100; ++i) out.push_back(NextNumberStop()), kout.push_back(NextKeyStop());
  };
  run([&] { browse(1, 100, "AAAA", "ZZZZ", a, ka); });
  run([&] { browse(1000, 1099, "SMITH", "SMYTHE", b, kb); });
  while (box()) answer("OK");
  ASSERT_EQ(a.size(), 100u);
  ASSERT_EQ(b.size(), 100u);
  EXPECT_EQ(a.front(), 1);
  EXPECT_EQ(a.back(), 100);
  EXPECT_EQ(b.front(), 1000);
  EXPECT_EQ(b.back(), 1099);
  EXPECT_EQ(ka.front(), "AAAA");
  EXPECT_EQ(kb.front(), "SMITH");
}

}  // namespace
}  // namespace qv::commontest
