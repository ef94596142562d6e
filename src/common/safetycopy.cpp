#include "common/safetycopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/audit.h"
#include "runtime/base/folder.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

// The mark is an empty file, made durable with its folder entry before the
// run changes anything.
bool makeMark(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  const std::string folder = std::filesystem::path(path).parent_path().string();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return synced;
}

}  // namespace

SafetyCopy::SafetyCopy(std::string source, std::string copyName)
    : source_(std::move(source)), copy_(std::move(copyName)) {}

std::string SafetyCopy::markName() const { return copy_ + "-underway"; }

bool SafetyCopy::take() {
  const std::string mark = db::findInFolder(markName());
  if (base::fileExists(mark)) {
    cutOff_ = true;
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
  if (!makeMark(mark)) {
    const int err = errno;
    db::fail(db::FileSystemError, markName(), {}, err, std::strerror(err));
    ShowStopBox(LastFileErrorText());
    return false;
  }
  return true;
}

void SafetyCopy::done() {
  const std::string mark = db::findInFolder(markName());
  if (base::fileExists(mark)) base::removeFile(mark);
}

}  // namespace qv
