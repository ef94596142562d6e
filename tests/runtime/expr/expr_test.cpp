/*
 * Runs filter texts through the expression compiler and checks what the compiled filter then
 * answers. A text is compiled against a set of declared variables, and the result is matched for a
 * yes or no, evaluated for its value, or asked which variables it needs. compile gives back a
 * fault or nothing, so EXPECT_FALSE around it means that the text compiled. The compiled filter
 * reads its variables anew at each match, which is why tests may change a value between two
 * matches. The last tests feed it faulty, very deep and random texts.
 */
#include "runtime/expr/expr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/expr/bindings.h"
#include "test_record.h"

namespace qv::expr {
namespace {

using base::Decimal;
using K = Ref::Kind;

// googletest builds a new fixture for each test, so values set in one test don't reach the next.
// Several tests rely on a variable that was never set being 0 or blank.
class ExprTest : public ::testing::Test {
 protected:
  // Covers text, decimals and integers of one to eight bytes. Names are resolved while compiling,
  // so a test that uses a name not declared here gets an "Unknown name" fault.
  ExprTest() {
    rec.declare("MBR:Active", K::UInt8);
    rec.declare("MBR:MemberType", K::String);
    rec.declare("MBR:DateJoin", K::Int32);
    rec.declare("MBR:SubOverride", K::Decimal);
    rec.declare("MBR:Notes", K::String);
    rec.declare("GLO:Count", K::Int64);
    rec.declare("GLO:Small", K::Int16);
  }
  // Compiles afresh at each call. A fault fails the test but doesn't end it, and the answer
  // returned then says nothing about the text.
  bool eval(const std::string& text) {
    Filter f;
    const auto err = f.compile(text, rec);
    EXPECT_FALSE(err) << text << ": " << (err ? err->message : "");
    return f.matches();
  }
  testing::TestRecord rec;
};

TEST_F(ExprTest, ComparesTextIgnoringTrailingBlanksButNotCase) {
  rec.set("MBR:MemberType", "Senior   ");
  EXPECT_TRUE(eval("MBR:MemberType = 'Senior'"));
  EXPECT_TRUE(eval("'Senior  ' = MBR:MemberType"));
  EXPECT_FALSE(eval("MBR:MemberType = 'senior'"));
  EXPECT_FALSE(eval("MBR:MemberType = ' Senior'"));  // leading blanks count
  // The padded value still sorts as "Senior": after 'Junior' because S follows J, and before 'Z'.
  EXPECT_TRUE(eval("MBR:MemberType > 'Junior' AND MBR:MemberType < 'Z'"));
  EXPECT_TRUE(eval("MBR:MemberType <> 'Seniors'"));
  EXPECT_TRUE(eval("'10' < '9'"));  // text with text: character order
}

// One numeric side is enough to make the comparison numeric. '10' > 9 holds here, while '10' < '9'
// holds between two texts because the character 1 sorts before 9.
TEST_F(ExprTest, ComparesTextWithNumberNumerically) {
  rec.set("MBR:MemberType", "12");
  EXPECT_TRUE(eval("MBR:MemberType > 9"));
  EXPECT_TRUE(eval("MBR:MemberType = 12.0"));
  EXPECT_TRUE(eval("9 < MBR:MemberType"));
  rec.set("MBR:MemberType", "Senior");
  EXPECT_TRUE(eval("MBR:MemberType = 0"));  // not a number: 0
  EXPECT_FALSE(eval("MBR:MemberType >= 1"));
  EXPECT_TRUE(eval("'10' > 9"));
}

TEST_F(ExprTest, ComparesNumbersOfEveryWidthAndScale) {
  rec.set("MBR:SubOverride", "12.50");
  rec.set("GLO:Count", "5000000000");
  rec.set("GLO:Small", "-3");
  EXPECT_TRUE(eval("MBR:SubOverride = 12.5"));
  EXPECT_TRUE(eval("MBR:SubOverride > 12.499"));
  EXPECT_FALSE(eval("MBR:SubOverride > 12.5"));
  // 5000000000 doesn't fit in 32 bits. Cut to that width it would be 705032704, and this
  // comparison would fail.
  EXPECT_TRUE(eval("GLO:Count > 4999999999"));
  // A minus sign is accepted before a number on either side of a comparison, also as the first
  // thing after AND.
  EXPECT_TRUE(eval("GLO:Small = -3 AND GLO:Small < 0 AND -4 < GLO:Small"));
  EXPECT_TRUE(eval("GLO:Small <= -3 AND GLO:Small >= -3.0"));
  EXPECT_TRUE(eval("MBR:Active = .0"));
}

TEST_F(ExprTest, PrecedenceIsComparisonThenAndThenOr) {
  // 1 OR (0 AND 0): true only when AND binds first.
  rec.set("MBR:Active", "1");
  EXPECT_TRUE(eval("MBR:Active=1 OR MBR:Active=2 AND MBR:Active=3"));
  EXPECT_FALSE(eval("(MBR:Active=1 OR MBR:Active=2) AND MBR:Active=3"));
  EXPECT_FALSE(eval("NOT MBR:Active=1"));
  // Shows how far NOT reaches. It takes just the first comparison, giving 0 OR 1; if it took the
  // whole OR, the result would be false.
  EXPECT_TRUE(eval("NOT MBR:Active=1 OR MBR:Active=1"));
  EXPECT_TRUE(eval("NOT NOT MBR:Active=1"));
  EXPECT_TRUE(eval("NOT (MBR:Active=0 AND MBR:Active=1)"));
}

TEST_F(ExprTest, NamesKeywordsAndFunctionsIgnoreCase) {
  rec.set("MBR:Active", "1");
  rec.set("MBR:MemberType", "a");
  // Case is ignored in names and keywords but still counts inside quotes, so 'a' has to match the
  // stored "a" exactly.
  EXPECT_TRUE(eval("mbr:active=1 and (Mbr:MemberTYPE='a' or mbr:membertype='b')"));
  EXPECT_TRUE(eval("upper(mbr:membertype)='A' And Len(Mbr:MemberType)=1"));
}

TEST_F(ExprTest, AValueAloneIsTrueWhenNotZeroOrBlank) {
  EXPECT_FALSE(eval("MBR:Active"));
  EXPECT_FALSE(eval("MBR:MemberType"));
  rec.set("MBR:Active", "2");
  // Leading blanks don't make a text blank as long as some other character follows.
  rec.set("MBR:MemberType", "  x ");
  EXPECT_TRUE(eval("MBR:Active AND MBR:MemberType"));
}

TEST_F(ExprTest, QuotesInsideTextAreDoubled) {
  rec.set("MBR:Notes", "O'Brien");
  EXPECT_TRUE(eval("MBR:Notes = 'O''Brien'"));
  // The four quotes are a text holding one quote: the outer two delimit it and the inner two stand
  // for one. In O'Brien that quote is character 2.
  EXPECT_TRUE(eval("INSTRING('''', MBR:Notes, 1, 1) = 2"));
  EXPECT_TRUE(eval("'''' = SUB(MBR:Notes, 2, 1)"));
}

TEST_F(ExprTest, TextAndDateFunctions) {
  rec.set("MBR:Notes", "  hello world  ");
  rec.set("MBR:DateJoin", "d:2/29/2024");
  EXPECT_TRUE(eval("CLIP(MBR:Notes) = '  hello world'"));
  EXPECT_TRUE(eval("LEFT(MBR:Notes) = 'hello world'"));
  // The value has 2 leading blanks, 11 characters and 2 trailing blanks. LEN gives 2 + 11 = 13, so
  // it leaves the trailing blanks out.
  EXPECT_TRUE(eval("LEN(MBR:Notes) = 13"));
  EXPECT_TRUE(eval("UPPER(SUB(MBR:Notes, 3, 5)) = 'HELLO'"));
  EXPECT_TRUE(eval("INSTRING('world', MBR:Notes) = 9"));
  // The last argument is the place where the search starts. Of the two o's at 7 and 10, a start at
  // 8 passes over the first.
  EXPECT_TRUE(eval("INSTRING('o', MBR:Notes, 1, 8) = 10"));
  EXPECT_TRUE(eval("DAY(MBR:DateJoin)=29 AND MONTH(MBR:DateJoin)=2 AND YEAR(MBR:DateJoin)=2024"));
  rec.set("MBR:DateJoin", "0");
  EXPECT_TRUE(eval("DAY(MBR:DateJoin)=0 AND MONTH(MBR:DateJoin)=0 AND YEAR(MBR:DateJoin)=0"));
  // A number that is no usable date, or a text that is no number, gives 0 and not a fault.
  EXPECT_TRUE(eval("MONTH(-5)=0 AND MONTH(99999999999)=0 AND MONTH('x')=0"));
  // Starts and lengths beyond 32 bits are held to the text's bounds: from character 2 of 'abc'
  // just 'bc' is left.
  EXPECT_TRUE(eval("SUB('abc', -99999999999, 99999999999) = '' AND SUB('abc', 2, 99999999999) = 'bc'"));
  // A number turned into text keeps its scale. Both sides are text here, so '12.5' would not be
  // equal.
  EXPECT_TRUE(eval("CLIP(12.50) = '12.50'"));
}

TEST_F(ExprTest, NamesAreReadAtEveryEvaluation) {
  Filter f;
  ASSERT_FALSE(f.compile("MBR:Active=1 AND MBR:MemberType='A'", rec));
  EXPECT_FALSE(f.matches());
  rec.set("MBR:Active", "1");
  rec.set("MBR:MemberType", "A");
  EXPECT_TRUE(f.matches());
  rec.set("MBR:MemberType", "Adult");
  EXPECT_FALSE(f.matches());
}

TEST_F(ExprTest, ComputedNamesAndBindingChains) {
  int calls = 0;
  Bindings b;
  // The lambda counts its reads through a reference, so calls has to outlive the bindings. A final
  // count of 2 after two matches shows that compiling doesn't read the value and that each match
  // reads it once.
  b.bind("Report:Save::MBR:MemberNumber", Ref::computed([&]() -> Value { ++calls; return Decimal(calls); }));
  b.bind("GLO:Label", Ref::computed([]() -> Value { return std::string("ok  "); }));
  // MBR:Active isn't bound in b and is found through this fallback; without it the text would not
  // compile.
  b.fallBackTo(rec);
  Filter f;
  ASSERT_FALSE(f.compile("report:save::mbr:membernumber = 2 AND glo:label = 'ok' AND MBR:Active = 0", b));
  EXPECT_FALSE(f.matches());  // first read gives 1
  EXPECT_TRUE(f.matches());   // second read gives 2
  EXPECT_EQ(calls, 2);
}

TEST_F(ExprTest, EvaluateGivesTheValue) {
  rec.set("MBR:MemberType", "abc");
  Filter f;
  ASSERT_FALSE(f.compile("UPPER(MBR:MemberType)", rec));
  EXPECT_EQ(std::get<std::string>(f.evaluate()), "ABC");
  ASSERT_FALSE(f.compile("LEN(MBR:MemberType) = 3", rec));
  // A comparison evaluates to the number 1 when true, not to a separate truth type. std::get
  // throws if the value holds the other kind.
  EXPECT_EQ(std::get<Decimal>(f.evaluate()), Decimal(1));
}

TEST_F(ExprTest, BlankTextIsNoRestriction) {
  Filter f;
  EXPECT_FALSE(f.compile("   \t ", rec));
  EXPECT_TRUE(f.empty());
  EXPECT_TRUE(f.matches());
}

// position is counted from 1, and message needs to be just a part of the reported text.
struct BadCase {
  const char* text;
  int position;
  const char* message;
};

// An unclosed quote or group is reported where it opens, but a missing value or a function's
// missing bracket where it was expected, which may be one past the end: "MBR:Active=" has 11
// characters and gives 12. Wrong argument counts point at the function's name.
TEST_F(ExprTest, FaultsAreReportedWithTheirPosition) {
  const BadCase cases[] = {
      {"MBR:Foo=1", 1, "Unknown name MBR:Foo"},
      {"MBR:Active=1 AND Foo=1", 18, "Unknown name Foo"},
      {"MBR:MemberType='A", 16, "Unclosed"},
      {"MBR:MemberType='A''", 16, "Unclosed"},
      {"MBR:Active=1.2.3", 12, "Malformed number"},
      {"MBR:Active=12abc", 12, "Malformed number"},
      {"MBR:Active=", 12, "Expected a value"},
      {"MBR:Active=1 AND", 17, "Expected a value"},
      {"MBR:Active=1 AND OR MBR:Active=0", 18, "Expected a value"},
      {"(MBR:Active=1", 1, "Missing )"},
      {"MBR:Active=1)", 13, "Unexpected )"},
      {"MBR:Active=1 MBR:Active=0", 14, "Expected AND or OR"},
      {"MBR:Active=1=1", 13, "Expected AND or OR"},
      {"FOO(MBR:Active)=1", 1, "Unknown function FOO"},
      {"SUB(MBR:MemberType,1)=''", 1, "SUB takes 3 arguments"},
      {"CLIP()=''", 1, "CLIP takes 1 argument"},
      {"CLIP(MBR:MemberType,1", 22, "Missing )"},
      {"MBR:Active # 1", 12, "Unexpected character #"},
      {"MBR:Active = \"1\"", 14, "Unexpected character"},
      {"MBR:Active = -MBR:Active", 14, "Expected a number after -"},
      {"()", 2, "Expected a value"},
      // Positions count characters, not bytes.
      {"MBR:Active=1 AND 'é' = MBR:Nope", 24, "Unknown name MBR:Nope"},
  };
  for (const auto& c : cases) {
    Filter f;
    const auto err = f.compile(c.text, rec);
    // Has to be an ASSERT, as the lines below read through err.
    ASSERT_TRUE(err) << c.text;
    EXPECT_EQ(err->position, c.position) << c.text;
    EXPECT_NE(err->message.find(c.message), std::string::npos) << c.text << " gave " << err->message;
    EXPECT_TRUE(f.empty());
  }
}

// A filter object may be reused, but a failed compile must not leave the old condition in force
// under the new text.
TEST_F(ExprTest, AFailedCompileDropsThePreviousFilter) {
  Filter f;
  ASSERT_FALSE(f.compile("MBR:Active=1", rec));
  EXPECT_FALSE(f.empty());
  ASSERT_TRUE(f.compile("MBR:Active=", rec));
  EXPECT_TRUE(f.empty());
}

TEST_F(ExprTest, DeepNestingIsRefusedNotACrash) {
  // Following such depth by recursion without a limit would exhaust the stack, so the compiler has
  // to give a fault instead. The row of NOTs below nests just as deep without a single bracket.
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  Filter f;
  const auto err = f.compile(deep, rec);
  ASSERT_TRUE(err);
  EXPECT_NE(err->message.find("nested"), std::string::npos);
  std::string nots;
  for (int i = 0; i < 50000; ++i) nots += "NOT ";
  EXPECT_TRUE(f.compile(nots + "1", rec));
  // A long flat chain is no nesting at all.
  std::string chain = "MBR:Active=1";
  for (int i = 0; i < 5000; ++i) chain += " OR MBR:Active=1";
  EXPECT_FALSE(f.compile(chain, rec));
}

// needsSet tells the record layer that a filter passes only records whose
// variable is set, so that a key listing just those may stand in for the
// file. A wrong "yes" would leave records out of a count: every "yes" is
// checked against evaluating the filter with the variable blank and the
// others at values that could let it pass.
TEST_F(ExprTest, AFilterNeedsAVariableSetOnlyWhereNoRecordWithItBlankPasses) {
  struct Case {
    const char* filter;
    const char* name;
    bool needs;
  };
  // A blank variable counts as 0 or empty text, and the answer is yes only if that value can't
  // pass. Active<2 is a no because 0 < 2, SubOverride<0 a yes because 0 < 0 fails. With AND one
  // side needing the variable is enough; with OR both sides must need it. DateJoin=Active is a no,
  // since two blanks are equal.
  const Case cases[] = {
      {"MBR:Active=1", "MBR:Active", true},
      {"1=MBR:Active", "MBR:Active", true},
      {"MBR:Active<>0", "MBR:Active", true},
      {"MBR:Active>0", "MBR:Active", true},
      {"MBR:Active", "MBR:Active", true},
      {"MBR:Active=0", "MBR:Active", false},
      {"MBR:Active>=0", "MBR:Active", false},
      {"MBR:Active<2", "MBR:Active", false},
      {"NOT MBR:Active=0", "MBR:Active", false},  // true, but not told
      {"MBR:Active=1 AND MBR:DateJoin>5", "MBR:Active", true},
      {"MBR:Active=1 AND MBR:DateJoin>5", "MBR:DateJoin", true},
      {"MBR:Active=1 OR MBR:DateJoin>5", "MBR:Active", false},
      {"MBR:Active=1 OR MBR:Active=2", "MBR:Active", true},
      {"(MBR:Active=1 OR MBR:Active=2) AND GLO:Count=0", "MBR:Active", true},
      {"MBR:Active=1", "MBR:DateJoin", false},
      {"MBR:MemberType='Senior'", "MBR:MemberType", true},
      {"MBR:MemberType>''", "MBR:MemberType", true},
      {"MBR:MemberType=''", "MBR:MemberType", false},
      {"MBR:MemberType<'M'", "MBR:MemberType", false},
      {"MBR:MemberType=5", "MBR:MemberType", true},
      {"MBR:MemberType=0", "MBR:MemberType", false},
      {"CLIP(MBR:MemberType)>''", "MBR:MemberType", false},  // a function: not told
      {"MBR:SubOverride>0", "MBR:SubOverride", true},
      {"MBR:SubOverride=0.5", "MBR:SubOverride", true},
      {"MBR:SubOverride>=0", "MBR:SubOverride", false},
      {"MBR:SubOverride<0", "MBR:SubOverride", true},
      {"MBR:DateJoin=MBR:Active", "MBR:DateJoin", false},
      {"", "MBR:Active", false},
  };
  // MBR:Active appears twice so that both 1 and 2 get tried; when a mask picks both, the later
  // entry wins.
  const char* others[][2] = {{"MBR:Active", "1"},         {"MBR:Active", "2"},     {"MBR:DateJoin", "6"},
                             {"MBR:MemberType", "Senior"}, {"MBR:SubOverride", "-1"}, {"GLO:Count", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.name);
    Filter f;
    ASSERT_FALSE(f.compile(c.filter, rec));
    // The variable is identified by its address, not by its name.
    EXPECT_EQ(f.needsSet(rec.resolve(c.name)->ptr), c.needs);
    // A needless "no" is allowed, so only a "yes" has to be proved.
    if (!c.needs) continue;
    // Each bit of mask switches one entry of others on, so six entries give 64 combinations. The
    // variable under test is skipped and stays blank after clear.
    for (int mask = 0; mask < 1 << std::size(others); ++mask) {
      rec.clear();
      for (std::size_t i = 0; i < std::size(others); ++i)
        if (mask & (1 << i) && std::string(others[i][0]) != c.name) rec.set(others[i][0], others[i][1]);
      EXPECT_FALSE(f.matches()) << "passes with " << c.name << " blank, others " << mask;
    }
  }
}

TEST_F(ExprTest, GarbageNeverCrashes) {
  const char* pieces[] = {"MBR:Active", "MBR:MemberType", "'x'", "'", "''", "1", "1.5", ".", "-", "(", ")", ",",
                          "=",          "<>",             "<=",  ">", "AND", "OR", "NOT", "CLIP(", "SUB(", "INSTRING(",
                          "MONTH(",     "Foo:Bar",        " ",   "é", "#",  "\"", "99999999999999999999999", "::"};
  // The fixed seed gives the same texts at each run, so a crash can be reproduced.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int n = static_cast<int>(rng() % 12);
    // Joins 0 to 11 pieces without separators, so pieces may also merge into new tokens. Nothing
    // is expected of the result except that compiling, and using what compiles, returns.
    for (int k = 0; k < n; ++k) text += pieces[rng() % std::size(pieces)];
    Filter f;
    if (!f.compile(text, rec)) {
      (void)f.matches();
      (void)f.evaluate();
    }
  }
}

}  // namespace
}  // namespace qv::expr
