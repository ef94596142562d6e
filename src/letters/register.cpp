#include "letters/register.h"

namespace qv {

void registerLetters() {
  registerTemplatesAndLabels();
  registerCsvExports();
}

}  // namespace qv
