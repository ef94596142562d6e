/*
 * Enters the letter procedures under the names other code starts them by, as runLetters does with
 * "Win_LetterSender"; a name changed here has to change at its callers too.
 */
#include "letters/letterruns.h"
#include "letters/register.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerLetterRuns() {
  fiber::registerProcedure("Rpt_LettersNormal", Rpt_LettersNormal);
  fiber::registerProcedure("Rpt_LettersNormalWindowEnv", Rpt_LettersNormalWindowEnv);
  fiber::registerProcedure("Rpt_LettersACFormat", Rpt_LettersACFormat);
  fiber::registerProcedure("Rpt_LettersACFormatWindowEnv", Rpt_LettersACFormatWindowEnv);
  fiber::registerProcedure("Rpt_LettersACFormatSINGLE", Rpt_LettersACFormatSINGLE);
  fiber::registerProcedure("Win_LetterSender", Win_LetterSender);
}

}  // namespace qv
