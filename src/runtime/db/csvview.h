// Reading a comma-separated file as a view into a declared record: the
// fields of each line go into the record's fields in declaration order
// (texts cut at their width, numbers parsed, anything that is no number 0),
// in the order of the file, through an optional filter.
//
//   struct MER { QV_DB_RECORD(MER, "MER", "merge.csv"); QV_FIELD(NAMEFORMAT1, base::FixedText<40>); ... };
//   db::File<MER> merge;                     // the record buffer; the file's name is its disk name
//   db::CsvView v(merge);
//   v.filter("MER:MemberNumber >= 1");       // skips the header line
//   if (open(v) == 0) while (next(v) == 0) { ... merge.NAMEFORMAT1 ... }
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/db/file.h"
#include "runtime/expr/expr.h"

namespace qv::db {

class CsvView : public expr::Resolver {
 public:
  explicit CsvView(FileHandle& record);
  ~CsvView() override;
  CsvView(const CsvView&) = delete;
  CsvView& operator=(const CsvView&) = delete;

  void bind(const expr::Resolver& extra);
  int filter(std::string_view text);  // 0 or BadFilter, see compileError()
  const std::optional<expr::CompileError>& compileError() const { return compileError_; }

  // Reads the file the descriptor reads (one this program wrote and keeps,
  // whatever stands at the name since), never the name; the caller keeps
  // the descriptor open while the view is open.
  void hold(int fd) { held_ = fd; }
  int open();  // 2 when the file is missing
  void close();
  bool isOpen() const;
  int set();   // back to the first line
  int next();  // 33 at the end
  std::int64_t bytes() const;     // the file's size
  std::int64_t position() const;  // bytes read so far

  std::optional<expr::Ref> resolve(std::string_view name) const override;

 private:
  struct Impl;
  FileHandle* record_;
  int held_ = -1;
  std::unique_ptr<Impl> impl_;
  std::optional<expr::CompileError> compileError_;
};

inline int open(CsvView& v) { return v.open(); }
inline void close(CsvView& v) { v.close(); }
inline int set(CsvView& v) { return v.set(); }
inline int next(CsvView& v) { return v.next(); }

}  // namespace qv::db
