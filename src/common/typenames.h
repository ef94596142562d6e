// The names of the member types, read the one way every window that offers
// them (a drop list, a list to mark) reads them.
#pragma once
#include <string>
#include <vector>

#include "data/reference.h"
#include "runtime/db/file.h"

namespace qv {

enum class TypesRead {
  Read,        // every type, in name order
  NotStarted,  // the read could not start (standard warning 36 shown): no types
  Failed,      // a read failed on the way (standard warning 35 with "MTypes" shown)
};

// Every MTypes record's name in MEMBERTYPEKEY order, read through the
// thread's buffer `TYP` (which then holds the last record read). A window
// whose read Failed cannot trust its list and closes.
TypesRead ReadMemberTypeNames(db::File<MTypes>& TYP, std::vector<std::string>& names);

}  // namespace qv
