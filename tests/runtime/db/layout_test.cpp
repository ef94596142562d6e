/*
 * Checks the description that db::layoutOf builds from a record struct: its fields with their
 * offsets, its keys with their predicates, and the lookup of both by name. Expected values are
 * positions and sizes worked out by hand from the declarations in records.h, so reordering or
 * resizing a field or key there breaks them. The last two tests turn to the values themselves, cut
 * to width on assignment and blanked by clear. No data file is created or opened.
 */
#include <gtest/gtest.h>

#include "runtime/db/file.h"
#include "runtime/db/record.h"
#include "records.h"

namespace qv::dbtest {
namespace {

TEST(Layout, FieldsInDeclarationOrderWithDimensionsAndSizes) {
  const db::Layout& l = db::layoutOf<Members>();
  EXPECT_EQ(l.label, "Members");
  EXPECT_EQ(l.prefix, "MBR");
  EXPECT_EQ(l.table, "records");
  ASSERT_EQ(l.fields.size(), 10u + 12u + 2u + 4u);
  EXPECT_EQ(l.fields[0].name, "MemberID");
  EXPECT_EQ(l.fields[10].name, "Cat1");
  EXPECT_EQ(l.fields[21].name, "Cat12");
  // Each element of an array is a field of its own, and dimOf holds the index of the first one:
  // Cat1 is field 10, so Cat12 at 21 points back to 10.
  EXPECT_EQ(l.fields[21].dimOf, 10);
  EXPECT_EQ(l.fields[22].name, "SPAREDATE2");
  EXPECT_EQ(l.fields[23].name, "SPAREDATE3");
  // 4+4+25+20+15+4+4+1+1+ (7/2+1=4) +12+8+2+20+4, memo outside the fixed part
  EXPECT_EQ(l.recordSize, 4 + 4 + 25 + 20 + 15 + 4 + 4 + 1 + 1 + 4 + 12 + 8 + 2 + 20 + 4);
  // Element 2 counted from zero is the field Cat3, so writing 7 there and reading it back at the
  // field's offset proves that offsets run from the start of the record.
  Members m;
  m.Cat[2] = 7;
  const auto& cat3 = l.fields[std::size_t(l.fieldIndex("MBR:cat3"))];
  EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(reinterpret_cast<const char*>(&m) + cat3.offset), 7);
}

TEST(Layout, NamesMatchWithoutCaseWithPrefixAndColonsForUnderscores) {
  const db::Layout& l = db::layoutOf<Members>();
  EXPECT_EQ(l.fieldIndex("mbr:lastname"), 2);
  EXPECT_EQ(l.fieldIndex("LASTNAME"), 2);
  EXPECT_EQ(l.fieldIndex("MBR:G:SECLEVEL"), l.fieldIndex("G_SECLEVEL"));
  EXPECT_GE(l.fieldIndex("MBR:G:SECLEVEL"), 0);
  EXPECT_EQ(l.fieldIndex("MBR:Nope"), -1);
  // Trailing blanks in a key name don't count.
  EXPECT_EQ(l.keyIndex("MBR:NameKey   "), 1);
  EXPECT_EQ(l.keyIndex(Members::BIRTHDAYKEY), 4);
  EXPECT_EQ(l.primaryKey(), 0);
  const db::Layout& r = db::layoutOf<Receipts>();
  EXPECT_EQ(r.keyIndex("REC:Foreign:TransSUBKey"), 0);
}

TEST(Layout, KeysCarryPartsDirectionsAndOptionalPredicates) {
  const db::Layout& l = db::layoutOf<Members>();
  const db::KeyInfo& b = l.keys[std::size_t(l.keyIndex(Members::BIRTHDAYKEY))];
  ASSERT_EQ(b.parts.size(), 2u);
  EXPECT_FALSE(b.parts[0].descending);
  EXPECT_TRUE(b.parts[1].descending);
  // A record is left out of a key only when all the key's parts are blank, hence OR: a last name
  // without a first name is still listed.
  EXPECT_EQ(b.predicate, "(\"DOB\" <> 0 OR \"DAYOFBIRTH\" <> 0)");
  const db::KeyInfo& n = l.keys[1];
  EXPECT_EQ(n.predicate, "(\"LastName\" <> '' OR \"FirstName\" <> '')");
  EXPECT_TRUE(l.keys[2].unique());
  EXPECT_FALSE(l.keys[2].primary());
  const db::Layout& d = db::layoutOf<Dummy>();
  EXPECT_TRUE(d.keys[0].predicate.empty());
}

TEST(Layout, RelabelledCopySharesFieldsAndKeys) {
  const db::Layout& a = db::layoutOf<Members>();
  const db::Layout& b = db::layoutOf<TEMPMEM>();
  EXPECT_EQ(b.prefix, "MBRX");
  EXPECT_EQ(b.label, "TEMPMEM");
  EXPECT_EQ(a.fieldSignature, b.fieldSignature);
  EXPECT_EQ(a.keySignature, b.keySignature);
  EXPECT_EQ(b.fieldIndex("MBRX:MemberNumber"), 1);
  EXPECT_EQ(b.keyIndex(TEMPMEM::MEMBERNUMBERKEY), 2);
}

TEST(Layout, TextsAreCutAtTheirWidth) {
  Members m;
  m.LastName = "abcdefghijklmnopqrstuvwxyz0123";
  EXPECT_EQ(m.LastName.str().size(), 25u);
  m.SPARECSTRING1 = "12345678901234567890123";
  // CText<20> keeps 19 of the 23 characters, although the record size counts 20 bytes for it.
  EXPECT_EQ(m.SPARECSTRING1.str(), "1234567890123456789");
  m.Notes = std::string(1200, 'x');
  EXPECT_EQ(m.Notes.str().size(), 1000u);
}

// A new or cleared record has every number 0 and every text blank.
TEST(Layout, ClearGivesZerosAndBlanks) {
  Members m;
  m.MemberID = 5;
  m.LastName = "Smith";
  m.SubOverride = base::Decimal::parse("1.5").value();
  m.Cat[3] = 1;
  m.SPAREDATE[1] = 77;
  m.SPARECSTRING1 = "x";
  m.Notes = "memo";
  db::layoutOf<Members>().clear(&m);
  EXPECT_EQ(m.MemberID, 0);
  EXPECT_EQ(m.LastName.str(), "");
  // The cleared decimal keeps its two places.
  EXPECT_EQ(m.SubOverride.value().toString(), "0.00");
  EXPECT_EQ(m.Cat[3], 0);
  EXPECT_EQ(m.SPAREDATE[1], 0);
  EXPECT_EQ(m.SPARECSTRING1.str(), "");
  EXPECT_EQ(m.Notes.str(), "");
  // Constructing a File is enough to blank its record, with no clear or open.
  db::File<Members> fresh;
  EXPECT_EQ(fresh.MemberNumber, 0);
  EXPECT_EQ(fresh.FirstName.str(), "");
  EXPECT_EQ(fresh.DOB, 0);
}

}  // namespace
}  // namespace qv::dbtest
