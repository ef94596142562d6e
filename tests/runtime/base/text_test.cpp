/*
 * Checks the text helpers against literal results: counts and cuts go by characters rather than
 * bytes, positions start at one, and trailing blanks don't count in lengths or comparisons. The
 * larger tests loop over a table of inputs and expected outputs and print the failing row's input.
 * The tests share no state.
 */
#include "runtime/base/text.h"

#include <gtest/gtest.h>

namespace qv::base {
namespace {

TEST(Text, CountsAndCutsCharactersNotBytes) {
  EXPECT_EQ(charCount("abc"), 3u);
  EXPECT_EQ(charCount("Zoë Müller"), 10u);
  EXPECT_EQ(firstChars("Zoë Müller", 3), "Zoë");
  EXPECT_EQ(firstChars("ab", 5), "ab");
  EXPECT_EQ(len("Zoë   "), 3);
  EXPECT_EQ(len("   "), 0);
  // The limit of 5 counts characters: "Mülle" takes six bytes in UTF-8.
  FixedText<5> f = "Müllerstraße";
  EXPECT_EQ(f.str(), "Mülle");
  f = "ab   ";
  EXPECT_EQ(f.str(), "ab");
  EXPECT_TRUE(f == "ab");
  // A part of its own text, longer and shorter than what it held.
  FixedText<40> g = "a text longer than a short string's room";
  g = std::string_view(g.str()).substr(2, 20);
  EXPECT_EQ(g.str(), "text longer than a s");
  g = std::string_view(g.str()).substr(5);
  EXPECT_EQ(g.str(), "longer than a s");
  g = "";
  EXPECT_TRUE(g.empty());
}

TEST(Text, ClipLeftSubUpper) {
  EXPECT_EQ(clip("  ab  "), "  ab");
  EXPECT_EQ(leftTrim("  ab  "), "ab  ");
  struct Case {
    const char* s;
    int start, length;
    const char* out;
  } cases[] = {
      {"Hello", 2, 3, "ell"}, {"Hello", 4, 10, "lo"}, {"Hello", 6, 1, ""}, {"Hello", 0, 2, "H"},
      {"Hello", -5, 3, ""},   {"Hello", 1, 0, ""},    {"Hello", 1, -1, ""}, {"Zoë Müller", 3, 4, "ë Mü"},
  };
  // A start before the text is clipped, not moved to 1: start 0 with length 2 covers positions 0
  // and 1, and only 1 exists, giving "H".
  for (const auto& c : cases) EXPECT_EQ(sub(c.s, c.start, c.length), c.out) << c.s << " " << c.start << " " << c.length;
  EXPECT_EQ(upper("abc Zoë 1"), "ABC ZOë 1");
  EXPECT_EQ(lower("ABC Zoë"), "abc zoë");
}

TEST(Text, Instring) {
  struct Case {
    const char* needle;
    const char* hay;
    int step, start, out;
  } cases[] = {
      {"lo", "Hello lo", 1, 1, 4}, {"lo", "Hello lo", 1, 5, 7}, {"x", "Hello", 1, 1, 0},
      {"l", "Hello", 0, 1, 3},     {"@", "a@b.c", 1, 1, 2},     {"ll", "Hello", 2, 1, 3},
      {"ll", "Hello", 2, 2, 0},    {"ll", "Hello", 1, 3, 3},    {"ü", "Zoë Müller", 1, 1, 6},
      {"", "Hello", 1, 1, 0},      {"Hello!", "Hello", 1, 1, 0},
  };
  // The step sets which positions are tried: "ll" with step 2 from 1 tries 1, then matches at 3,
  // but from 2 it skips 3 and returns 0.
  for (const auto& c : cases)
    EXPECT_EQ(instring(c.needle, c.hay, c.step, c.start), c.out) << c.needle << " in " << c.hay;
}

TEST(Text, CompareIgnoresTrailingBlanksOnly) {
  EXPECT_EQ(compareText("abc", "abc   "), 0);
  EXPECT_EQ(compareText("abc", "ABC"), 1);
  EXPECT_EQ(compareText(" abc", "abc"), -1);
  EXPECT_EQ(compareText("ab", "abc"), -1);
  EXPECT_EQ(compareText("", "   "), 0);
  EXPECT_FALSE(textEquals("abc", "abd"));
}

}  // namespace
}  // namespace qv::base
