#include "club/register.h"

namespace qv {

void registerClub() {}

}  // namespace qv
