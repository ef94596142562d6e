#include "letters/register.h"

namespace qv {

void registerTemplatesAndLabels() {}

}  // namespace qv
