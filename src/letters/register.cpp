/*
 * Registers the letters procedures by calling three family functions in turn.
 */
#include "letters/register.h"

namespace qv {

void registerLetters() {
  registerTemplatesAndLabels();
  registerCsvExports();
  registerLetterLists();
}

}  // namespace qv
