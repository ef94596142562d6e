// Seeding the data files a test starts from: member types, members, their
// phones and receipts. Each call opens the file through an instance of its
// own (creating it when missing), adds the records in one transaction and
// closes it again, so it works from the test's body or from a logical
// thread alike and leaves no file in use behind.
//
//   test::seedMembers({{.id = 1, .number = 10, .last = "Adams", .first = "John"}});
#pragma once
#include <string>
#include <vector>

#include "runtime/base/date.h"

namespace qv::test {

struct MemberSeed {
  int id = 0, number = 0;
  std::string last{}, first{}, middle{}, salutation{};
  std::string address{}, address2{}, city{}, state{}, zip{};
  std::string email{};
  std::string type = "Full";
  int active = 1;
  int tag = 0, hl = 0, hl2 = 0, hl3 = 0;
  std::vector<int> cats{};  // the categories ticked, 1 to 12
  base::Date joined = 0;
  std::string alt{};              // the alternative address name
  std::string memo{};             // the memo line
  base::Date remind = 0;          // its reminder date
  std::string notes{}, honours{};
  int streetCode = 0;
  std::string subOverride = "0";  // a decimal
  int retain = 0;                 // stays active through the inactivating passes
  // The golf handicap: number, text, date and whether it is validated.
  int handicap = 0;
  std::string handicapText{};
  base::Date handicapDate = 0;
  int validated = 0;
  base::Date born = 0;
  std::string occupation{};
  int excludeLetters = 0, excludeLabels = 0;  // left out of letter or label runs
  // Primed by an Add Member form still open (here or at another station):
  // added with the form's unsaved mark, as the form adds it.
  bool primed = false;
  int spareByte8 = 0;  // MBR:SPAREBYTE8, spare: outside data may hold anything there
};
void seedMembers(const std::vector<MemberSeed>& members);

struct TypeSeed {
  std::string type{};
  std::string fee = "0";  // a decimal
  int gst = 0;            // the fee's GST treatment
};
void seedTypes(const std::vector<TypeSeed>& types);
// Sundry revenue items by their descriptions, in this record order.
void seedRevenueItems(const std::vector<std::string>& descriptions);

struct PhoneSeed {
  int memberId = 0, memberNumber = 0;
  std::string description = "Home";
  std::string number{}, extension{};
};
void seedPhones(const std::vector<PhoneSeed>& phones);

// One subscription and one sundry receipt numbered `receipt`; `kind` is the
// member type of the one and the sundry item of the other. Each has a time
// of its own, so one member may pay twice on one day.
struct ReceiptSeed {
  int memberId = 0, memberNumber = 0, receipt = 0;
  base::Date paid = 0;
  std::string name{}, kind{}, method{};
  std::string amount = "0";  // a decimal
  std::string description{};  // of the subscription receipt
};
void seedReceipts(const std::vector<ReceiptSeed>& receipts);
// The subscription receipts alone.
void seedSubscriptionReceipts(const std::vector<ReceiptSeed>& receipts);
// The sundry receipts alone.
void seedSundryReceipts(const std::vector<ReceiptSeed>& receipts);

}  // namespace qv::test
