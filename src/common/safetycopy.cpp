#include "common/safetycopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/audit.h"
#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

// The mark holds one line, the pos of the audit log's last record, and is
// made durable with its folder entry before the run changes anything.
bool makeMark(const std::string& path, std::int64_t logMark) {
  const unsigned access = base::newFileMode(path);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, access);
  if (fd < 0) return false;
  base::setFileMode(fd, access);
  const std::string line = std::to_string(logMark) + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const bool synced = written && ::fsync(fd) == 0;
  ::close(fd);
  const std::string folder = std::filesystem::path(path).parent_path().string();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return synced;
}

// What a mark notes: -1 when it notes nothing (an older, empty mark).
std::int64_t markedLog(const std::string& path) {
  std::ifstream in(path);
  std::int64_t pos = -1;
  if (!(in >> pos) || pos < 0) return -1;
  return pos;
}

// The pos of the audit log's last record: 0 when there is none, -1 when
// the log cannot be read. Records added later have higher ones (pos is
// never used twice).
std::int64_t lastLogRecord() {
  db::File<LOG> log;
  if (!db::exists(log.name())) return 0;
  if (OpenAuditLog(log) != 0) return -1;
  db::set(log);
  const int rc = db::previous(log);
  const std::int64_t pos = rc == 0 ? db::position(log).pos : rc == db::NoRecord ? 0 : -1;
  db::close(log);
  return pos;
}

}  // namespace

SafetyCopy::SafetyCopy(std::string source, std::string copyName)
    : source_(std::move(source)), copy_(std::move(copyName)) {}

std::string SafetyCopy::markName() const { return copy_ + "-underway"; }

bool SafetyCopy::take() {
  const std::string mark = db::findInFolder(markName());
  if (base::fileExists(mark)) {
    cutOff_ = true;
    logMark_ = markedLog(mark);
    ui::message("The last run of this process was cut off before it finished.||The safety copy " + copy_ +
                    " taken before that run is kept; this run finishes the process.",
                "Please note...", ui::Icon::Exclamation);
    return true;
  }
  // No source yet: nothing to keep (the run makes the file empty).
  if (db::exists(source_) && db::copy(source_, copy_) != 0) {
    ShowStopBox(LastFileErrorText());
    return false;
  }
  logMark_ = lastLogRecord();
  if (!makeMark(mark, logMark_)) {
    const int err = errno;
    db::fail(db::FileSystemError, markName(), {}, err, std::strerror(err));
    ShowStopBox(LastFileErrorText());
    return false;
  }
  return true;
}

bool SafetyCopy::recordedSince(std::string_view action) const {
  if (logMark_ < 0) return false;
  db::File<LOG> log;
  if (!db::exists(log.name()) || OpenAuditLog(log) != 0) return false;
  bool found = false;
  if (db::reset(log, db::Position{.pos = logMark_}, false) == 0)
    while (!found && db::next(log) == 0) found = log.WARNINGSTRG.str() == action;
  db::close(log);
  return found;
}

void SafetyCopy::done() {
  const std::string mark = db::findInFolder(markName());
  if (base::fileExists(mark)) base::removeFile(mark);
}

}  // namespace qv
