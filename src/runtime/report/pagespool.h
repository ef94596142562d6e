// The file a long report's finished pages wait in until they are printed or
// previewed: a file of the process's own in the system's temporary folder,
// with no name from the start, so that a run that is killed leaves nothing
// behind. Bytes are only ever added at its end and read back.
//
// A spool no queue holds any more is kept for the next long report, which
// writes over it from its start: pages the file already has cost a copy,
// where a new file's cost the system finding and freeing room for each.
// Only one is kept, cut to kKeptBytes, so the file holds no more between
// reports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qv::report {

class PageSpool {
 public:
  // Null when no such file can be had (no temporary folder, no room for a
  // file): the pages then stay in memory.
  static std::shared_ptr<PageSpool> open();
  // The spool back from a queue that was its only holder, for open() to
  // hand out again.
  static void keep(std::shared_ptr<PageSpool> spool);
  static constexpr std::uint64_t kKeptBytes = std::uint64_t{64} << 20;
  ~PageSpool();
  PageSpool(const PageSpool&) = delete;
  PageSpool& operator=(const PageSpool&) = delete;

  // Where the bytes were put, or nothing when they could not all be
  // written (a full disk, a file size limit): the caller still has them.
  std::optional<std::uint64_t> write(const void* data, std::size_t size);
  // Several pieces written one after the other in as few calls as the
  // system takes: where the first was put, or nothing as above.
  struct Piece {
    const void* data;
    std::size_t size;
  };
  std::optional<std::uint64_t> write(const Piece* pieces, std::size_t count);
  // False when the bytes written at `at` cannot be read back whole.
  bool read(std::uint64_t at, void* data, std::size_t size) const;

 private:
  PageSpool(int fd, std::string folder) : fd_(fd), folder_(std::move(folder)) {}
  int fd_;
  std::string folder_;
  std::uint64_t end_ = 0;
};

}  // namespace qv::report
