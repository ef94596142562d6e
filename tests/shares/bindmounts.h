// Two stations through user-space file systems (bindfs) over one folder, as
// two machines reach a share: the kernel keeps each mount's locks apart.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qv::sharetest {

// Whether this machine can mount a user-space file system at all.
inline bool canBindMount() {
  return ::access("/dev/fuse", R_OK | W_OK) == 0 && std::system("command -v bindfs >/dev/null 2>&1") == 0;
}

// Mounts of one folder, unmounted when it goes.
struct BindMounts {
  std::vector<std::string> at;
  BindMounts() = default;
  BindMounts(const BindMounts&) = delete;
  BindMounts& operator=(const BindMounts&) = delete;
  ~BindMounts() {
    for (const auto& m : at) (void)!std::system(("fusermount -u -z " + m + " 2>/dev/null").c_str());
  }
  // Mounts `folder` at `mountPoint` (with the file system's `options`, as
  // for `-o`); false when bindfs cannot.
  bool mount(const std::string& folder, const std::string& mountPoint, const std::string& options = {}) {
    const std::string o = options.empty() ? "" : " -o " + options;
    if (std::system(("bindfs" + o + " " + folder + " " + mountPoint + " 2>/dev/null").c_str()) != 0) return false;
    at.push_back(mountPoint);
    return true;
  }
};

}  // namespace qv::sharetest
