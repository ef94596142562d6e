// Finishing a declared layout: key parts, names, SQL of the keys, signatures.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv::db {

namespace {

[[noreturn]] void declarationFault(const Layout& l, const std::string& what) {
  std::fprintf(stderr, "record declaration of %s: %s\n", l.label.c_str(), what.c_str());
  std::abort();
}

// Strips blanks and tabs and no other characters, so a part written as " + LastName " still
// resolves once its sign is taken off and it is trimmed again.
std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// Compares names byte by byte with ASCII letters folded to upper case and ':' taken as '_', so
// "Mbr:Id" equals "MBR_ID". Both foldings keep the length, which is why unequal sizes can be
// refused at once. Bytes outside a to z are not folded.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == ':') x = '_';
    if (y == ':') y = '_';
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "MBR:LastName" -> "LastName" when the prefix is the layout's.
std::string_view withoutPrefix(const Layout& l, std::string_view name) {
  // The size test comes first so that the index stays inside the name. The separator must be a
  // real ':', although sameName would take '_' for it: "MBR_LastName" is returned whole.
  if (name.size() > l.prefix.size() && name[l.prefix.size()] == ':' &&
      sameName(name.substr(0, l.prefix.size()), l.prefix))
    return name.substr(l.prefix.size() + 1);
  return name;
}

const char* kindCode(FieldKind k) {
  switch (k) {
    case FieldKind::UInt8: return "B";
    case FieldKind::Int16: return "S";
    case FieldKind::Int32: return "L";
    case FieldKind::Decimal: return "D";
    case FieldKind::Text: return "T";
    case FieldKind::CText: return "C";
    case FieldKind::Memo: return "M";
  }
  return "?";
}

}  // namespace

// An identifier as SQL: between double quotes, each quote inside doubled,
// so that a name read from a file (an index, a table, a column another
// account put there) stays one name whatever it holds.
std::string quoteName(std::string_view name) {
  const std::string n(name);
  // %w doubles the double quotes, so a"b becomes "a""b". The text belongs to SQLite's allocator
  // and must go back through sqlite3_free, which accepts the null left when memory runs out; in
  // that case the result is an empty quoted name.
  char* q = sqlite3_mprintf("\"%w\"", n.c_str());
  std::string out = q ? q : "\"\"";
  sqlite3_free(q);
  return out;
}

int Layout::fieldIndex(std::string_view name) const {
  name = withoutPrefix(*this, name);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (sameName(fields[i].name, name)) return int(i);
  return -1;
}

int Layout::keyIndex(std::string_view name) const {
  name = withoutPrefix(*this, base::clip(name));
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (sameName(keys[i].name, name)) return int(i);
  return -1;
}

// The address is tried first because finishLayout keeps the pointer of each declaration it was
// given. A declaration that is another object with the same name is still found by that name.
int Layout::keyIndex(const KeyDecl& decl) const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].decl == &decl) return int(i);
  return keyIndex(decl.name);
}

// finishLayout refuses a second primary key, so the first match is the sole one; -1 means the
// layout has none.
int Layout::primaryKey() const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].primary()) return int(i);
  return -1;
}

bool Layout::hasMemos() const {
  for (auto& f : fields)
    if (f.isMemo()) return true;
  return false;
}

