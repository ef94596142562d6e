// Record layouts of the data files: how a file is declared in C++.
//
// A data file is declared once, as a struct whose name is the file's label.
// The struct is the record buffer: one member per field, declared with a
// macro that also enters the field in the file's field table, so a field can
// never be declared without being stored, bound for filters and keyed.
//
//   struct Members2 {
//     QV_DB_RECORD(Members2, "MBR", "members2.tps");   // label, prefix, disk name
//     QV_FIELD(MemberID, std::int32_t);
//     QV_FIELD(LastName, base::FixedText<25>);
//     QV_FIELD(FirstName, base::FixedText<20>);
//     QV_FIELD(SubOverride, base::Dec<7, 2>);
//     QV_FIELD(DateJoin, base::Date);
//     QV_FIELD(Cat, std::array<std::uint8_t, 12>);     // MBR:Cat1 .. MBR:Cat12
//     QV_FIELD(SPARECSTRING1, db::CText<20>);          // NUL-ended text of 20 bytes
//     QV_MEMO(Notes, 1000);                            // memo of 1000 characters
//     QV_KEY(PRIMARYKEY, db::Primary, "MemberID");
//     QV_KEY(NameKey, db::Dup, "LastName, FirstName");
//     QV_KEY(BIRTHDAYKEY, db::Dup, "DOB, -DAYOFBIRTH");  // '-' = descending part
//     QV_KEY(CatKey3, db::Dup, "Cat3");
//   };
//
// Rules of the declaration:
// - One macro per line. The macros register fields and keys by their line,
//   so the order of the lines is the order of the fields and of the keys.
//   All macros of one record lie within 400 lines of QV_DB_RECORD.
// - Field types: std::uint8_t, std::int16_t, std::int32_t (also base::Date and
//   base::Time, which are 32-bit numbers), base::Dec<P,S>, base::FixedText<N>,
//   db::CText<N> (NUL-ended text of N bytes, so N-1 characters), db::Memo<N>
//   (QV_MEMO), and std::array<E, N> of any of the non-memo types for a
//   dimensioned field whose elements are named Name1 .. NameN (QV_FIELD_FROM
//   gives another first number: QV_FIELD_FROM(SPAREDATE, 2, std::array<base::Date, 4>)
//   names SPAREDATE2 .. SPAREDATE5).
// - Keys: QV_KEY(name, flags, "parts"). Parts are field names separated by
//   commas, each optionally preceded by '+' (ascending, the default) or '-'
//   (descending). Flags: db::Dup (duplicates allowed), db::Unique,
//   db::Primary (unique, the file's primary key), db::IncludeBlank (the key
//   lists every record; without it the key is optional: a record whose parts
//   are all zero or blank has no entry), db::CaseSensitive (texts compared
//   by their bytes; keys fold ASCII case by default). Parts are checked when
//   the layout is first built: db::layoutOf<T>() aborts with a message that
//   names a wrong part, so a test that builds every layout catches them.
// - Names with a colon inside (USE:G:SECLEVEL, REC:Foreign:TransSUBKey) are
//   declared with '_' for the colon (G_SECLEVEL, Foreign_TransSUBKey); a
//   name looked up by text matches either spelling ("USE:G:SECLEVEL" and
//   "USE:G_SECLEVEL"). The SQL column is the C++ name.
// - A file that holds several record types (one table each) names its table
//   as a fourth argument: QV_DB_RECORD(BFLOGM, "BFL1", "BFLOG.TPS", "BFLOGM").
//   Other files keep one table whose name does not depend on the label, so a
//   byte copy opened under another label works.
// - The same layout under another label and prefix (a copy of the member file
//   read as TEMPMEM with prefix MBRX) derives from the record:
//     struct TEMPMEM : Members2 { QV_DB_RELABEL(TEMPMEM, "MBRX", "TempMem.tps"); };
//
// In code a field reads as `MBR.LastName`, where MBR is the thread's buffer of
// the file (db::File<Members2>, see file.h); filters name it "MBR:LastName".
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv::db {

// ---- field types of our own -------------------------------------------------

// NUL-ended text of N bytes: holds at most N-1 characters.
template <std::size_t N>
class CText : public base::FixedText<N - 1> {
  static_assert(N >= 2);

 public:
  static constexpr std::size_t bytes = N;
  using base::FixedText<N - 1>::FixedText;
  using base::FixedText<N - 1>::operator=;
};

// Variable text kept with the record outside its fixed part, of at most N
// characters (cut on store). Trailing blanks are kept as typed.
template <std::size_t N>
class Memo {
 public:
  static constexpr std::size_t width = N;
  Memo() = default;
  Memo(std::string_view s) { assign(s); }  // NOLINT: reads like a text
  Memo(const char* s) { assign(s); }       // NOLINT
  Memo& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  Memo& operator=(const char* s) {
    assign(s);
    return *this;
  }
  void assign(std::string_view s) { v_.assign(base::firstChars(s, N)); }
  const std::string& str() const { return v_; }
  const std::string* ptr() const { return &v_; }
  operator std::string_view() const { return v_; }  // NOLINT
  const char* c_str() const { return v_.c_str(); }
  bool empty() const { return v_.empty(); }
  void clear() { v_.clear(); }
  friend bool operator==(const Memo& a, const Memo& b) { return a.v_ == b.v_; }

 private:
  std::string v_;
};

// ---- the field table --------------------------------------------------------

enum class FieldKind : std::uint8_t { UInt8, Int16, Int32, Decimal, Text, CText, Memo };

// One stored field (an element of a dimensioned field is a field of its own).
struct FieldInfo {
  std::string name;         // C++ name, element number appended: "LastName", "Cat3"
  FieldKind kind = FieldKind::Int32;
  int width = 0;            // characters of a text or memo, bytes of a CText
  int digits = 0, places = 0;  // decimals
  int bytes = 0;            // size in the fixed record (0 for memos)
  std::size_t offset = 0;   // of the value in the C++ record struct
  int dimOf = -1;           // index of the dimensioned field's first element, -1 if none
  // Decimal and text access; numbers are read and written in place.
  const base::Decimal* (*decimal)(const void* field) = nullptr;
  void (*setDecimal)(void* field, const base::Decimal&) = nullptr;
  const std::string* (*text)(const void* field) = nullptr;  // Text, CText, Memo
  void (*setText)(void* field, std::string_view) = nullptr;

  bool isText() const { return kind == FieldKind::Text || kind == FieldKind::CText || kind == FieldKind::Memo; }
  bool isMemo() const { return kind == FieldKind::Memo; }
};

// Key flags.
inline constexpr int Dup = 0;
inline constexpr int Unique = 1;
inline constexpr int Primary = 2 | Unique;
inline constexpr int IncludeBlank = 4;
inline constexpr int CaseSensitive = 8;

// A key as declared (a constant of the record struct: Members2::NameKey).
struct KeyDecl {
  const char* name;
  int flags;
  const char* parts;
};

struct KeyPart {
  int field = 0;      // index into Layout::fields
  bool descending = false;
};

struct KeyInfo {
  std::string name;   // C++ name: "NameKey"
  const KeyDecl* decl = nullptr;
  int flags = 0;
  std::vector<KeyPart> parts;
  bool unique() const { return flags & Unique; }
  bool primary() const { return (flags & Primary) == Primary; }
  bool optional() const { return !(flags & IncludeBlank); }
  bool noCase() const { return !(flags & CaseSensitive); }
  // Derived SQL (built with the layout):
  std::string indexName;   // "k_NameKey"
  std::string predicate;   // optional keys: the partial-index condition, repeated in every query
};

// Everything the layer knows about one record type.
struct Layout {
  std::string label;       // "Members2"
  std::string prefix;      // "MBR"
  std::string diskName;    // "members2.tps"
  std::string table;       // SQL table name
  std::vector<FieldInfo> fields;
  std::vector<KeyInfo> keys;
  int recordSize = 0;      // declared bytes of the fixed part
  std::string fieldSignature, keySignature;
  std::size_t recordBytes = 0;  // sizeof the C++ struct
  // A file that keeps unsaved records (QV_KEEPS_UNSAVED): a record an entry
  // form has added before its user saved it is marked in the row's own
  // version, below 0, which no field holds and only such an add writes
  // (every put raises it to 0 or more). Views, their counts and totals, and
  // records() leave it out; the record verbs (get, set, next, the
  // unique-key tests) still meet it.
  // Such rows are found through an index of their own that holds nothing
  // else (`unsavedIndex`, on the row version where it is below 0): empty as
  // a rule, so that finding them, or finding none, reads a page or two. A
  // file made before it stands without it until its next build or a lone
  // start's look for such rows makes it; every writer keeps it, its schema
  // being SQLite's own.
  bool keepsUnsaved = false;
  std::string savedRows;    // SQL: the rows without the mark ("" when the file keeps none)
  std::string unsavedRows;  // SQL: the rows with it, as that index states them
  std::string unsavedIndex; // the index's name, unquoted ("" when the file keeps none)
  // Record buffer operations on the C++ struct.
  void (*clear)(void* record) = nullptr;
  void (*assign)(void* dst, const void* src) = nullptr;
  void* (*make)() = nullptr;
  void (*destroy)(void* record) = nullptr;

  // Field by name, without regard to case; name may carry the prefix
  // ("MBR:LastName") and colons for underscores. -1 when unknown.
  int fieldIndex(std::string_view name) const;
  // Key by name ("NameKey", "MBR:NameKey", "Foreign:TransSUBKey"); -1 when unknown.
  int keyIndex(std::string_view name) const;
  int keyIndex(const KeyDecl& decl) const;
  int primaryKey() const;  // -1 when the file has none
  bool hasMemos() const;
};

// ---- building a layout from the declaration -----------------------------------

template <int L>
struct Line {};

namespace detail {

constexpr const char* tableName() { return "records"; }
constexpr const char* tableName(const char* t) { return t; }

template <class T>
struct FieldTraits;
template <>
struct FieldTraits<std::uint8_t> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::UInt8, f.bytes = 1; }
};
template <>
struct FieldTraits<std::int16_t> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::Int16, f.bytes = 2; }
};
template <>
struct FieldTraits<std::int32_t> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::Int32, f.bytes = 4; }
};
template <int P, int S>
struct FieldTraits<base::Dec<P, S>> {
  static void describe(FieldInfo& f) {
    f.kind = FieldKind::Decimal, f.digits = P, f.places = S, f.bytes = P / 2 + 1;
    f.decimal = [](const void* p) { return static_cast<const base::Dec<P, S>*>(p)->ptr(); };
    f.setDecimal = [](void* p, const base::Decimal& d) { *static_cast<base::Dec<P, S>*>(p) = d; };
  }
};
template <class T>
void describeText(FieldInfo& f) {
  f.text = [](const void* p) { return static_cast<const T*>(p)->ptr(); };
  f.setText = [](void* p, std::string_view s) { static_cast<T*>(p)->assign(s); };
}
template <std::size_t N>
struct FieldTraits<base::FixedText<N>> {
  static void describe(FieldInfo& f) {
    f.kind = FieldKind::Text, f.width = int(N), f.bytes = int(N);
    describeText<base::FixedText<N>>(f);
  }
};
template <std::size_t N>
struct FieldTraits<CText<N>> {
  static void describe(FieldInfo& f) {
    f.kind = FieldKind::CText, f.width = int(N), f.bytes = int(N);
    describeText<CText<N>>(f);
  }
};
template <std::size_t N>
struct FieldTraits<Memo<N>> {
  static void describe(FieldInfo& f) {
    f.kind = FieldKind::Memo, f.width = int(N), f.bytes = 0;
    describeText<Memo<N>>(f);
  }
};

