#include "runtime/db/csvfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "runtime/base/csv.h"
#include "runtime/base/decimal.h"
#include "runtime/base/infolder.h"
#include "runtime/base/textfile.h"
#include "runtime/base/wholetext.h"
#include "runtime/db/csvblocks.h"

namespace qv::db {

// A file appended to is written in place; one made by create() is written
// whole beside it (db/csvblocks.h), from its open on.
struct CsvFileHandle::Writer {
  base::TextWriter out;
  base::WholeTextWriter whole;
  bool anew = false;  // made by create(): written whole
  base::CsvQuoting quoting = base::CsvQuoting::Always;
  int mode = 0;
  // Where each text field's text lies in the record (from its start), or
  // -1 for a number: worked out once, so that a line takes no call per field.
  std::vector<std::ptrdiff_t> textAt;
  std::vector<std::string_view> texts;  // the line in hand, their room kept for the next
  std::vector<std::string> numbers;

  bool isOpen() const { return anew ? whole.isOpen() : out.isOpen(); }
  template <class Make>
  base::FileError writeLineWith(Make&& make) {
    return anew ? whole.writeLineWith(make) : out.writeLineWith(make);
  }
  base::FileError close() { return anew ? whole.close() : out.close(); }
};

namespace {

// Every live CSV handle, so that code holding a plain FileHandle& can tell.
// All handles live on the GUI thread: no lock.
std::unordered_set<const FileHandle*>& csvHandles() {
  static std::unordered_set<const FileHandle*> handles;
  return handles;
}

}  // namespace

CsvFileHandle::CsvFileHandle(const Layout& layout, void* record, base::CsvQuoting quoting)
    : FileHandle(layout, record), quoting_(quoting) {
  csvHandles().insert(this);
}

CsvFileHandle::~CsvFileHandle() {
  if (isOpen()) close(*this);
  if (written >= 0) ::close(written);
  csvHandles().erase(this);
}

CsvFileHandle* csvFile(FileHandle& f) {
  return csvHandles().count(&f) ? static_cast<CsvFileHandle*>(&f) : nullptr;
}

bool CsvFileHandle::isOpen() const { return writer != nullptr && writer->isOpen(); }

namespace {

// Where each text field's text lies in a record of the layout, from its
// start (-1 for a number).
std::vector<std::ptrdiff_t> textPlaces(const Layout& l, const void* record) {
  std::vector<std::ptrdiff_t> at(l.fields.size(), -1);
  for (std::size_t i = 0; i < l.fields.size(); ++i) {
    const FieldInfo& fi = l.fields[i];
    if (!fi.isText()) continue;
    const char* p = static_cast<const char*>(record) + fi.offset;
    at[i] = reinterpret_cast<const char*>(fi.text(p)) - static_cast<const char*>(record);
  }
  return at;
}

// The buffer's fields as the texts a line holds: text fields as they stand
// in the buffer (found through `textAt`, textPlaces' answer), numbers
// written into `numbers`.
void fieldViews(const CsvFileHandle& f, const std::vector<std::ptrdiff_t>& textAt, std::vector<std::string_view>& texts,
                std::vector<std::string>& numbers) {
  const Layout& l = f.layout();
  const std::size_t n = l.fields.size();
  texts.resize(n);
  numbers.resize(n);
  const char* record = static_cast<const char*>(f.record());
  for (std::size_t i = 0; i < n; ++i) {
    if (textAt[i] >= 0) {
      texts[i] = *reinterpret_cast<const std::string*>(record + textAt[i]);
      continue;
    }
    const FieldInfo& fi = l.fields[i];
    const void* p = record + fi.offset;
    switch (fi.kind) {
      case FieldKind::UInt8: numbers[i] = std::to_string(*static_cast<const std::uint8_t*>(p)); break;
      case FieldKind::Int16: numbers[i] = std::to_string(*static_cast<const std::int16_t*>(p)); break;
      case FieldKind::Int32: numbers[i] = std::to_string(*static_cast<const std::int32_t*>(p)); break;
      case FieldKind::Decimal: numbers[i] = fi.decimal(p)->toString(); break;
      default: break;
    }
    texts[i] = numbers[i];
  }
}

}  // namespace

std::vector<std::string> CsvFileHandle::fieldTexts() const {
  std::vector<std::string_view> texts;
  std::vector<std::string> numbers;
  fieldViews(*this, textPlaces(layout(), record()), texts, numbers);
  return {texts.begin(), texts.end()};
}

namespace {

// What has the name in the file's folder, by its entry (no link followed);
// false with errno when nothing can be looked at there.
bool entryOf(const std::string& path, struct stat& st) {
  return base::OpenFolder(base::folderPart(path)).stat(base::lastPart(path), st) == 0;
}

// A file at the name: a plain file, or a link, which the writer refuses by
// name and a removal takes away as a name alone.
bool isFile(const std::string& path) {
  struct stat st;
  return entryOf(path, st) && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

int failWith(const base::FileError& e, const std::string& name) {
  return fail(e.code, name, {}, e.systemCode, e.systemText);
}

}  // namespace

namespace {

int openWriting(CsvFileHandle& f, int mode, base::TextWriter::Writes writes) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  int code = 0;
  if (takeFault(FaultOp::Open, f.layout().label, f.name(), &code)) return fail(code, f.name());
  const std::string path = findInFolder(f.name());
  const bool anew = f.writer && f.writer->anew;
  // The writer would create a missing file; the caller decides that.
  if (!anew && !isFile(path)) return fail(FileNotFound, f.name());
  auto w = std::make_unique<CsvFileHandle::Writer>();
  w->anew = anew;
  if (base::FileError e = anew ? w->whole.open(path, writes) : w->out.open(path, base::TextWriter::Mode::Append, writes))
    return failWith(e, f.name());
  w->quoting = f.quoting();
  w->mode = mode;
  w->textAt = textPlaces(f.layout(), f.record());
  f.writer = std::move(w);
  return succeed();
}

}  // namespace

int open(CsvFileHandle& f, int mode) { return openWriting(f, mode, base::TextWriter::Writes::EachLine); }

int openInBlocks(CsvFileHandle& f, int mode) { return openWriting(f, mode, base::TextWriter::Writes::Collected); }

int create(CsvFileHandle& f) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  // Something other than a file under the name (a folder) could never be
  // replaced: said now, before anything is written.
  struct stat st;
  const std::string path = findInFolder(f.name());
  if (entryOf(path, st) && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return failWith(base::FileError::fromErrno(S_ISDIR(st.st_mode) ? EISDIR : EEXIST), f.name());
  // Nothing is written until the handle's open: the old file stands.
  f.writer = std::make_unique<CsvFileHandle::Writer>();
  f.writer->anew = true;
  return succeed();
}

int close(CsvFileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  base::FileError e = f.writer->close();
  if (f.writer->anew && !e) {
    if (f.written >= 0) ::close(f.written);
    f.written = f.writer->whole.takeWritten();
  }
  f.writer.reset();
  if (e) return failWith(e, f.name());
  return succeed();
}

void drop(CsvFileHandle& f) {
  if (f.isOpen() && f.writer->anew)
    f.writer->whole.abandon();
  else if (f.isOpen())
    f.writer->out.close();
  f.writer.reset();
}

int takeWritten(CsvFileHandle& f) {
  const int fd = f.written;
  f.written = -1;
  return fd;
}

int add(CsvFileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  if ((f.writer->mode & 0x0F) == ReadOnly) return fail(AccessDenied, f.name());
  int code = 0;
  if (takeFault(FaultOp::Add, f.layout().label, f.name(), &code)) return fail(code, f.name());
  CsvFileHandle::Writer& w = *f.writer;
  fieldViews(f, w.textAt, w.texts, w.numbers);
  if (base::FileError e = w.writeLineWith([&](std::string& text) { base::appendCsvLine(text, w.texts, w.quoting); }))
    return failWith(e, f.name());
  return succeed();
}

int remove(CsvFileHandle& f) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  f.writer.reset();  // a file made by create() and never opened
  const std::string path = findInFolder(f.name());
  if (!isFile(path)) return fail(FileNotFound, f.name());
  if (base::OpenFolder(base::folderPart(path)).remove(base::lastPart(path)) != 0)
    return fail(FileSystemError, f.name(), {}, errno, std::strerror(errno));
  return succeed();
}

std::int64_t records(CsvFileHandle& f) {
  base::CsvReader in;
  if (base::FileError e = in.open(findInFolder(f.name()))) {
    failWith(e, f.name());
    return -1;
  }
  std::int64_t n = 0;
  std::vector<std::string> fields;
  while (in.next(fields)) ++n;
  if (in.error()) {
    failWith(in.error(), f.name());
    return -1;
  }
  succeed();
  return n;
}

}  // namespace qv::db
