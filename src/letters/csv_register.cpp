#include "letters/register.h"

namespace qv {

void registerCsvExports() {}

}  // namespace qv
