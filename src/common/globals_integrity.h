// The ticks of the data integrity check: which checks the window's boxes
// ask for, handed to the report started on a thread of its own. 1 ticked,
// 0 not. Part of the one Globals object (common/globals.h).
#pragma once
#include <cstdint>

namespace qv {

struct IntegrityFlags {
  std::uint8_t INTEGEXCLUDLETLAB = 0;   // left out of letter or label runs
  std::uint8_t INTEGCATS = 0;           // no category
  std::uint8_t INTEGRETAINACTIVE = 0;   // stays active at the rollover
  std::uint8_t INTEGJOIN = 0;           // no date joined
  std::uint8_t INTEGDOB = 0;            // no date of birth
  std::uint8_t INTEGTYPE = 0;           // no member type
  std::uint8_t INTEGMNUM = 0;           // no member number
  std::uint8_t INTEGNOEMAIL = 0;        // no e-mail address
  std::uint8_t INTEGADDRESS = 0;        // no address at all
  std::uint8_t INTEGCITY = 0;           // no town or city
  std::uint8_t INTEGNOOCCUPATION = 0;   // no occupation
  std::uint8_t NOSTREETCODE = 0;        // no street or area code
  std::uint8_t INTEGUSEALTADDRESS = 0;  // an alternative mailing name
  std::uint8_t INTEGHC = 0;             // handicap without a date or not validated
  std::uint8_t SUBOVERRIDEON = 0;       // the subscription is overridden
  std::uint8_t INTEGNOPHONE = 0;        // the list of members without phones instead
};

}  // namespace qv
