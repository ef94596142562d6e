// What another account puts at a name of the folder, and the watch on the
// station user's own file and folder outside it, shared by the hostile
// tests.
#pragma once
#include <filesystem>
#include <string>

namespace qv::test {

enum class Plant { FileLink, FolderLink, Pipe, Sparse, Folder };
inline constexpr Plant kPlants[] = {Plant::FileLink, Plant::FolderLink, Plant::Pipe, Plant::Sparse, Plant::Folder};
// "a link to a file", ... for traces; label: "FileLink", ... for case names.
const char* nameOf(Plant p);
const char* labelOf(Plant p);

std::string slurp(const std::filesystem::path& path);

// Puts p at path, whatever stood there (its folder made first when it has
// none): a link to `file` or to `folder`, a named pipe, a 40 GB sparse file
// or an empty folder. False when it could not.
bool plantAt(const std::filesystem::path& path, Plant p, const std::filesystem::path& file,
             const std::filesystem::path& folder);

// Every inotify event on the user's file and folder.
class UserFilesWatch {
 public:
  UserFilesWatch(const std::filesystem::path& file, const std::filesystem::path& folder);
  ~UserFilesWatch();
  UserFilesWatch(const UserFilesWatch&) = delete;
  UserFilesWatch& operator=(const UserFilesWatch&) = delete;
  bool ok() const { return fd_ >= 0; }
  // The events since the last call.
  int events();

 private:
  int fd_ = -1;
};

}  // namespace qv::test
