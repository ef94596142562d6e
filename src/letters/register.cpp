#include "letters/register.h"

namespace qv {

void registerLetters() {
  registerTemplatesAndLabels();
  registerCsvExports();
  registerLetterRuns();
  registerLetterLists();
}

}  // namespace qv
