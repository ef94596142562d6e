// A text file written whole or not at all (the exports): the lines go into
// a new file of this writer's own beside it, "<name>-making-<pid>-<random>",
// which close() syncs and renames over it in one step. Until then, and
// after a failed write or close, an abandon or a program killed on the way,
// the old file (or none) stands as it was: never a part of the new one.
//
// One writer at a time makes a file of a name, in this process or at
// another station: from open() to close() it holds the name's writing lock
// (an open-file-description lock on "<name>-lock", which dies with the
// process), and a second writer is refused with 32. So a file left beside
// the name by a writer that was killed is found only while nobody writes
// it, and goes.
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
  ~WholeTextWriter();
  WholeTextWriter(const WholeTextWriter&) = delete;
  WholeTextWriter& operator=(const WholeTextWriter&) = delete;

  // A new file for name (resolved without regard to case); 32 ("File Is
  // Already Locked") while another writer makes a file of that name.
  FileError open(std::string_view name, TextWriter::Writes writes = TextWriter::Writes::EachLine,
                 Over over = Over::Any);
  FileError writeLine(std::string_view line) { return out_.writeLine(line); }
  template <class Make>
  FileError writeLineWith(Make&& make) {
    return out_.writeLineWith(make);
  }
  // Writes what is collected, syncs the new file and gives it the name.
  FileError close();
  // Throws the new file away: the old one stays.
  void abandon();
  bool isOpen() const { return out_.isOpen(); }

  // After a close that gave the file its name: a descriptor of
  // that file, the caller's to close. It reads what this writer wrote
  // whatever is done with the name since (another station's file put in
  // its place, or the name removed). -1 when there is none.
  int takeWritten();

  // Removes name when it is still the file `written` reads and no writer is
  // making a new one: another station's file under the name stays.
  static void removeIfStill(std::string_view name, int written);

 private:
  void release();
  TextWriter out_;
  std::string path_, making_;
  Over over_ = Over::Any;
  int lockFd_ = -1;   // the name's writing lock, from open to close
  int madeFd_ = -1;   // the new file, from open to close
  int written_ = -1;  // the file put in place by the last close
};

}  // namespace qv::base
