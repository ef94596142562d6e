#include "common/safetycopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "common/audit.h"
#include "runtime/base/date.h"
#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"
#include "runtime/base/plainread.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/db/note.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

// The note the source file gets for a run, under this name.
constexpr std::string_view kNote = "underway";

// The mark holds two lines, the pos of the audit log's last record and the
// note written into the source for the run (none when there was no
// source), and is made durable with its folder entry before the run
// changes anything.
bool makeMark(const std::string& path, std::int64_t logMark, const std::string& identity) {
  base::FreshFile made;
  if (base::makeFresh(path, "-making", base::newFileMode(path), made)) return false;
  const std::string lines = std::to_string(logMark) + "\n" + identity + "\n";
  const bool written = ::write(made.fd(), lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  const bool synced = written && ::fsync(made.fd()) == 0 && made.close() == 0 &&
                      made.giveName(std::filesystem::path(path).filename().string()) == 0;
  if (!synced) made.drop();
  made.syncFolder();
  return synced;
}

struct Mark {
  std::int64_t log = -1;  // -1 when it notes no record (an older, empty mark)
  std::string identity;   // empty: names no file
  base::FileError refused;  // something other than a plain mark has its name
};

// Read as a setting is: never through a link, a pipe or an endless file.
Mark readMark(const std::string& path) {
  std::string text;
  Mark m;
  if (base::FileError e = base::readPlainFile(path, base::kSettingsCap, text); base::isRefusal(e)) {
    m.refused = std::move(e);
    return m;
  }
  std::istringstream in(text);
  std::string line;
  if (std::getline(in, line)) {
    try {
      m.log = std::stoll(line);
    } catch (...) {
      m.log = -1;
    }
    if (m.log < 0) m.log = -1;
  }
  if (std::getline(in, line)) m.identity = line;
  return m;
}

// A note no other run writes: its start and the log's place then. A file
// restored from before the run holds an earlier run's note, or none.
std::string runIdentity(std::int64_t logMark) {
  return std::to_string(base::Clock::today()) + "-" + std::to_string(base::Clock::now()) + "-" +
         std::to_string(logMark);
}

}  // namespace

SafetyCopy::SafetyCopy(db::FileHandle& source, std::string copyName) : source_(source), copy_(std::move(copyName)) {}

std::string SafetyCopy::markName() const { return copy_ + "-underway"; }

// Whether the file under the source's name is the one the mark was made
// for. When it cannot be read, nothing says otherwise: the copy is kept.
bool SafetyCopy::markedFileIsHere(const std::string& identity) {
  if (identity.empty()) return true;
  if (!db::exists(source_.name())) return false;
  const bool wasOpen = source_.isOpen();
  if (!wasOpen && db::open(source_) != 0) return true;
  std::string noted;
  const int rc = db::readNote(source_, kNote, noted);
  if (!wasOpen) db::close(source_);
  return rc != 0 || noted == identity;
}

bool SafetyCopy::noteSource(const std::string& identity) {
  const bool wasOpen = source_.isOpen();
  if (!wasOpen && db::open(source_) != 0) return false;
  const int rc = db::writeNote(source_, kNote, identity);
  if (!wasOpen) {
    const db::FileError error = db::lastError();
    db::close(source_);
    if (rc != 0) db::fail(error.code, error.file, error.key, error.systemCode, error.systemText);
  }
  return rc == 0;
}

bool SafetyCopy::take() {
  const std::string mark = db::findInFolder(markName());
  if (base::fileExists(mark)) {
    const Mark m = readMark(mark);
    // No run goes on past a mark it cannot read: it may be the only word
    // that the copy must be kept.
    if (m.refused) {
      ShowStopBox(m.refused.systemText);
      return false;
    }
    if (markedFileIsHere(m.identity)) {
      cutOff_ = true;
      logMark_ = m.log;
      ui::message("The last run of this process was cut off before it finished.||The safety copy " + copy_ +
                      " taken before that run is kept; this run finishes the process.",
                  "Please note...", ui::Icon::Exclamation);
      return true;
    }
    // Made for a file that is no longer here: this run starts afresh.
  }
  logMark_ = LastAuditRecordPos();
  // The note goes in first and the copy carries it: a run cut off before
  // its mark, run again, writes the same note and copies the same bytes;
  // the copy put back under the source's name is the file as it was before
  // the run, and the mark rightly stands for it.
  // No source yet: nothing to keep (the run makes the file empty).
  const bool source = db::exists(source_.name());
  const std::string identity = source ? runIdentity(logMark_) : std::string();
  if (source && (!noteSource(identity) || db::copy(source_.name(), copy_) != 0)) {
    ShowStopBox(LastFileErrorText());
    return false;
  }
  if (!makeMark(mark, logMark_, identity)) {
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
  if (db::reset(log, db::Position{logMark_, -1, {}}, false) == 0)
    while (!found && db::next(log) == 0) found = log.WARNINGSTRG.str() == action;
  db::close(log);
  return found;
}

void SafetyCopy::done() {
  const std::string mark = db::findInFolder(markName());
  if (base::fileExists(mark)) base::removeFile(mark);
}

}  // namespace qv