template <class T>
struct IsMemo : std::false_type {};
template <std::size_t N>
struct IsMemo<Memo<N>> : std::true_type {};

// Collects the fields of record R (a sample object gives the offsets).
template <class R>
struct Builder {
  Layout& layout;
  const R& sample;

  template <class B, class M>
  void add(const char* name, M B::*member, int first = 1) {
    static_assert(std::is_base_of_v<B, R>);
    const M& value = sample.*member;
    addValue(name, value, first);
  }

 private:
  template <class M>
  void addValue(const char* name, const M& value, int first) {
    FieldInfo f;
    f.name = name;
    f.offset = std::size_t(reinterpret_cast<const char*>(&value) - reinterpret_cast<const char*>(&sample));
    FieldTraits<M>::describe(f);
    layout.fields.push_back(std::move(f));
  }
  template <class E, std::size_t N>
  void addValue(const char* name, const std::array<E, N>& value, int first) {
    static_assert(!IsMemo<E>::value, "a memo cannot be dimensioned");
    int start = int(layout.fields.size());
    for (std::size_t i = 0; i < N; ++i) {
      addValue((std::string(name) + std::to_string(first + int(i))).c_str(), value[i], 1);
      layout.fields.back().dimOf = start;
    }
  }
};

template <class R, int L>
void visitLine(Builder<R>& b, std::vector<const KeyDecl*>& keys) {
  if constexpr (requires { R::qvField_(Line<L>{}, b); }) R::qvField_(Line<L>{}, b);
  if constexpr (requires { R::qvKey_(Line<L>{}); }) keys.push_back(&R::qvKey_(Line<L>{}));
}

