// A procedure's file uses for the life of a scope:
//
//   FileUses uses(MBR, MPH, TYP);   // UseDataFile on each, in this order
//   ...                             // every return path releases them
//
// The files are released in the reverse order. A file that cannot be opened
// ends the program inside OpenDataFile, so a FileUses that was made holds
// every one of its files.
#pragma once
#include <initializer_list>
#include <vector>

#include "common/opendatafile.h"

namespace qv {

class FileUses {
 public:
  template <class... Files>
  explicit FileUses(Files&... files) {
    (use(files), ...);
  }
  FileUses(std::initializer_list<db::FileHandle*> files, bool allowCreate = true) {
    for (auto* f : files) use(*f, allowCreate);
  }
  ~FileUses() { release(); }
  FileUses(const FileUses&) = delete;
  FileUses& operator=(const FileUses&) = delete;

  // Lets every file go now (before a long wait, or to reopen another way).
  void release() {
    while (!files_.empty()) {
      ReleaseDataFile(*files_.back());
      files_.pop_back();
    }
  }
  void use(db::FileHandle& f, bool allowCreate = true) {
    UseDataFile(f, allowCreate);
    files_.push_back(&f);
  }

 private:
  std::vector<db::FileHandle*> files_;
};

}  // namespace qv
