/*
 * Collects one text from every record of a reference file into a vector, in key or record order,
 * and looks a typed text up in such a vector by the key's own comparison. The member type
 * functions fix the file, key and label.
 */
#include "common/typenames.h"

#include "common/opendatafile.h"
#include "common/warnings.h"
#include "runtime/db/errors.h"

namespace qv {

TypesRead ReadReferenceNames(db::FileHandle& f, const db::KeyDecl* key, std::string_view label,
                             const std::string& (*name)(const db::FileHandle&), std::vector<std::string>& names) {
  names.clear();
  if ((key ? db::set(f, *key) : db::set(f)) != db::NoError) {
    // Saved first, because the warning prefers the saved error and clears it.
    SaveLastFileError();
    ShowFileWarning(36);
    return TypesRead::NotStarted;
  }
  for (;;) {
    int rc = db::next(f);
    if (rc == db::NoRecord) return TypesRead::Read;
    if (rc != db::NoError) {
      SaveLastFileError();
      SayReadFailed(f, rc, label);
      // Names read before the failure stay in the vector, so callers must check the result before
      // using them.
      return TypesRead::Failed;
    }
    names.push_back(name(f));
  }
}

const std::string* FindReferenceName(const std::vector<std::string>& names, std::string_view typed,
                                     const db::KeyDecl& key) {
  for (const std::string& name : names)
    if (db::sameKeyText(key, name, typed)) return &name;
  return nullptr;
}

const std::string& memberTypeName(const db::FileHandle& f) {
  // The cast is unchecked: f must really be the MTypes file.
  return static_cast<const db::File<MTypes>&>(f).MemberType.str();
}

TypesRead ReadMemberTypeNames(db::File<MTypes>& TYP, std::vector<std::string>& names) {
  return ReadReferenceNames(TYP, &MTypes::MEMBERTYPEKEY, "MTypes", memberTypeName, names);
}

const std::string* FindMemberTypeName(const std::vector<std::string>& names, std::string_view typed) {
  return FindReferenceName(names, typed, MTypes::MEMBERTYPEKEY);
}

}  // namespace qv