template <class R, int... I>
void visitLines(Builder<R>& b, std::vector<const KeyDecl*>& keys, std::integer_sequence<int, I...>) {
  (visitLine<R, R::qvLine_ + I>(b, keys), ...);
}

inline constexpr int kMaxDeclLines = 400;

// Checks the key parts, derives names, SQL and signatures; aborts on a
// declaration fault with a message naming it.
void finishLayout(Layout& layout, const std::vector<const KeyDecl*>& keys);

template <class R>
const Layout* buildLayout() {
  auto* l = new Layout;
  l->label = R::qvLabel_;
  l->prefix = R::qvPrefix_;
  l->diskName = R::qvDiskName_;
  l->table = R::qvTable_;
  l->recordBytes = sizeof(R);
  l->clear = [](void* r) { *static_cast<R*>(r) = R{}; };
  l->assign = [](void* d, const void* s) { *static_cast<R*>(d) = *static_cast<const R*>(s); };
  l->make = []() -> void* { return new R{}; };
  l->destroy = [](void* r) { delete static_cast<R*>(r); };
  if constexpr (requires { R::qvKeepsUnsaved_; }) l->keepsUnsaved = R::qvKeepsUnsaved_;
  R sample{};
  Builder<R> b{*l, sample};
  std::vector<const KeyDecl*> keys;
  visitLines<R>(b, keys, std::make_integer_sequence<int, kMaxDeclLines>{});
  finishLayout(*l, keys);
  return l;
}

}  // namespace detail

