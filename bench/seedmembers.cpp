// Fills a data folder with sample members to look at: the generated
// members of the benchmarks with addresses, phones, member types and fees,
// and a few of each kind the member browse marks (inactive, highlighted,
// tagged, with a reminder, an override or an alternative address name).
//   seedmembers FOLDER [COUNT]    (default 60 members)
// The folder's member, phone and member-type files are replaced.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchdata.h"
#include "data/lookups.h"
#include "data/members.h"
#include "runtime/base/date.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"

using namespace qv;

namespace {

// Rebuilds the sample data in one pass: main turns the arguments into a data folder and a member
// count, then seed creates and opens the three files and fills them inside one transaction. Member
// types go in first, then each generated member followed by its phones. Nearly every variation
// comes from the member's running index taken modulo small numbers, so the index alone decides
// which marks and optional fields a member gets.
const char* const kStreets[] = {"Harbour Road", "Church Street", "Kowhai Avenue", "Station Road", "Beach Parade"};
const char* const kTowns[] = {"Tessmere", "Marrowdene", "Ashby Bay", "Linton", "Carrick"};
const char* const kTitles[] = {"Mr", "Mrs", "Ms", "Dr", ""};

struct TypeFee {
  const char* type;
  int dollars;
};
const TypeFee kTypes[] = {{"A", 120}, {"B", 85}, {"C", 60}, {"D", 40}, {"E", 25}, {"F", 0}};

// Returns false so that seed can report a failure and leave in one statement; call it straight
// after the failed operation, since it reads the layer's last error.
bool fail(const char* what) {
  std::fprintf(stderr, "seedmembers: %s failed (error %d)\n", what, db::lastError().code);
  return false;
}

bool seed(int count) {
  db::File<MTypes> typ;
  db::File<Members2> mbr;
  db::File<MPhones> mph;
  for (db::FileHandle* f : {static_cast<db::FileHandle*>(&typ), static_cast<db::FileHandle*>(&mbr),
                            static_cast<db::FileHandle*>(&mph)})
    if (db::create(*f) != 0 || db::open(*f) != 0) return fail("opening the files");
  // One transaction spans all three files until the commit at the end; the early return on a
  // failed member never reaches that commit.
  db::begin({&typ, &mbr, &mph});
  for (const TypeFee& t : kTypes) {
    db::clear(typ);
    typ.MemberType = t.type;
    typ.SUBSCRIPTIONFEE = base::Decimal(std::int64_t{t.dollars});
    db::add(typ);
  }
  const base::Date today = base::Clock::today();
  int i = 0;
  for (const bench::SampleMember& s : bench::sampleMembers(count, 7)) {
    // Several fields below are set only for some indexes, so the record is cleared before each
    // member.
    db::clear(mbr);
    mbr.MemberID = s.memberId;
    mbr.MemberNumber = s.memberNumber;
    mbr.LastName = s.lastName;
    mbr.FirstName = s.firstName;
    mbr.MemberType = s.memberType;
    mbr.Active = s.active;
    // Joined in the last 25 years, born 18 to 80 years ago: dates a club has.
    mbr.DateJoin = today - (i * 389 % 9000) - 20;
    mbr.DOB = today - 6600 - (i * 1171 % 22600);
    // Title, street and town share the index modulo 5 and so move in step: index 5 gives Mr,
    // Harbour Road and Tessmere again.
    mbr.SALUTATION = kTitles[i % 5];
    mbr.MIDDLENAME = std::string(1, static_cast<char>('A' + i % 26));
    // House numbers run from 3 to 182: index 30 gives 3 + 210 % 180 = 33.
    mbr.ADDRESS = std::to_string(3 + i * 7 % 180) + " " + kStreets[i % 5];
    if (i % 4 == 0) mbr.ADDRESS2 = "RD " + std::to_string(1 + i % 3);
    mbr.CITY = kTowns[i % 5];
    mbr.ZIPCODE = std::to_string(3100 + i % 40);
    mbr.EmailAddress = i % 3 == 0 ? "" : s.firstName + "." + s.lastName + "@example.org";
    mbr.Cat[i % 12] = 1;
    // A second category for every fifth member; at index 50 both lines set Cat[2], leaving just
    // one.
    if (i % 5 == 0) mbr.Cat[2] = 1;
    mbr.HL = i % 11 == 3 ? 1 : 0;
    mbr.TagMember = i % 9 == 2 ? 1 : 0;
    if (i % 13 == 5) mbr.SpareDate1 = today;
    if (i % 13 == 6) mbr.SpareDate1 = today - 10;
    if (i % 17 == 4) mbr.SubOverride = base::Decimal(std::int64_t{50});
    if (i % 19 == 7) mbr.AltAddressName = "The " + s.lastName + " Family";
    if (i % 6 == 1) mbr.SpareStrg3 = "Committee member";
    mbr.Notes = i % 2 ? "Joined through the open day." : "";
    if (db::add(mbr) != 0) return fail("adding a member");
    const char* const kinds[] = {"Home", "Mobile", "Work"};
    // One to three phones by index: 5 % 3 = 2 gives Home, Mobile and Work, numbered 4100185 to
    // 4100187, with extension 205 on the last. The step of 37 keeps members' numbers apart.
    for (int k = 0; k <= i % 3; ++k) {
      db::clear(mph);
      mph.MemberID = s.memberId;
      mph.MEMBERNUMBER = s.memberNumber;
      mph.DESCRIPTION = kinds[k];
      mph.PhoneNumber = "0" + std::to_string(3 + k) + " " + std::to_string(4100000 + i * 37 + k);
      if (k == 2) mph.PHONEEXTENSION = std::to_string(200 + i);
      db::add(mph);
    }
    ++i;
  }
  if (db::commit() != 0) return fail("writing the members");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: seedmembers FOLDER [COUNT]\n");
    return 2;
  }
  const int count = argc > 2 ? std::atoi(argv[2]) : 60;
  std::filesystem::create_directories(argv[1]);
  db::setDataFolder(argv[1]);
  // A count of zero or below, or text that atoi reads as 0, seeds 60 members.
  if (!seed(count > 0 ? count : 60)) return 1;
  std::printf("seedmembers: %d members in %s\n", count, argv[1]);
  return 0;
}
