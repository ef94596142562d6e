#include "common/typenames.h"

#include "common/warnings.h"
#include "runtime/db/errors.h"

namespace qv {

TypesRead ReadMemberTypeNames(db::File<MTypes>& TYP, std::vector<std::string>& names) {
  names.clear();
  if (db::set(TYP, MTypes::MEMBERTYPEKEY) != db::NoError) {
    SaveLastFileError();
    ShowFileWarning(36);
    return TypesRead::NotStarted;
  }
  for (;;) {
    int rc = db::next(TYP);
    if (rc == db::NoRecord) return TypesRead::Read;
    if (rc != db::NoError) {
      SaveLastFileError();
      ShowFileWarning(35, "MTypes");
      return TypesRead::Failed;
    }
    names.push_back(TYP.MemberType.str());
  }
}

}  // namespace qv
