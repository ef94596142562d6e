// The members' home, work and mobile numbers by member number, read in one
// ordered pass over MPhones before a report's first member: the reports
// that look each member's phones up themselves read the phone file once,
// not once per member.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "data/members.h"
#include "runtime/db/file.h"

namespace qv {
class ReportRun;
}

namespace qv::memberreports {

struct PhoneKinds {
  std::string home, work, mobile;  // the first 15 characters of the number
};

using PhoneTable = std::unordered_map<std::int32_t, PhoneKinds>;

// Every phone record in MPH:MEMBERIDKEY order, filed under its own
// MPH:MEMBERNUMBER; a record whose description is exactly "Home", "Work" or
// "Mobile" (case counts) fills that column, a later one of the same kind
// replacing an earlier one; other kinds are left out. Null when the file
// could not be read: warning 35 naming MPhones has been shown.
std::optional<PhoneTable> readPhoneTable(db::File<MPhones>& MPH);

// The numbers of member number `number`: blank columns when it has none.
const PhoneKinds& phonesOf(const PhoneTable& table, std::int32_t number);

// Makes the run read the table into `phones` before its progress window
// opens (its questions): a file that cannot be read ends the run with
// nothing printed, rather than print every member as phoneless.
void readPhonesFirst(ReportRun& run, db::File<MPhones>& MPH, PhoneTable& phones);

}  // namespace qv::memberreports
