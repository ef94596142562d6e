// The file a long report's finished pages wait in until they are printed or
// previewed: a file of the process's own in the system's temporary folder,
// with no name from the start, so that a run that is killed leaves nothing
// behind. Bytes are only ever added at its end and read back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace qv::report {

class PageSpool {
 public:
  // Null when no such file can be had (no temporary folder, no room for a
  // file): the pages then stay in memory.
  static std::shared_ptr<PageSpool> open();
  ~PageSpool();
  PageSpool(const PageSpool&) = delete;
  PageSpool& operator=(const PageSpool&) = delete;

  // Where the bytes were put, or nothing when they could not all be
  // written (a full disk, a file size limit): the caller still has them.
  std::optional<std::uint64_t> write(const void* data, std::size_t size);
  // False when the bytes written at `at` cannot be read back whole.
  bool read(std::uint64_t at, void* data, std::size_t size) const;

 private:
  explicit PageSpool(int fd) : fd_(fd) {}
  int fd_;
  std::uint64_t end_ = 0;
};

}  // namespace qv::report
