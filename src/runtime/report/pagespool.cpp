#include "runtime/report/pagespool.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace qv::report {

namespace {

std::string temporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

struct Kept {
  std::mutex m;
  std::shared_ptr<PageSpool> spool;
};

Kept& kept() {
  static Kept* k = new Kept;  // never destroyed: queues with static storage give theirs back late
  return *k;
}

}  // namespace

void PageSpool::keep(std::shared_ptr<PageSpool> spool) {
  if (!spool || spool.use_count() != 1) return;
  if (spool->end_ > kKeptBytes && ::ftruncate(spool->fd_, static_cast<off_t>(kKeptBytes)) != 0) return;
  spool->end_ = 0;
  Kept& k = kept();
  std::lock_guard lock(k.m);
  k.spool = std::move(spool);
}

std::shared_ptr<PageSpool> PageSpool::open() {
  {
    Kept& k = kept();
    std::lock_guard lock(k.m);
    // Kept in the folder that temporary files go to now: a folder named
    // since is the one to use.
    if (k.spool && k.spool->folder_ == temporaryFolder()) return std::move(k.spool);
  }
  const std::string folder = temporaryFolder();
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/quorvale-pages-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::unlink(name.c_str());
  }
  return std::shared_ptr<PageSpool>(new PageSpool(fd, folder));
}

PageSpool::~PageSpool() { ::close(fd_); }

std::optional<std::uint64_t> PageSpool::write(const void* data, std::size_t size) {
  const std::uint64_t at = end_;
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // what was written of it is never read
    done += static_cast<std::size_t>(n);
  }
  end_ += size;
  return at;
}

std::optional<std::uint64_t> PageSpool::write(const Piece* pieces, std::size_t count) {
  const std::uint64_t at = end_;
  std::vector<iovec> io;
  io.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (pieces[i].size > 0) io.push_back({const_cast<void*>(pieces[i].data), pieces[i].size});
  std::uint64_t put = at;
  for (std::size_t first = 0; first < io.size();) {
    const int n = static_cast<int>(std::min<std::size_t>(io.size() - first, IOV_MAX));
    const ssize_t done = ::pwritev(fd_, io.data() + first, n, static_cast<off_t>(put));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return std::nullopt;  // what was written of it is never read
    put += static_cast<std::uint64_t>(done);
    // A short write: on from the byte after the last one written.
    for (std::size_t left = static_cast<std::size_t>(done); left > 0;) {
      if (left >= io[first].iov_len) {
        left -= io[first].iov_len;
        ++first;
      } else {
        io[first].iov_base = static_cast<char*>(io[first].iov_base) + left;
        io[first].iov_len -= left;
        left = 0;
      }
    }
  }
  end_ = put;
  return at;
}

bool PageSpool::read(std::uint64_t at, void* data, std::size_t size) const {
  char* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace qv::report
