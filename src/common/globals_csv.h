// The globals of the CSV exports: the field choice of the member export,
// how many records the last export wrote and where its viewer saved it
// (read by the description pages). Part of the one Globals object
// (common/globals.h).
#pragma once
#include <cstdint>

#include "runtime/base/text.h"

namespace qv {

struct CsvGlobals {
  std::int32_t COUNT = 0;                  // records written to the last CSV file
  base::FixedText<255> SAVEDCSVFILEPATH;   // where the viewer saved it
  // The member export's field choice: 1 = include.
  std::uint8_t MEMBERNUMBERCSV = 0;
  std::uint8_t MEMBERTYPECSV = 0;
  std::uint8_t LASTNAMECSV = 0;
  std::uint8_t FIRSTNAMECSV = 0;
  std::uint8_t SALUTATIONCSV = 0;
  std::uint8_t MIDDLENAMECSV = 0;
  std::uint8_t FORMATNAME = 0;
  std::uint8_t ADDRESSCSV = 0;
  base::FixedText<2> NAMEFORMATCSV;        // "1".."5", "0" no formatted name
  base::FixedText<12> VALIDFROMCSV;        // free text written into every record
  base::FixedText<12> VALIDTOCSV;
};

}  // namespace qv
