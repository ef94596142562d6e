// Every data file's layout builds (a wrong key part aborts), with the
// declared field counts, record sizes, memos and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/control.h"
#include "data/members.h"
#include "data/reference.h"

namespace qv {
namespace {

// Compares the layouts that db::layoutOf builds from the record declarations with tables kept by
// hand. The tests go from whole records (counts and sizes) to the place of single fields, then to
// the parts and flags of keys, and last to field kinds and widths. They only read the layouts, so
// they depend on no data folder and on no order among themselves. A changed declaration needs its
// matching rows changed here too.
struct Expect {
  const db::Layout& layout;
  const char* prefix;
  const char* diskName;
  int fields;  // fixed-part fields, dimensioned elements counted one each
  int memos;
  int keys;
  int bytes;
  const char* primary;  // "" for none
};

int count(const db::Layout& l, bool memos) {
  int n = 0;
  // Memos and fixed fields share one list, so the flag picks which of them to count. For Members2
  // the two calls give 89 and 3, together its 92 entries.
  for (auto& f : l.fields) n += f.isMemo() == memos;
  return n;
}

TEST(Layouts, EveryFileAsDeclared) {
  const Expect table[] = {
      {db::layoutOf<Members2>(), "MBR", "members2.tps", 89, 3, 26, 908, "PRIMARYKEY"},
      {db::layoutOf<MPhones>(), "MPH", "mphones.tps", 9, 0, 1, 90, ""},
      {db::layoutOf<TEMPMEM>(), "MBRX", "TempMem.tps", 89, 3, 26, 908, "PRIMARYKEY"},
      {db::layoutOf<MTypes>(), "TYP", "mtypes.tps", 8, 0, 1, 73, "MEMBERTYPEKEY"},
      {db::layoutOf<Cats>(), "CAT", "cats.tps", 7, 0, 1, 65, "CATIDKEY"},
      {db::layoutOf<PTypes>(), "PTYP", "ptypes.tps", 8, 0, 1, 78, ""},
      {db::layoutOf<SubsRC>(), "REC", "subsrc.tps", 20, 0, 7, 321, "Foreign_TransSUBKey"},
      {db::layoutOf<SundryRC>(), "REC2", "sundryrc.tps", 19, 0, 7, 301, "FOREIGN_TRANSSUNKEY"},
      {db::layoutOf<Letters>(), "LTR", "letters.tps", 6, 1, 1, 81, "LETTERTYPEKEY"},
      {db::layoutOf<Labels>(), "LAB", "labels.tps", 13, 0, 1, 107, "Type"},
      {db::layoutOf<Events>(), "EVT", "events.tps", 10, 1, 3, 128, "DISPLAY_EVENT"},
      // The record number widened from one digit to four bytes.
      {db::layoutOf<Contacts>(), "CON", "contacts.tps", 25, 2, 2, 598, ""},
      // 365 bytes plus the club's name (60).
      {db::layoutOf<ClubData>(), "CLB", "clubdata.tps", 20, 0, 1, 425, "KeyRecordNumber"},
      {db::layoutOf<AssetRegister>(), "ASS", "assetreg.tps", 18, 1, 3, 208, "DESCRIPTKEY"},
      {db::layoutOf<UTILITY>(), "UTIL", "utility.tps", 9, 0, 1, 65, "RECORDNUMBERKEY"},
      {db::layoutOf<SAVETAGS>(), "TAG", "savetags.tps", 11, 0, 1, 90, ""},
      {db::layoutOf<DEFAULTS>(), "CTRL", "defaults.tps", 26, 0, 0, 3226, ""},
      {db::layoutOf<LOG>(), "LOG", "log.tps", 16, 0, 0, 162, ""},
      // 49 bytes with the 10-character password text; the hash takes 128.
      {db::layoutOf<Receipts>(), "USE", "receipts.tps", 4, 0, 1, 167, "K_UserName"},
  };
  for (const Expect& e : table) {
    // Names the file in each failure, since all rows run through the same checks.
    SCOPED_TRACE(e.layout.label);
    EXPECT_EQ(e.layout.prefix, e.prefix);
    EXPECT_EQ(e.layout.diskName, e.diskName);
    EXPECT_EQ(count(e.layout, false), e.fields);
    EXPECT_EQ(count(e.layout, true), e.memos);
    EXPECT_EQ(int(e.layout.keys.size()), e.keys);
    // The record size leaves memos out: the three memos of Members2 are 1000, 500 and 1000 wide,
    // yet its record is 908 bytes.
    EXPECT_EQ(e.layout.recordSize, e.bytes);
    // A negative index means the file has no primary key. It must be tested before indexing, and
    // it becomes the empty name the table uses.
    const int pk = e.layout.primaryKey();
    EXPECT_EQ(pk < 0 ? std::string() : e.layout.keys[std::size_t(pk)].name, e.primary);
  }
}

// Offsets of fields in the fixed part (the sum of the bytes before them):
// catches a field declared out of order or with a wrong width.
std::size_t offsetOf(const db::Layout& l, const char* name) {
  const int index = l.fieldIndex(name);
  // A function that returns a value can't use ASSERT, so an unknown name is reported and the sum
  // goes on. With index -1 the loop adds nothing and 0 comes back, which no row expects, so the
  // row fails as well.
  EXPECT_GE(index, 0) << name;
  std::size_t at = 0;
  // SubOverride starts at 355 and takes 4 bytes, so Cat1 starts at 359. The twelve categories take
  // one byte each, which puts Cat12 at 370.
  for (int i = 0; i < index; ++i) at += std::size_t(l.fields[std::size_t(i)].bytes);
  return at;
}

TEST(Layouts, FieldOffsets) {
  struct Case {
    const db::Layout& layout;
    const char* field;
    std::size_t offset;
  };
  // Rows near the end of a record check the width of everything before them. In Letters, SPARELONG
  // at 77 plus its 4 bytes makes the record size of 81, and in ClubData the name at 365 plus 60
  // makes 425.
  const Case table[] = {
      {db::layoutOf<Members2>(), "MBR:MEMNUMIDCHECKCODE", 18},
      {db::layoutOf<Members2>(), "MBR:SALUTATION", 114},
      {db::layoutOf<Members2>(), "MBR:STREETCODE", 251},
      {db::layoutOf<Members2>(), "MBR:SubOverride", 355},
      {db::layoutOf<Members2>(), "MBR:Cat1", 359},
      {db::layoutOf<Members2>(), "MBR:Cat12", 370},
      {db::layoutOf<Members2>(), "MBR:HandicapNumber", 375},
      {db::layoutOf<Members2>(), "MBR:SPAREDATE2", 397},
      {db::layoutOf<Members2>(), "MBR:SPAREDATE5", 409},
      {db::layoutOf<Members2>(), "MBR:DAYOFBIRTH", 417},
      {db::layoutOf<Members2>(), "MBR:SPARELONG8", 446},
      {db::layoutOf<Members2>(), "MBR:SPAREDECIMAL1", 486},
      {db::layoutOf<Members2>(), "MBR:SPARECSTRING1", 521},
      {db::layoutOf<Members2>(), "MBR:SPARECSTRING2", 541},
      {db::layoutOf<Members2>(), "MBR:SpareStrg3", 611},
      {db::layoutOf<Members2>(), "MBR:PHOTOIMAGEPATH", 841},
      {db::layoutOf<Members2>(), "MBR:SPAREBYTE2", 894},
      {db::layoutOf<Members2>(), "MBR:HCap_Active", 901},
      {db::layoutOf<Members2>(), "MBR:SPARESHORT3", 906},
      {db::layoutOf<MPhones>(), "MPH:PHONEEXTENSION", 38},
      {db::layoutOf<MTypes>(), "TYP:SPAREBYTE1", 67},
      {db::layoutOf<Cats>(), "CAT:SPAREPRICE", 60},
      {db::layoutOf<PTypes>(), "PTYP:SPAREBYTE1", 72},
      {db::layoutOf<SubsRC>(), "REC:Amount", 258},
      {db::layoutOf<SubsRC>(), "REC:SPARELONG", 317},
      {db::layoutOf<SundryRC>(), "REC2:AMOUNT2", 243},
      {db::layoutOf<SundryRC>(), "REC2:SPARELONG", 297},
      {db::layoutOf<Letters>(), "LTR:SPARELONG", 77},
      {db::layoutOf<Labels>(), "LAB:FONTSIZE", 78},
      {db::layoutOf<Labels>(), "LAB:SPAREDEC2", 102},
      {db::layoutOf<Events>(), "EVT:Venue", 37},
      {db::layoutOf<Contacts>(), "CON:FrequentList", 442},
      {db::layoutOf<Contacts>(), "CON:SPARELONG", 594},
      {db::layoutOf<ClubData>(), "CLB:GST", 284},
      {db::layoutOf<ClubData>(), "CLB:SPARELONG", 361},
      {db::layoutOf<ClubData>(), "CLB:CLUBNAME", 365},
      {db::layoutOf<AssetRegister>(), "ASS:PREMIUMDUE", 133},
      {db::layoutOf<AssetRegister>(), "ASS:SPARECHECK1", 206},
      {db::layoutOf<UTILITY>(), "UTIL:SPAREBYTE3", 56},
      {db::layoutOf<UTILITY>(), "UTIL:SPARELONG2", 61},
      {db::layoutOf<SAVETAGS>(), "TAG:SPAREBYTE1", 29},
      {db::layoutOf<SAVETAGS>(), "TAG:SPARELONG2", 86},
      {db::layoutOf<DEFAULTS>(), "CTRL:USERNOTWANTPREVIEW", 3073},
      {db::layoutOf<DEFAULTS>(), "CTRL:GOLFNZNUMBER", 3079},
      {db::layoutOf<DEFAULTS>(), "CTRL:SALUTATIONONOFF", 3208},
      {db::layoutOf<DEFAULTS>(), "CTRL:SPARELONG2", 3222},
      {db::layoutOf<LOG>(), "LOG:DURATION", 28},
      {db::layoutOf<LOG>(), "LOG:SPAREBYTE1", 147},
      {db::layoutOf<LOG>(), "LOG:SPARELONG3", 158},
      {db::layoutOf<Receipts>(), "USE:G:SECLEVEL", 163},
  };
  for (const Case& c : table) EXPECT_EQ(offsetOf(c.layout, c.field), c.offset) << c.layout.label << " " << c.field;
}

TEST(Layouts, KeyPartsFlagsAndDirections) {
  const auto& mbr = db::layoutOf<Members2>();
  // Finds a key by name, with or without the file's prefix. A miss is reported and falls back to
  // the first key, because the reference returned must refer to something, so this is only for
  // files that have a key.
  auto key = [](const db::Layout& l, const char* name) -> const db::KeyInfo& {
    const int k = l.keyIndex(name);
    EXPECT_GE(k, 0) << name;
    return l.keys[std::size_t(k < 0 ? 0 : k)];
  };
  // Writes a key as one text, a sign for the direction, the field's name without prefix and a
  // comma for each part. One comparison then covers the number of parts, their order and their
  // directions.
  auto parts = [](const db::Layout& l, const db::KeyInfo& k) {
    std::string s;
    for (auto& p : k.parts) s += (p.descending ? "-" : "+") + l.fields[std::size_t(p.field)].name + ",";
    return s;
  };
  // Keys in declared order, the category keys each on their own flag.
  EXPECT_EQ(mbr.keys[0].name, "PRIMARYKEY");
  // Position matters here: CatKey1 at 8 puts the key of the twelfth category at 8 + 11 = 19, and
  // 25 is the last of the 26 keys.
  EXPECT_EQ(mbr.keys[8].name, "CatKey1");
  EXPECT_EQ(parts(mbr, mbr.keys[19]), "+Cat12,");
  EXPECT_EQ(mbr.keys[25].name, "HANDICAPDATEKEY");
  // Direction belongs to the part and not to the key, so one key can run up on its first field and
  // down on its second.
  EXPECT_EQ(parts(mbr, key(mbr, "BIRTHDAYKEY")), "+DOB,-DAYOFBIRTH,");
  EXPECT_EQ(parts(mbr, key(mbr, "HANDICAPDATEKEY")), "-HandicapDate,");
  EXPECT_EQ(parts(mbr, key(mbr, "TypeKey")), "+MemberType,+LastName,");
  EXPECT_TRUE(key(mbr, "MBR:MEMBERNUMBERKEY").unique());
  EXPECT_FALSE(key(mbr, "MBR:NameKey").unique());
  const auto& rec = db::layoutOf<SubsRC>();
  // The lookup name has a colon where the key's own name, Foreign_TransSUBKey, has an underscore.
  EXPECT_EQ(parts(rec, key(rec, "REC:Foreign:TransSUBKey")), "+MemberID,+DatePaid,+TimePaid,");
  const auto& rec2 = db::layoutOf<SundryRC>();
  EXPECT_EQ(parts(rec2, key(rec2, "REC2:FOREIGN:TRANSSUNKEY")), "+Members2ID,+DateProcessed,+TimePaid2,");
  EXPECT_EQ(parts(rec2, key(rec2, "CASHORCHEQUE2KEY")), "+CashOrCheque,+MemName,");
  const auto& evt = db::layoutOf<Events>();
  EXPECT_EQ(evt.keys[0].name, "DISPLAY_EVENTDATE");
  EXPECT_EQ(evt.keys[2].name, "DISPLAY_LOCATION");
  EXPECT_TRUE(key(db::layoutOf<Contacts>(), "RecordNumberKey").unique());

  // Every key folds case; every key is optional except these two.
  const std::vector<const db::Layout*> all = {
      &mbr, &db::layoutOf<MPhones>(), &db::layoutOf<MTypes>(), &db::layoutOf<Cats>(), &db::layoutOf<PTypes>(),
      &rec, &rec2, &db::layoutOf<Letters>(), &db::layoutOf<Labels>(), &evt, &db::layoutOf<Contacts>(),
      &db::layoutOf<ClubData>(), &db::layoutOf<AssetRegister>(), &db::layoutOf<UTILITY>(),
      &db::layoutOf<SAVETAGS>(), &db::layoutOf<Receipts>()};
  // DEFAULTS and LOG are left out because they have no keys. TEMPMEM is covered by its key
  // signature, which the next test compares with that of Members2.
  for (const db::Layout* l : all)
    for (const db::KeyInfo& k : l->keys) {
      EXPECT_TRUE(k.noCase()) << l->label << " " << k.name;
      // An optional key leaves out records whose key fields are empty. These two files' keys are
      // not optional, so the expected flag is reversed for them.
      const bool listsEvery = l->label == "UTILITY" || l->label == "SAVETAGS";
      EXPECT_EQ(k.optional(), !listsEvery) << l->label << " " << k.name;
    }
}

TEST(Layouts, FieldKindsAndWidths) {
  const auto& mbr = db::layoutOf<Members2>();
  // Works like the key lookup above: a wrong name is reported and the first field stands in, so
  // the test never indexes with -1.
  auto f = [&](const db::Layout& l, const char* name) -> const db::FieldInfo& {
    const int i = l.fieldIndex(name);
    EXPECT_GE(i, 0) << name;
    return l.fields[std::size_t(i < 0 ? 0 : i)];
  };
  EXPECT_EQ(f(mbr, "SPARECSTRING1").kind, db::FieldKind::CText);
  // The width counts the closing NUL, so 19 characters can be stored. It is also the step between
  // the offsets of SPARECSTRING1 and SPARECSTRING2, 541 - 521.
  EXPECT_EQ(f(mbr, "SPARECSTRING1").width, 20);
  // The seven digits include the two decimal places, which leaves five before the point.
  EXPECT_EQ(f(mbr, "SubOverride").digits, 7);
  EXPECT_EQ(f(mbr, "SubOverride").places, 2);
  EXPECT_EQ(f(mbr, "SubOverride").bytes, 4);
  EXPECT_EQ(f(mbr, "SPAREDECIMAL7").bytes, 5);
  EXPECT_EQ(f(mbr, "SPARESHORT2").kind, db::FieldKind::Int16);
  EXPECT_EQ(f(mbr, "Notes").width, 1000);
  EXPECT_EQ(f(mbr, "MEMO").width, 500);
  EXPECT_EQ(f(mbr, "HONOURSAWARDS").width, 1000);
  EXPECT_EQ(f(db::layoutOf<Contacts>(), "RECORDNUMBER").kind, db::FieldKind::Int32);  // numbers past 9
  EXPECT_EQ(f(db::layoutOf<LOG>(), "LOGOFF").places, 0);
  EXPECT_EQ(f(db::layoutOf<SAVETAGS>(), "MEMBERNUMBER").bytes, 3);
  // This text is wider than the whole 128-byte Events record, which works because it is a memo.
  EXPECT_EQ(f(db::layoutOf<Events>(), "Notes").width, 500);
  // The letter body holds rich-text markup, far more than the typed limit.
  EXPECT_GT(f(db::layoutOf<Letters>(), "LetterBody").width, 100 * 3600);
  EXPECT_EQ(f(db::layoutOf<ClubData>(), "CLUBNAME").width, 60);
  // This one is no memo: the filter lies in the fixed part and makes up 3000 of the 3226 bytes of
  // DEFAULTS.
  EXPECT_EQ(f(db::layoutOf<DEFAULTS>(), "REPORTFILTER").width, 3000);
  // A byte copy of the member file opens under the copy's label.
  EXPECT_EQ(db::layoutOf<TEMPMEM>().table, mbr.table);
  // The signatures match although the prefixes (MBR and MBRX) and the disk names differ, so
  // neither of those may enter a signature.
  EXPECT_EQ(db::layoutOf<TEMPMEM>().fieldSignature, mbr.fieldSignature);
  EXPECT_EQ(db::layoutOf<TEMPMEM>().keySignature, mbr.keySignature);
}

}  // namespace
}  // namespace qv
