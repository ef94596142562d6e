// The club's statistics: what the four statistics passes gather and the
// statistics window or report shows. Part of the one Globals object
// (common/globals.h).
//
// Every count is 32-bit: a club with more than 32,767 receipts of one
// method still counts them right, so the balance checks of a sound file
// pass.
#pragma once
#include <array>
#include <cstdint>

#include "runtime/base/decimal.h"

namespace qv {

// The figures of one statistics run. Each run starts from zero and the
// window or report that shows them sets them back to zero as it closes.
struct StatisticsFigures {
  // ---- members (passes 1 and 2) ----
  std::int32_t STATNOTYPES = 0;
  std::int32_t STATACTIVE = 0;
  std::int32_t STATINACTIVE = 0;
  std::int32_t STATBOTH = 0;               // active + inactive; other values are in neither
  std::array<std::int32_t, 12> STATCAT{};  // STATCAT1..STATCAT12
  std::int32_t HASNOCATS = 0;
  std::int32_t STATTAGGED = 0;
  std::int32_t STATHL = 0;
  std::int32_t HAVENOJOINDATE = 0;
  base::Dec<15, 2> SUBSVALUATION;  // the fee every member owes
  std::int32_t StatsOverrideCount = 0;

  // ---- subscription receipts (pass 3) ----
  base::Dec<11, 2> STATRCSUBCASH, STATRCSUBCHEQUE, STATRCSUBEFTPOS, STATRCSUBCRCARD, STATRCSUBDCR, STATRCSUBOTHER;
  base::Dec<11, 2> STATRCSUBTOTALRC;
  std::int32_t STATNOCASHRC = 0, STATNOCHEQUERC = 0, STATNOEFTPOSRC = 0, STATNOCRCARDRC = 0, STATNODCRC = 0,
               STATNOOTHERRC = 0;
  std::int32_t STATNOCANCELLEDSUB = 0;
  std::int32_t STATTOTALNORC = 0;

  // ---- sundry receipts (pass 4) ----
  base::Dec<11, 2> STATSUNDRYCASHRC, STATSUNDRYCHEQUERC, STATSUNDRYEFTPOSRC, STATSUNDRYCRCARDRC, STATSUNDRYDCRC,
      STATSUNDRYOTHERRC;
  base::Dec<11, 2> STATSUNDRYTOTALRC;
  std::int32_t STATSUNDRYCASHNORC = 0, STATSUNDRYCHEQUENORC = 0, STATSUNDRYEFTPOSNORC = 0, STATSUNDRYCRCARDNORC = 0,
               STATSUNDRYDCNORC = 0, STATSUNDRYOTHERNORC = 0;
  std::int32_t STATNOCANCELLEDSUNDRY = 0;
  std::int32_t STATTOTALNOSUNDRYRC = 0;

  // ---- checks ----
  std::int32_t TAGPROBLEMRC = 0;       // the receipt to check; 0 = none
  std::uint8_t StatsBalanceError = 0;  // 1 = a receipt balance check failed
  std::uint8_t StatsIncomplete = 0;    // 1 = a pass did not read its file to the end
};

struct StatisticsGlobals : StatisticsFigures {
  // The thread of the open statistics window, 0 when none: the whole
  // number, as thread numbers pass 255 in a long session.
  std::int32_t StatsWindowThread = 0;
};

}  // namespace qv