namespace detail {

// Meant to run once for a layout: record size and signatures are added to, not set, and a key
// already present counts as declared twice. A mistake in the declaration ends the process through
// declarationFault instead of returning an error.
void finishLayout(Layout& l, const std::vector<const KeyDecl*>& decls) {
  if (l.fields.empty()) declarationFault(l, "no fields");
  for (std::size_t i = 0; i < l.fields.size(); ++i) {
    // Names are compared as look-ups compare them, so "A:B" and "a_b" clash; otherwise fieldIndex
    // could reach just the first of them.
    for (std::size_t j = 0; j < i; ++j)
      if (sameName(l.fields[i].name, l.fields[j].name))
        declarationFault(l, "field " + l.fields[i].name + " declared twice");
    // Both names are columns that the runtime selects beside the declared fields, as
    // OrderedLookup::load does.
    if (sameName(l.fields[i].name, "pos") || sameName(l.fields[i].name, "rowver"))
      declarationFault(l, "field name " + l.fields[i].name + " is reserved");
    l.recordSize += l.fields[i].bytes;
  }
  int primaries = 0;
  for (const KeyDecl* d : decls) {
    KeyInfo k;
    k.name = d->name;
    k.decl = d;
    k.flags = d->flags;
    if (k.primary()) ++primaries;
    std::string_view parts = d->parts;
    while (!parts.empty()) {
      // "LastName,-Age" gives LastName ascending, then Age descending; a part without a sign
      // ascends. A comma at the very end adds nothing, since the loop stops on the empty rest, but
      // an empty part between two commas is looked up as an empty field name.
      auto comma = parts.find(',');
      std::string part = trim(parts.substr(0, comma));
      parts = comma == std::string_view::npos ? std::string_view() : parts.substr(comma + 1);
      KeyPart kp;
      if (!part.empty() && (part[0] == '+' || part[0] == '-')) {
        kp.descending = part[0] == '-';
        part = trim(part.substr(1));
      }
      kp.field = l.fieldIndex(part);
      if (kp.field < 0) declarationFault(l, "key " + k.name + " names unknown field '" + part + "'");
      if (l.fields[std::size_t(kp.field)].isMemo())
        declarationFault(l, "key " + k.name + " names memo " + part);
      k.parts.push_back(kp);
    }
    if (k.parts.empty()) declarationFault(l, "key " + k.name + " has no parts");
    for (auto& other : l.keys)
      if (sameName(other.name, k.name)) declarationFault(l, "key " + k.name + " declared twice");
    k.indexName = "k_" + k.name;
    // A row belongs to an optional key when at least one part is not blank. Parts LastName (text)
    // and Number give ("LastName" <> '' OR "Number" <> 0). A NULL part makes its comparison NULL,
    // so it does not bring the row in.
    if (k.optional()) {
      std::string p = "(";
      for (std::size_t i = 0; i < k.parts.size(); ++i) {
        const FieldInfo& f = l.fields[std::size_t(k.parts[i].field)];
        if (i) p += " OR ";
        p += quoteName(f.name) + (f.isText() ? " <> ''" : " <> 0");
      }
      k.predicate = p + ")";
    }
    l.keys.push_back(std::move(k));
  }
  if (primaries > 1) declarationFault(l, "more than one primary key");
  // The sign of rowver splits the table in two, with zero on the saved side.
  if (l.keepsUnsaved) {
    l.savedRows = "rowver >= 0";
    l.unsavedRows = "rowver < 0";
    l.unsavedIndex = l.table + "_qv_unsaved";
  }

  // A text field Name of width 20 with no digits or places adds "Name:T20.0.0;". Order and letter
  // case count here, so reordering fields or respelling a name changes the signature even where
  // sameName sees no difference.
  for (auto& f : l.fields) {
    l.fieldSignature += f.name + ":" + kindCode(f.kind) + std::to_string(f.width) + "." +
                        std::to_string(f.digits) + "." + std::to_string(f.places) + ";";
  }
  for (auto& k : l.keys) {
    // A key ByName with flags 0 over LastName and descending Age adds "ByName:0:+LastName,-Age,;".
    // Field names come from the layout, so the spelling used in the key's parts does not matter.
    l.keySignature += k.name + ":" + std::to_string(k.flags) + ":";
    for (auto& p : k.parts) l.keySignature += (p.descending ? "-" : "+") + l.fields[std::size_t(p.field)].name + ",";
    l.keySignature += ";";
  }
}

}  // namespace detail
}  // namespace qv::db
