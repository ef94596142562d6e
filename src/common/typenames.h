// The names of the member types (and of other reference records), read the
// one way every window that offers them (a drop list, a list to mark or
// pick from) reads them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/reference.h"
#include "runtime/db/file.h"

namespace qv {

enum class TypesRead {
  Read,        // every record, in the order asked
  NotStarted,  // the read could not start (standard warning 36 shown): no names
  Failed,      // a read failed on the way (standard warning 35 with the file's label shown)
};

// Every record's name through the thread's buffer `f` (which then holds the
// last record read), in the order of `key`, or in record order when it is
// null. `name` gives the text of the record in the buffer; `label` is the
// file named in warning 35. A window whose read Failed cannot trust its
// list and closes.
TypesRead ReadReferenceNames(db::FileHandle& f, const db::KeyDecl* key, std::string_view label,
                             const std::string& (*name)(const db::FileHandle&), std::vector<std::string>& names);

// The name among `names` (read from a file whose `key` keeps them) that
// `typed` names as the key finds it: a type typed in another letter case is
// the type the key finds, never one to add beside it. Null when none is.
const std::string* FindReferenceName(const std::vector<std::string>& names, std::string_view typed,
                                     const db::KeyDecl& key);

// The name of the MTypes record in `f`'s buffer.
const std::string& memberTypeName(const db::FileHandle& f);
// Every MTypes record's name in MEMBERTYPEKEY order.
TypesRead ReadMemberTypeNames(db::File<MTypes>& TYP, std::vector<std::string>& names);
// FindReferenceName among member type names.
const std::string* FindMemberTypeName(const std::vector<std::string>& names, std::string_view typed);

}  // namespace qv
