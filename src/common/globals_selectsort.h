// The globals of Select & Sort and the runs that use it: which run the
// selection is for, the choices it hands on, the CSV file an export writes.
// Part of the one Globals object (common/globals.h).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv {

// The run a selection is for (its window's title and which options it shows).
enum class SelectRun : std::uint8_t {
  Labels = 0,
  NameBadges = 1,  // also the birthdays of a month
  Invoices = 3,
  MembersList = 4,
  Letters = 5,
  MailMerge = 6,
  ExportData = 7,
  ExportEmail = 8,
  PhoneList = 9,
  EmailList = 10,
  StreetCode = 11,
  SubscriptionValuation = 12,
  MemoList = 13,
  SubscriptionBalances = 18,
};

// The CSV file an export writes.
enum class CsvKind : std::uint8_t {
  None = 0,
  Export = 1,        // export.csv
  MailMerge = 2,     // merge.csv
  SubsReceipts = 3,  // subcsv.csv
  Email = 4,         // exprtm.csv
};

struct SelectSortGlobals {
  SelectRun SelectRunKind = SelectRun::Labels;  // which run the selection is for
  std::uint8_t AllowRangeOptions = 0;
  std::uint8_t ShowOverrideOptions = 0;
  base::FixedText<35> REPORTSORTMSG1;
  base::FixedText<30> REPORTSORTMSG2;
  // The member type or sundry item last picked for a receipt report.
  base::FixedText<20> GetForReportFilter;
  std::uint8_t SelectionAccepted = 0;
  std::uint8_t NoMemNumRange = 0;  // 1: the member-number range box shows anyway
  std::uint8_t FORCEIGNOREALTNAME = 0;
  std::uint8_t FORCEIGNOREEXCLUFROMLETTERS = 0;
  std::uint8_t FORCEIGNOREEXCLUFROMLABELS = 0;
  std::uint8_t PRINTPAGERANGEYN = 0;    // print only pages PrintFromPage..PrintToPage
  std::uint8_t PRINTMEMNUMRANGEYN = 0;  // print only member numbers PrintFromPage..PrintToPage
  std::int32_t PrintFromPage = 0;       // the range of the number-range window
  std::int32_t PrintToPage = 0;
  CsvKind CSVKind = CsvKind::None;
  std::uint8_t RunFlag = 0;
};

}  // namespace qv
