/*
 * Writes test records into the data files, one seeding function for each kind of record. Each
 * hands its items and a function that copies one item into the record buffer to a shared template,
 * which opens or creates the file, adds the items and commits them together. A failed step records
 * a test failure and leaves only the template, so the calling test goes on unless it checks for
 * that itself.
 */
#include "support/records.h"

#include <gtest/gtest.h>

#include "data/members.h"
#include "data/receipts.h"
#include "data/reference.h"
#include "runtime/base/decimal.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/db/transaction.h"

namespace qv::test {

namespace {

// Adds one record per item to file R, each filled by `fill`, in one
// transaction.
template <class R, class Item, class Fill>
void seed(const std::vector<Item>& items, Fill fill) {
  db::File<R> f;
  // Only a missing file is created. Any other failure to open reaches the second attempt below,
  // whose result fails the test with the error text.
  if (db::open(f) == db::FileNotFound) {
    ASSERT_EQ(db::create(f), 0) << db::lastError().text;
  }
  if (!f.isOpen()) {
    ASSERT_EQ(db::open(f), 0) << db::lastError().text;
  }
  {
    // The block ends the transaction object's life before the file is closed.
    db::Transaction tx({&f});
    ASSERT_EQ(tx.begun(), 0) << db::lastError().text;
    for (const Item& item : items) {
      // The buffer is reused, so without this a field that `fill` does not set would carry over
      // from the item before.
      db::clear(f);
      fill(static_cast<R&>(f), item);
      // A member an Add Member form primed, as its form adds it.
      if constexpr (requires { item.primed; }) db::markUnsaved(f, item.primed);
      ASSERT_EQ(db::add(f), 0) << db::lastError().text;
    }
    ASSERT_EQ(tx.commit(), 0) << db::lastError().text;
  }
  db::close(f);
}

}  // namespace

void seedMembers(const std::vector<MemberSeed>& members) {
  seed<Members2>(members, [](Members2& r, const MemberSeed& m) {
    r.MemberID = m.id;
    r.MemberNumber = m.number;
    r.LastName = m.last;
    r.FirstName = m.first;
    r.MIDDLENAME = m.middle;
    r.SALUTATION = m.salutation;
    r.ADDRESS = m.address;
    r.ADDRESS2 = m.address2;
    r.CITY = m.city;
    r.STATECODE = m.state;
    r.ZIPCODE = m.zip;
    r.EmailAddress = m.email;
    r.MemberType = m.type;
    r.Active = static_cast<std::uint8_t>(m.active);
    r.TagMember = static_cast<std::uint8_t>(m.tag);
    r.HL = static_cast<std::uint8_t>(m.hl);
    r.HL2 = static_cast<std::uint8_t>(m.hl2);
    r.HL3 = static_cast<std::uint8_t>(m.hl3);
    // Categories count from 1 and the array from 0, so category 3 sets Cat[2]. A 0 in the list
    // would become a huge index.
    for (int c : m.cats) r.Cat[static_cast<std::size_t>(c - 1)] = 1;
    r.DateJoin = m.joined;
    r.AltAddressName = m.alt;
    // The memo line, its reminder date and the retain flag have no fields named after them: they
    // go to SpareStrg3, SpareDate1 and SPAREBYTE1.
    r.SpareStrg3 = m.memo;
    r.SpareDate1 = m.remind;
    r.Notes = m.notes;
    r.HONOURSAWARDS = m.honours;
    r.STREETCODE = m.streetCode;
    // The parse result is used unchecked, so the seed text must be a valid decimal; the default
    // "0" is one.
    r.SubOverride = *base::Decimal::parse(m.subOverride);
    r.SPAREBYTE1 = static_cast<std::uint8_t>(m.retain);
    r.HandicapNumber = m.handicap;
    r.HandicapString = m.handicapText;
    r.HandicapDate = m.handicapDate;
    r.HCap_Active = static_cast<std::uint8_t>(m.validated);
    r.DOB = m.born;
    // Derived from the birth date so that the two agree, with 0 when no date is given.
    r.DAYOFBIRTH = static_cast<std::uint8_t>(m.born == 0 ? 0 : base::dayOf(m.born));
    r.OCCUPATION = m.occupation;
    r.EXCLUFROMLETTERS = static_cast<std::uint8_t>(m.excludeLetters);
    r.EXCLUFROMMAILINGLABELS = static_cast<std::uint8_t>(m.excludeLabels);
    r.SPAREBYTE8 = static_cast<std::uint8_t>(m.spareByte8);
  });
}

void seedTypes(const std::vector<TypeSeed>& types) {
  seed<MTypes>(types, [](MTypes& r, const TypeSeed& t) {
    r.MemberType = t.type;
    r.SUBSCRIPTIONFEE = *base::Decimal::parse(t.fee);
    // The same field name holds the retain flag in a member record but the GST treatment here.
    r.SPAREBYTE1 = static_cast<std::uint8_t>(t.gst);
  });
}

void seedRevenueItems(const std::vector<std::string>& descriptions) {
  seed<PTypes>(descriptions, [](PTypes& r, const std::string& d) { r.DESCRIPTION = d; });
}

void seedPhones(const std::vector<PhoneSeed>& phones) {
  seed<MPhones>(phones, [](MPhones& r, const PhoneSeed& p) {
    // Member id and number are stored as given; nothing here looks the member up.
    r.MemberID = p.memberId;
    r.MEMBERNUMBER = p.memberNumber;
    r.DESCRIPTION = p.description;
    r.PhoneNumber = p.number;
    r.PHONEEXTENSION = p.extension;
  });
}

void seedSubscriptionReceipts(const std::vector<ReceiptSeed>& receipts) {
  seed<SubsRC>(receipts, [](SubsRC& r, const ReceiptSeed& s) {
    r.MemberID = s.memberId;
    r.MemberNumber = s.memberNumber;
    r.ReceiptNumber = s.receipt;
    r.DatePaid = s.paid;
    // The receipt number doubles as the time: receipts 7 and 8 paid on one day get times 7 and 8.
    r.TimePaid = s.receipt;
    r.MemberName = s.name;
    r.MemberType = s.kind;
    r.CashCheque = s.method;
    r.DESCRIPTION = s.description;
    r.Amount = *base::Decimal::parse(s.amount);
  });
}

// These are two separate transactions. If the first fails, the second is still tried, and if the
// second fails, the subscription receipts already committed stay.
void seedReceipts(const std::vector<ReceiptSeed>& receipts) {
  seedSubscriptionReceipts(receipts);
  seedSundryReceipts(receipts);
}

// Here `kind` becomes the item's description, and the seed's own `description` is not used.
void seedSundryReceipts(const std::vector<ReceiptSeed>& receipts) {
  seed<SundryRC>(receipts, [](SundryRC& r, const ReceiptSeed& s) {
    r.Members2ID = s.memberId;
    r.MemNumber = s.memberNumber;
    r.RCnumber = s.receipt;
    r.DateProcessed = s.paid;
    r.TimePaid2 = s.receipt;
    r.MemName = s.name;
    r.Description2 = s.kind;
    r.CashOrCheque = s.method;
    r.AMOUNT2 = *base::Decimal::parse(s.amount);
  });
}

}  // namespace qv::test
