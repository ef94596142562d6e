#include "letters/register.h"

namespace qv {

void registerLetters() {
  registerTemplatesAndLabels();
  registerCsvExports();
  registerLetterRuns();
}

}  // namespace qv
