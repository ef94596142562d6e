// The data files' keys at work, derived member fields,
// the users file's passwords and the per-thread file instances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/club.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/memberfields.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "data_fixture.h"
#include "runtime/base/date.h"
#include "runtime/fiber/scheduler.h"

namespace qv::datatest {
namespace {

using db::File;

// Writes records to files in a temporary data folder and reads them back through their keys, then
// checks derived member fields, password hashes and the file instances of threads. A file object
// holds the current record: a test fills its fields and adds it, and a get or next replaces them.
// Fields keep their values after an add, so a test clears the record or reuses it on purpose. M is
// one row of member data, which addMembers stores and listed reads back.
struct M {
  int id, number;
  const char* last;
  const char* first;
  int active = 0, cat5 = 0, tag = 0, hl = 0;
  base::Date joined = 0;
};

void addMembers(File<Members2>& MBR, const std::vector<M>& members) {
  for (const M& m : members) {
    // Without the clear, fields not set here would carry over from the record before.
    db::clear(MBR);
    MBR.MemberID = m.id;
    MBR.MemberNumber = m.number;
    MBR.LastName = m.last;
    MBR.FirstName = m.first;
    MBR.Active = std::uint8_t(m.active);
    // The array counts from 0, so element 4 is the fifth category, the one CatKey5 sorts by.
    MBR.Cat[4] = std::uint8_t(m.cat5);
    MBR.TagMember = std::uint8_t(m.tag);
    MBR.HL = std::uint8_t(m.hl);
    MBR.DateJoin = m.joined;
    ASSERT_EQ(db::add(MBR), 0) << db::lastError().text << " " << db::lastError().key;
  }
}

// First names of the members listed by a key, in its order.
std::string listed(File<Members2>& MBR, const db::KeyDecl& key) {
  std::string out;
  // Setting the key places the reading before its first record. The loop stops at any result other
  // than 0, so a read error shows up as a shortened list.
  EXPECT_EQ(db::set(MBR, key), 0);
  while (db::next(MBR) == 0) out += MBR.FirstName.str() + " ";
  return out;
}

using MemberKeys = DataFolder;

TEST_F(MemberKeys, OptionalKeysListOnlyMembersWithAValue) {
  File<Members2> MBR;
  createOpen(MBR);
  addMembers(MBR, {{1, 1, "Brown", "Ann", 1, 1, 0, 0, base::makeDate(3, 1, 2001)},
                   {2, 0, "smith", "Bob", 0, 0, 1, 0, 0},
                   {3, 0, "Smith", "Cy", 1, 0, 0, 1, 0},
                   {4, 2, "Adams", "Di", 0, 1, 0, 0, base::makeDate(5, 1, 1999)}});
  // Bob and Cy have no joining date, stored as 0, so the key leaves them out. Di, 1999, comes
  // before Ann, 2001.
  EXPECT_EQ(listed(MBR, Members2::DATEJOINEDKEY), "Di Ann ");
  EXPECT_EQ(listed(MBR, Members2::CatKey5), "Ann Di ");
  EXPECT_EQ(listed(MBR, Members2::ACTIVEMBRKEY), "Ann Cy ");
  EXPECT_EQ(listed(MBR, Members2::TagKey), "Bob ");
  EXPECT_EQ(listed(MBR, Members2::HLKey), "Cy ");
  // Two members without a number (0) live side by side on the unique key.
  EXPECT_EQ(listed(MBR, Members2::MEMBERNUMBERKEY), "Ann Di ");
  // Last names differing only in case sort together.
  EXPECT_EQ(listed(MBR, Members2::NameKey), "Di Ann Bob Cy ");

  // The unique keys still refuse a second holder of a value.
  addMembers(MBR, {{5, 9, "Cole", "Ed"}});
  db::clear(MBR);
  MBR.MemberID = 6;
  // The member id is new and only the number repeats, so the error must name the number's key.
  MBR.MemberNumber = 9;
  EXPECT_EQ(db::add(MBR), db::DuplicateKey);
  EXPECT_EQ(db::lastError().key, "MBR:MEMBERNUMBERKEY");
}

TEST_F(MemberKeys, TextsAreCutAtTheirWidth) {
  File<Members2> MBR;
  createOpen(MBR);
  MBR.MemberID = 1;
  MBR.ADDRESS = "12345678901234567890123456789012345 and more";
  MBR.SPARECSTRING1 = "abcdefghijklmnopqrstuvwxyz";  // NUL-ended: 19 characters
  ASSERT_EQ(db::add(MBR), 0);
  db::clear(MBR);
  // The key field is filled first, and the get then loads the rest of the record as it was stored.
  MBR.MemberID = 1;
  ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
  EXPECT_EQ(MBR.ADDRESS.str(), "12345678901234567890123456789012345");
  EXPECT_EQ(MBR.SPARECSTRING1.str(), "abcdefghijklmnopqrs");
}

using OtherKeys = DataFolder;

TEST_F(OtherKeys, CollisionsAndDuplicatesAsDeclared) {
  File<SubsRC> REC;
  createOpen(REC);
  REC.MemberID = 7, REC.DatePaid = base::makeDate(1, 2, 2020), REC.TimePaid = 100, REC.ReceiptNumber = 1;
  ASSERT_EQ(db::add(REC), 0);
  // The receipt number differs, which shows that it plays no part in the key that refuses the
  // record.
  REC.ReceiptNumber = 2;  // same member, date and time
  EXPECT_EQ(db::add(REC), db::DuplicateKey);

  File<PTypes> PTYP;
  createOpen(PTYP);
  PTYP.DESCRIPTION = "Green fee";
  EXPECT_EQ(db::add(PTYP), 0);
  // The same record goes in twice, since the key of PTypes doesn't have to be unique.
  EXPECT_EQ(db::add(PTYP), 0);

  File<Contacts> CON;
  createOpen(CON);
  // The key is unique but optional: two records numbered 0 stay out of it and are both accepted,
  // while a second 3 is refused.
  CON.RECORDNUMBER = 0;
  CON.Name = "A";
  EXPECT_EQ(db::add(CON), 0);
  CON.Name = "B";
  EXPECT_EQ(db::add(CON), 0);
  CON.RECORDNUMBER = 3;
  EXPECT_EQ(db::add(CON), 0);
  EXPECT_EQ(db::add(CON), db::DuplicateKey);

  File<Receipts> USE;
  createOpen(USE);
  USE.UserName = "admin";
  EXPECT_EQ(db::add(USE), 0);
  // The key folds case, so the two spellings count as the same user.
  USE.UserName = "ADMIN";
  EXPECT_EQ(db::add(USE), db::DuplicateKey);
}

TEST_F(OtherKeys, LetterBodyKeepsMarkupLongerThanTheTypedLimit) {
  File<Letters> LTR;
  createOpen(LTR);
  std::string body;
  // Each visible character takes 40 characters of markup, so 3600 of them make a body of 144,000.
  for (int i = 0; i < 3600; ++i) body += "<span style=\" font-weight:700;\">x</span>";
  LTR.LetterType = "Renewal";
  LTR.LetterBody = body;
  ASSERT_EQ(db::add(LTR), 0);
  db::clear(LTR);
  // The upper-case type still finds the letter stored as Renewal, because the key folds case.
  LTR.LetterType = "RENEWAL";
  ASSERT_EQ(db::get(LTR, Letters::LETTERTYPEKEY), 0);
  EXPECT_EQ(LTR.LetterBody.str(), body);
}

TEST(MemberFields, DerivedAtSave) {
  struct Case {
    int clubID, id, number;
    base::Date dob;
    int dayBefore;
    const char* golf;
    int check, dayAfter;
  };
  const base::Date dob = base::makeDate(7, 23, 1960);
  const Case table[] = {
      {0, 5, 12, 0, 0, "0", 1005, 0},          // no federation id: "0"
      {-3, 5, 12, 0, 0, "0", 1005, 0},
      {1, 1, 1, dob, 0, "1-1", 1001, 23},      // day of birth filled in
      {123, 40, 9999, dob, 0, "123-9999", 1040, 23},
      {45, 0, 0, dob, 9, "45-0", 1000, 9},     // a day already set is kept
      {7, 2, 3, 0, 0, "7-3", 1002, 0},         // no date of birth: no day
  };
  for (const Case& c : table) {
    Members2 MBR;
    MBR.MemberID = c.id;
    MBR.MemberNumber = c.number;
    MBR.DOB = c.dob;
    MBR.DAYOFBIRTH = std::uint8_t(c.dayBefore);
    // In these rows the golf number joins the club id and the member number, as in 123-9999, and
    // the check code is 1000 plus the member id, so 40 gives 1040.
    deriveMemberFields(MBR, c.clubID);
    EXPECT_EQ(MBR.NZGOLFMEMBERNUMBER.str(), c.golf) << c.clubID << " " << c.number;
    EXPECT_EQ(MBR.MEMNUMIDCHECKCODE, c.check);
    EXPECT_EQ(MBR.DAYOFBIRTH, c.dayAfter);
  }
}

TEST(Passwords, HashVerifiesWithoutRegardToCase) {
  const auto hash = hashPassword("Secret");
  ASSERT_TRUE(hash.has_value());
  // Both spellings are searched for, since verifying ignores case and either one would give the
  // password away.
  EXPECT_EQ(hash->find("Secret"), std::string::npos);
  EXPECT_EQ(hash->find("SECRET"), std::string::npos);
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
  EXPECT_LT(hash->size(), std::size_t(kPasswordHashBytes));
  EXPECT_NE(*hashPassword("Secret"), *hash);  // salted

  // It fits the users record's field uncut.
  Receipts USE;
  USE.PASSWORDHASH = *hash;
  EXPECT_EQ(USE.PASSWORDHASH.str(), *hash);

  struct Case {
    const char* typed;
    bool ok;
  };
  // Blanks at the end are ignored, but a blank in front counts as part of the password.
  const Case table[] = {{"Secret", true}, {"SECRET", true}, {"secret  ", true},
                        {"secre", false}, {" secret", false}, {"", false}, {"Secret1", false}};
  for (const Case& c : table) EXPECT_EQ(verifyPassword(*hash, c.typed), c.ok) << "'" << c.typed << "'";

  // No password (the first user the log-on creates): only blank matches.
  EXPECT_TRUE(verifyPassword("", ""));
  EXPECT_TRUE(verifyPassword("", "   "));
  EXPECT_FALSE(verifyPassword("", "ADMIN"));
  // Anything that is not a hash never verifies (a password stored as text).
  EXPECT_FALSE(verifyPassword("SECRET", "SECRET"));
}

TEST(Use, OneInstancePerThreadButOneDefaults) {
  fiber::Scheduler s;
  db::File<Members2>* members[2] = {};
  db::File<DEFAULTS>* ctrl[2] = {};
  // The index is captured by value because the thread bodies can still run after the loop has
  // ended.
  for (int i = 0; i < 2; ++i)
    s.start(
        [&, i](fiber::Thread& t) {
          members[i] = &use<Members2>(t);
          ctrl[i] = &use<DEFAULTS>(t);
          EXPECT_EQ(&use<Members2>(t), members[i]);
          // If the first thread ended early, its instance could be freed and the second given the
          // same address, and the comparison of the two would prove nothing.
          s.suspend();  // both threads alive at once
        },
        "T");
  s.run();
  EXPECT_NE(members[0], members[1]);
  EXPECT_EQ(ctrl[0], ctrl[1]);
  EXPECT_EQ(ctrl[0], &defaults());
  // Both threads are still suspended here; closing down and running once more lets them end before
  // the locals they refer to go away.
  s.closeDown(nullptr);
  s.run();
}

}  // namespace
}  // namespace qv::datatest
