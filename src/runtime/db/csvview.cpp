/*
 * Turns each line of a CSV file into values in a record buffer the caller owns. The reader splits
 * a line into texts, next() converts them into the buffer, and the filter then judges the buffer
 * through references that resolve() handed out. Lines the filter turns down are passed over within
 * the same call.
 */
#include "runtime/db/csvview.h"

#include <string>

#include "runtime/base/csv.h"
#include "runtime/base/text.h"
#include "runtime/db/view.h"

namespace qv::db {

struct CsvView::Impl {
  base::CsvReader reader;
  bool open = false;
  std::vector<const expr::Resolver*> extras;
  expr::Filter filter;
  bool hasFilter = false;
  std::vector<std::string> fields;
};

CsvView::CsvView(FileHandle& record) : record_(&record), impl_(std::make_unique<Impl>()) {}
CsvView::~CsvView() = default;

// Only the address is kept, so the resolver must outlive its use here; earlier bound ones are
// asked first.
void CsvView::bind(const expr::Resolver& extra) { impl_->extras.push_back(&extra); }

std::optional<expr::Ref> CsvView::resolve(std::string_view name) const {
  const Layout& l = record_->layout();
  // The length test keeps the index inside the name: with prefix "MER" the colon must stand at
  // index 3. A prefixed name that matches no field still goes on to the bound resolvers.
  if (name.size() > l.prefix.size() && name[l.prefix.size()] == ':' &&
      base::upper(name.substr(0, l.prefix.size())) == base::upper(l.prefix)) {
    int fi = l.fieldIndex(name);
    if (fi >= 0) return fieldRef(*record_, fi);
  }
  for (const expr::Resolver* r : impl_->extras)
    if (auto ref = r->resolve(name)) return ref;
  return std::nullopt;
}

// The old filter goes first, so after blank text or a failed compile next() returns every line.
int CsvView::filter(std::string_view text) {
  compileError_.reset();
  impl_->filter = expr::Filter();
  impl_->hasFilter = false;
  if (base::clip(base::leftTrim(text)).empty()) return succeed();
  if (auto err = impl_->filter.compile(text, *this)) {
    compileError_ = *err;
    impl_->filter = expr::Filter();
    return fail(BadFilter, record_->name());
  }
  impl_->hasFilter = !impl_->filter.empty();
  return succeed();
}

int CsvView::open() {
  // Closing first lets an open view start again at the first line, which set() relies on.
  close();
  base::FileError e = held_ >= 0 ? impl_->reader.open(held_) : impl_->reader.open(findInFolder(record_->name()));
  if (e) return fail(e.code, record_->name(), {}, e.systemCode, e.systemText);
  impl_->open = true;
  return succeed();
}

void CsvView::close() {
  if (impl_->open) impl_->reader.close();
  impl_->open = false;
}

bool CsvView::isOpen() const { return impl_->open; }

int CsvView::set() {
  if (!impl_->open) return fail(NotOpen, record_->name());
  return open();
}

int CsvView::next() {
  if (!impl_->open) return fail(NotOpen, record_->name());
  const Layout& l = record_->layout();
  for (;;) {
    if (!impl_->reader.next(impl_->fields)) {
      const base::FileError& e = impl_->reader.error();
      if (e) return fail(e.code, record_->name(), {}, e.systemCode, e.systemText);
      return fail(NoRecord, record_->name());
    }
    // Without this, a line of two values for three fields would leave the previous line's third
    // value standing.
    l.clear(record_->record());
    for (std::size_t i = 0; i < l.fields.size() && i < impl_->fields.size(); ++i) {
      const FieldInfo& f = l.fields[i];
      void* p = record_->field(int(i));
      const std::string& v = impl_->fields[i];
      if (f.isText()) {
        f.setText(p, v);
        continue;
      }
      auto d = base::Decimal::parse(v);
      base::Decimal n = d ? *d : base::Decimal();
      switch (f.kind) {
        case FieldKind::UInt8: *static_cast<std::uint8_t*>(p) = std::uint8_t(n.toInteger()); break;
        case FieldKind::Int16: *static_cast<std::int16_t*>(p) = std::int16_t(n.toInteger()); break;
        case FieldKind::Int32: *static_cast<std::int32_t*>(p) = std::int32_t(n.toInteger()); break;
        case FieldKind::Decimal: f.setDecimal(p, n); break;
        default: break;
      }
    }
    // The buffer must be filled before this test. At the end of the file it still holds the last
    // line read, even one the filter turned down.
    if (!impl_->hasFilter || impl_->filter.matches()) return succeed();
  }
}

std::int64_t CsvView::bytes() const { return impl_->open ? std::int64_t(impl_->reader.size()) : 0; }
std::int64_t CsvView::position() const { return impl_->open ? std::int64_t(impl_->reader.position()) : 0; }

}  // namespace qv::db
