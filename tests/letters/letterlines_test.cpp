// The lines a letter prints for its member: name line, address block and
// salutation of the letter runs and of the letter to one member, each in
// the five formats with titles on and off, and the slip's club address.
#include <gtest/gtest.h>

#include <string>

#include "data/club.h"
#include "data/members.h"
#include "letters/letterlines.h"

namespace qv {
namespace {

// Only title, first and last name must be given; the defaults complete a member with a first
// address line, no second one and no alternative name. The pointers own nothing, so they are given
// string literals.
struct Member {
  const char *title, *first, *last, *alt = "";
  const char *address = "1 High St", *address2 = "", *city = "Tessmere", *zip = "3021";
};

// Copies into the real record, so the field widths apply before a composer sees the text: an
// address longer than its field is already cut here.
Members2 member(const Member& m) {
  Members2 r;
  r.SALUTATION = m.title;
  r.FirstName = m.first;
  r.LastName = m.last;
  r.AltAddressName = m.alt;
  r.ADDRESS = m.address;
  r.ADDRESS2 = m.address2;
  r.CITY = m.city;
  r.ZIPCODE = m.zip;
  return r;
}

const Member kJim{"Mr", "Jim", "Jones"};
const Member kUntitled{"", "Jim", "Jones"};
// Unless ignoreAlt is set, the alternative name takes the place of title and name in both the name
// line and the salutation.
const Member kBloggs{"Mr", "Joe", "Bloggs", "Mr & Mrs Joe Bloggs"};

// Rows are filled by position. titles and ignoreAlt are neighbouring bools, so swapping them still
// compiles and tests another case.
struct Case {
  const char* what;
  Member m;
  LetterFormat format;
  bool titles, ignoreAlt;
  const char *name, *salutation;
  bool untitled;
};

// What both composers agree on.
const Case kCommon[] = {
    {"format 1 with a title", kJim, LetterFormat::Full, true, false, "Mr Jim Jones", "Dear Mr Jim Jones", false},
    {"format 1 ignores the titles switch", kJim, LetterFormat::Full, false, false, "Mr Jim Jones", "Dear Mr Jim Jones",
     false},
    {"format 1 without a title", kUntitled, LetterFormat::Full, true, false, "Jim Jones", "Dear Jim Jones", false},
    {"format 2 titles on", kJim, LetterFormat::Title, true, false, "Mr J. Jones", "Dear Mr Jones", false},
    {"format 2 titles off", kJim, LetterFormat::Title, false, false, "J. Jones", "Dear J. Jones", false},
    {"format 3", kJim, LetterFormat::FirstName, true, false, "Mr J. Jones", "Dear Jim", false},
    {"format 4", kJim, LetterFormat::Member, false, false, "J. Jones", "Dear member", false},
    {"format 5", kJim, LetterFormat::Blank, true, false, "Mr J. Jones", "", false},
    {"alternative name", kBloggs, LetterFormat::Title, true, false, "Mr & Mrs Joe Bloggs",
     "Dear Mr & Mrs Joe Bloggs", false},
    {"alternative name with format 5", kBloggs, LetterFormat::Blank, true, false, "Mr & Mrs Joe Bloggs", "", false},
    {"alternative name overridden", kBloggs, LetterFormat::Full, true, true, "Mr Joe Bloggs", "Dear Mr Joe Bloggs",
     false},
    {"titles on without a title: a blank before the initial", kUntitled, LetterFormat::Member, true, false,
     " J. Jones", "Dear member", false},
};

// Each row runs through both functions, which the loop can list together only because their
// signatures are the same. A case on which they differ belongs in the next test, not in kCommon.
TEST(LetterLines, BothComposersAgreeOnTheirCommonFormats) {
  for (const Case& c : kCommon) {
    for (auto compose : {letterRunLines, singleLetterLines}) {
      LetterLines l = compose(member(c.m), c.format, c.titles, c.ignoreAlt);
      // The name line and salutation follow separate rules: format 4 with titles off gives "J.
      // Jones" but "Dear member".
      EXPECT_EQ(l.name, c.name) << c.what;
      EXPECT_EQ(l.salutation, c.salutation) << c.what;
      // False in every row, even for the untitled member in formats 1 and 4: a missing title alone
      // does not set the flag.
      EXPECT_EQ(l.untitled, c.untitled) << c.what;
    }
  }
}

TEST(LetterLines, TheTitleFormatWithoutATitleDiffersBetweenTheRunAndTheSingleLetter) {
  // The run greets by first name and counts the member; excluded or not.
  LetterLines run = letterRunLines(member(kUntitled), LetterFormat::Title, true, false);
  EXPECT_EQ(run.salutation, "Dear Jim");
  EXPECT_TRUE(run.untitled);
  // The single letter puts two blanks before the first name.
  LetterLines single = singleLetterLines(member(kUntitled), LetterFormat::Title, true, false);
  // The blank that would follow the title stays when the title is empty: "Dear ", nothing, " ",
  // "Jim".
  EXPECT_EQ(single.salutation, "Dear  Jim");
  EXPECT_FALSE(single.untitled);
  EXPECT_EQ(single.name, " J. Jones");
}

TEST(LetterLines, TheAddressBlockClosesUpABlankSecondLineAndKeepsLinesWhole) {
  Member m = kJim;
  LetterLines l = letterRunLines(member(m), LetterFormat::Member, true, false);
  EXPECT_EQ(l.address1, "1 High St");
  // With no second line, the town moves up from address3 to address2. Two blanks part town and zip
  // here, where the club's address has one.
  EXPECT_EQ(l.address2, "Tessmere  3021");
  EXPECT_EQ(l.address3, "");
  m.address = "Flat 12, The Long Building Name On A Street";
  m.address2 = "RD 2";
  for (auto compose : {letterRunLines, singleLetterLines}) {
    l = compose(member(m), LetterFormat::Member, true, false);
    // The 35th character is the blank after "On", so 34 remain once the trailing blank is gone.
    EXPECT_EQ(l.address1, "Flat 12, The Long Building Name On");  // the field's 35
    EXPECT_EQ(l.address2, "RD 2");
    EXPECT_EQ(l.address3, "Tessmere  3021");
  }
  // A blank first line keeps its place.
  m.address = "";
  // Only the second line closes up. Were the first to do so as well, "RD 2" would stand in
  // address1.
  l = letterRunLines(member(m), LetterFormat::Member, true, false);
  EXPECT_EQ(l.address1, "");
  EXPECT_EQ(l.address2, "RD 2");
  // The salutation whole: the letter prints it smaller when long.
  Member longAlt = kBloggs;
  // This name has 45 characters and its salutation 50; neither composer result may be shortened.
  longAlt.alt = "Mr & Mrs Jonathan and Elizabeth Bloggs-Smythe";
  l = letterRunLines(member(longAlt), LetterFormat::Member, true, false);
  EXPECT_EQ(l.name, "Mr & Mrs Jonathan and Elizabeth Bloggs-Smythe");
  EXPECT_EQ(l.salutation, "Dear Mr & Mrs Jonathan and Elizabeth Bloggs-Smythe");
}

TEST(LetterLines, TheNameFormatQuestionShowsTheExamplesForTheTitlesSwitch) {
  // The two sizes pin the length of the whole text, while the checks below look at one example
  // line each. A change of wording or padding has to update them together.
  EXPECT_EQ(letterFormatText(true).size(), 206u);
  EXPECT_EQ(letterFormatText(false).size(), 201u);
  EXPECT_EQ(letterFormatText(true).substr(0, 52), "Examples...|                     1.  Dear Jim Jones|");
  EXPECT_NE(letterFormatText(false).find("|                    2.  Dear J. Jones|"), std::string::npos);
}

// One ClubData goes through both layouts; only POSTALADD2 changes between the calls.
TEST(LetterLines, TheClubsTownMovesUpIntoABlankSecondPostalLine) {
  ClubData c;
  c.POSTALADD1 = "PO Box 12";
  c.POSTTOWN = "Tessmere";
  c.ZIPCODE = "3021";
  ClubReturnAddress a = clubReturnAddress(c);
  EXPECT_EQ(a.line1, "PO Box 12");
  EXPECT_EQ(a.line2, "Tessmere 3021");
  // Once the town has moved up its own line must be empty, or the address would show it twice.
  EXPECT_EQ(a.town, "");
  c.POSTALADD2 = "Main Road";
  a = clubReturnAddress(c);
  EXPECT_EQ(a.line2, "Main Road");
  EXPECT_EQ(a.town, "Tessmere 3021");
}

}  // namespace
}  // namespace qv
