/*
 * Builds an in-memory map from member number to three phone strings and passes it to a report
 * through a hook stored on the run. Once the hook has filled the caller's table, lookups work on
 * that table alone and leave the file untouched. The hook keeps references to the run, the file
 * and the table, so all three must still exist when the run calls it.
 */
#include "reports/members/phonetable.h"

#include "common/opendatafile.h"
#include "common/reportrun.h"
#include "common/warnings.h"
#include "runtime/base/text.h"

namespace qv::memberreports {

std::optional<PhoneTable> readPhoneTable(db::File<MPhones>& MPH) {
  PhoneTable table;
  // One sweep in key order: read ahead rather than one statement per phone.
  db::send(MPH, "QUICKSCAN=on");
  int code = db::set(MPH, MPhones::MEMBERIDKEY);
  while (code == 0 && (code = db::next(MPH)) == 0) {
    const std::string_view kind = base::clip(MPH.DESCRIPTION.str());
    std::string* column = nullptr;
    // The entry is made before the kind is tested, so a member with only other kinds of phone
    // still gets a row of blank columns.
    PhoneKinds& phones = table[MPH.MEMBERNUMBER];
    if (kind == "Home") column = &phones.home;
    else if (kind == "Work") column = &phones.work;
    else if (kind == "Mobile") column = &phones.mobile;
    if (column) *column = std::string(base::firstChars(MPH.PhoneNumber.str(), 15));
  }
  db::send(MPH, "QUICKSCAN=off");
  // The loop ends on a nonzero code. Only 33 counts as a complete sweep; any other code, including
  // one from the opening set, discards the partly filled table.
  if (code != 33) {
    SayReadFailed(MPH, code, "MPhones");
    return std::nullopt;
  }
  return table;
}

const PhoneKinds& phonesOf(const PhoneTable& table, std::int32_t number) {
  // Static, so that the reference handed back for a missing member stays valid after the call.
  static const PhoneKinds none;
  auto it = table.find(number);
  return it == table.end() ? none : it->second;
}

void readPhonesFirst(ReportRun& run, db::File<MPhones>& MPH, PhoneTable& phones) {
  run.questions = [&run, &MPH, &phones] {
    std::optional<PhoneTable> read = readPhoneTable(MPH);
    if (!read) {
      run.fail();
      return false;
    }
    phones = std::move(*read);
    return true;
  };
}

}  // namespace qv::memberreports