// The layout of record type R, built once.
template <class R>
const Layout& layoutOf() {
  static const Layout* layout = detail::buildLayout<R>();
  return *layout;
}

}  // namespace qv::db

// ---- declaration macros -------------------------------------------------------

#define QV_DB_RECORD(Label, Prefix, DiskName, ...)                                 \
  using Self = Label;                                                              \
  static constexpr int qvLine_ = __LINE__;                                         \
  static constexpr const char* qvLabel_ = #Label;                                  \
  static constexpr const char* qvPrefix_ = Prefix;                                 \
  static constexpr const char* qvDiskName_ = DiskName;                             \
  static constexpr const char* qvTable_ = ::qv::db::detail::tableName(__VA_ARGS__)

#define QV_DB_RELABEL(Label, Prefix, DiskName)         \
  using Self = Label;                                  \
  static constexpr const char* qvLabel_ = #Label;      \
  static constexpr const char* qvPrefix_ = Prefix;     \
  static constexpr const char* qvDiskName_ = DiskName

#define QV_DB_LINE_CHECK_                                                       \
  static_assert(__LINE__ > qvLine_ && __LINE__ - qvLine_ < ::qv::db::detail::kMaxDeclLines, \
                "record declaration too long: split it or move comments out")

#define QV_FIELD_FROM(Name, First, ...)                                 \
  __VA_ARGS__ Name{};                                                   \
  template <class S_>                                                   \
  static void qvField_(::qv::db::Line<__LINE__>, S_& s_) {              \
    s_.add(#Name, &Self::Name, First);                                  \
  }                                                                     \
  QV_DB_LINE_CHECK_

#define QV_FIELD(Name, ...) QV_FIELD_FROM(Name, 1, __VA_ARGS__)

#define QV_MEMO(Name, Size) QV_FIELD(Name, ::qv::db::Memo<Size>)

// The file keeps records an entry form added and has not saved yet, marked
// apart from every field; see Layout::keepsUnsaved.
#define QV_KEEPS_UNSAVED() static constexpr bool qvKeepsUnsaved_ = true

#define QV_KEY(Name, Flags, Parts)                                               \
  static constexpr ::qv::db::KeyDecl Name{#Name, Flags, Parts};                   \
  static constexpr const ::qv::db::KeyDecl& qvKey_(::qv::db::Line<__LINE__>) {    \
    return Name;                                                                 \
  }                                                                              \
  QV_DB_LINE_CHECK_
