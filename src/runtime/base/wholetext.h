// A text file written whole or not at all (the exports): the lines go into
// a new file beside it, "<name>-making", which close() syncs and renames
// over it in one step. Until then, and after a failed write or close, an
// abandon or a program killed on the way, the old file (or none) stands
// as it was: never a part of the new one.
#pragma once
#include <string>
#include <string_view>

#include "runtime/base/textfile.h"

namespace qv::base {

class WholeTextWriter {
 public:
  // Whether close() may put the new file over one of that name standing by
  // then; when not, it leaves that file and fails with EEXIST.
  enum class Over { Any, Nothing };
  WholeTextWriter() = default;
  ~WholeTextWriter() { abandon(); }
  WholeTextWriter(const WholeTextWriter&) = delete;
  WholeTextWriter& operator=(const WholeTextWriter&) = delete;

  // A new file for name (resolved without regard to case); one left beside
  // it by a writer that was killed goes.
  FileError open(std::string_view name, TextWriter::Writes writes = TextWriter::Writes::EachLine,
                 Over over = Over::Any);
  FileError writeLine(std::string_view line) { return out_.writeLine(line); }
  // Writes what is collected, syncs the new file and gives it the name.
  FileError close();
  // Throws the new file away: the old one stays.
  void abandon();
  bool isOpen() const { return out_.isOpen(); }

 private:
  std::string making() const { return path_ + "-making"; }
  TextWriter out_;
  std::string path_;
  Over over_ = Over::Any;
};

}  // namespace qv::base
