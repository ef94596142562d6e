// Pictures named by windows (icons, toolbar buttons, backgrounds, member
// photos): where they are and how big, without a screen.
//
// A name beginning with "~" is one of the program's own pictures, compiled
// in ("~exit.ico"). Any other name is a file, found whatever the case of its
// folder and file names; when there is no such file, a compiled-in picture
// of the same file name stands in (the windows name our own pictures either
// way, in either case).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/base/infolder.h"

namespace qv::ui {

// Makes the compiled-in pictures reachable (idempotent). Every function
// below calls it; a renderer that reads the pictures itself calls it first.
void registerPictures();

// The path a picture is read from: a file path, or ":/name" for a
// compiled-in picture; "" when there is none.
std::string picturePath(std::string_view name);

// What identifies one version of a picture: its path, and for a file its
// modification time and size, so that a file changed on disk is read again.
struct PictureStamp {
  std::string path;
  std::int64_t modified = 0;  // nanoseconds
  std::int64_t bytes = -1;
  friend bool operator==(const PictureStamp&, const PictureStamp&) = default;
};
PictureStamp pictureStamp(std::string_view name);

// The picture's natural size in pixels, read from its header without
// decoding it; 0 x 0 for a blank name, a missing file or one that is no
// picture this program can read.
struct PictureSize {
  int width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};
PictureSize pictureSize(std::string_view name);

// A picture file's bytes, read only when it is a plain file of at most
// base::kPictureCap bytes whose header shows a size of at most
// kMaxPicturePixels: a file others may name (a background in the shared
// settings, a member's photo, a letter's picture) could be a pipe, a link
// to a private file, or a small file that decodes to gigabytes.
inline constexpr long long kMaxPicturePixels = 24'000'000;
struct PictureFile {
  std::string bytes;
  PictureSize size;
  bool jpeg = false;
  std::uint64_t device = 0, inode = 0;  // the file it was read from: one file named twice is one picture
};
// "" when read into out; else why it is left out, naming the file (noted
// once on the error output: the run goes on without the picture).
std::string readPictureFile(std::string_view path, PictureFile& out, std::uint64_t cap = base::kPictureCap);

}  // namespace qv::ui
