// A data file's bytes read as they stand, for a backup: under SQLite's
// shared lock, which no writer can pass in rollback-journal mode, so the
// bytes read are one committed state of the file, with no copy in between.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/base/infolder.h"
#include "runtime/db/files.h"

namespace qv::db {

ByteReader::ByteReader(std::string_view diskName) {
  const std::string path = findInFolder(diskName);
  if ((status_ = refuseOddFile(path, diskName))) return;
  if (!existsAt(path)) {
    status_ = fail(FileNotFound, diskName);
    return;
  }
  if ((status_ = checkCommitJournal(path, diskName))) return;
  // Only a file that starts as a database is one: SQLite takes a file of
  // fewer bytes than a page for an empty database (and tells a 1-byte file
  // as empty), and its bytes would be lost. Read-write, so that a journal
  // left by a crash is rolled back first: the bytes read are then a
  // committed state.
  if (isDatabaseFile(path) && openConnection(path, false, &db_) == SQLITE_OK) {
    int rc;
    for (int waited = 0;; waited += 20) {
      // A read of the header takes the shared lock (rolling back a journal
      // left by a crash first) without the schema being read and parsed.
      rc = sqlite3_exec(db_, "BEGIN; PRAGMA schema_version", nullptr, nullptr, nullptr);
      if ((rc & 0xff) != SQLITE_BUSY || waited >= kDefaultWaitMs) break;
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      pauseForBusy(20);
    }
    // The size of the file SQLite holds (opened without following a link,
    // a plain file), not of whatever the name leads to now.
    sqlite3_int64 size = 0;
    if (rc == SQLITE_OK && sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file_) == SQLITE_OK && file_ &&
        file_->pMethods && file_->pMethods->xFileSize(file_, &size) == SQLITE_OK) {
      size_ = std::uint64_t(size);
      status_ = succeed();
      return;
    }
    if ((rc & 0xff) == SQLITE_BUSY) {
      status_ = fail(IsLocked, diskName);
      close();
      return;
    }
  }
  close();
  // Not a database (or one too damaged to open): its bytes, as they are,
  // from a plain file of the folder reached without following a link and of
  // a size a data file can have (another account may have put a pipe, a link
  // or a sparse file of any size at the name).
  if (const base::FileError e = base::openPlainFile(path, O_RDONLY, base::kDataFileCap, fd_)) {
    status_ = fail(FileSystemError, diskName, {}, e.systemCode, e.systemText);
    return;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    status_ = fail(FileSystemError, diskName, {}, errno, std::strerror(errno));
    return;
  }
  size_ = std::uint64_t(st.st_size);
  status_ = succeed();
}

ByteReader::~ByteReader() { close(); }

void ByteReader::close() {
  if (db_) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
  file_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int ByteReader::read(std::uint64_t offset, unsigned char* p, std::size_t n, std::size_t* got) {
  *got = 0;
  if (status_) return status_;
  if (offset >= size_) return NoRecord;
  n = std::size_t(std::min<std::uint64_t>(n, size_ - offset));
  if (file_) {
    if (file_->pMethods->xRead(file_, p, int(n), sqlite3_int64(offset)) != SQLITE_OK)
      return fail(FileSystemError, "", {}, EIO, std::strerror(EIO));
  } else {
    for (std::size_t done = 0; done < n;) {
      const ssize_t r = ::pread(fd_, p + done, n - done, off_t(offset + done));
      if (r < 0) return fail(FileSystemError, "", {}, errno, std::strerror(errno));
      if (r == 0) {
        n = done;
        break;
      }
      done += std::size_t(r);
    }
  }
  *got = n;
  return 0;
}

}  // namespace qv::db

namespace qv::db {

bool isDatabaseFile(const std::string& path) {
  static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  char head[16];
  // Never through a link, nor held up by a pipe: only a plain file is one.
  const int fd = base::openIn(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  const bool is = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head, kMagic, 16) == 0;
  ::close(fd);
  return is;
}

int checkDatabase(const std::string& path, std::string_view name, bool whole) {
  sqlite3* db = nullptr;
  std::string why;
  if (openThroughDoor(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, &db) != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : "it cannot be opened";
  } else {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, whole ? "PRAGMA integrity_check" : "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db);
    } else {
      const int rc = sqlite3_step(st);
      if (rc != SQLITE_ROW) why = sqlite3_errmsg(db);
      else if (const char* r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); !r || std::strcmp(r, "ok"))
        why = r ? r : "damaged";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  if (why.empty()) return succeed();
  return fail(FileSystemError, name, {}, EBADMSG, why);
}

int checkDatabaseIn(int folder, const std::string& path, std::string_view name) {
  const FolderHeldHere held(folder, path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/')));
  return checkDatabase(path, name);
}

}  // namespace qv::db
