// Comma-separated record files: a declared record whose file is a CSV text
// file in the working folder, opened, created, added to and closed with the
// same verbs as a data file, and read back with a CsvView.
//
//   struct MER {
//     QV_DB_RECORD(MER, "MER", "merge.csv");
//     QV_CSV_QUOTING(Always);
//     QV_FIELD(NAMEFORMAT1, base::FixedText<40>);
//     ...
//   };
//   db::CsvFile<MER> merge;
//   if (open(merge) == db::FileNotFound) create(merge), open(merge);
//   merge.NAMEFORMAT1 = "Ann Brown"; add(merge);   // one line at the end
//   close(merge);
//
// A record is one line, its fields in declaration order: texts without
// their trailing blanks, numbers as plain decimals (a decimal keeps its
// places, "-12.50"). Whether every field is quoted or only those holding a
// comma or a double quote is the declaration's QV_CSV_QUOTING. Lines are
// appended with nothing held back, so a failed add is reported for the
// record that failed. The files hold no keys and take no share locks: they
// are exports, written by one run and read by the user's other programs.
//
// CsvFile<R> is a FileHandle (so a CsvView reads it and the field table
// binds its fields by name); the verbs below are chosen over the data
// file's because the argument is the more derived type. Code that holds a
// file only as a FileHandle& (the kit's use counts) asks csvFile() first;
// it must not call the data-file verbs on a CSV file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/base/csv.h"
#include "runtime/db/file.h"

#define QV_CSV_QUOTING(Quoting) \
  static constexpr ::qv::base::CsvQuoting qvCsvQuoting_ = ::qv::base::CsvQuoting::Quoting

namespace qv::db {

template <class R>
concept CsvRecord = requires { R::qvCsvQuoting_; };

class CsvFileHandle : public FileHandle {
 public:
  CsvFileHandle(const Layout& layout, void* record, base::CsvQuoting quoting);
  ~CsvFileHandle();

  base::CsvQuoting quoting() const { return quoting_; }
  bool isOpen() const;
  // The buffer's fields as the texts a line holds.
  std::vector<std::string> fieldTexts() const;

  struct Writer;
  std::unique_ptr<Writer> writer;  // the layer's own state (not for application code)
  int written = -1;                // the same: the file the last close put in place (takeWritten)

 private:
  base::CsvQuoting quoting_;
};

template <CsvRecord R>
class CsvFile : public R, public CsvFileHandle {
 public:
  CsvFile() : R(), CsvFileHandle(layoutOf<R>(), static_cast<R*>(this), R::qvCsvQuoting_) {}
  R& buffer() { return *this; }
  const R& buffer() const { return *this; }
};

// The CSV file behind a handle, or null when it is a data file.
CsvFileHandle* csvFile(FileHandle& f);

// 2 when the file is missing, 52 when already open (it stays open).
int open(CsvFileHandle& f, int mode = SharedReadWrite);
// A new empty file in place of any old one; the handle must be closed.
int create(CsvFileHandle& f);
int close(CsvFileHandle& f);
// Appends the buffer as one line at the end of the file.
int add(CsvFileHandle& f);
// Deletes the file; the handle must be closed.
int remove(CsvFileHandle& f);
// The records (lines) in the file; -1 on error.
std::int64_t records(CsvFileHandle& f);

}  // namespace qv::db
