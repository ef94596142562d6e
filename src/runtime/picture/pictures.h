// Pictures named by windows, reports and letters (icons, toolbar buttons,
// backgrounds, member photos, a letter's pictures): where they are, how big,
// read and decoded, without a screen. The one place a picture file is read:
// below both the windows and the report engine.
//
// A name beginning with "~" is one of the program's own pictures, compiled
// in ("~exit.ico"). Any other name is a file, found whatever the case of its
// folder and file names; when there is no such file, a compiled-in picture
// of the same file name stands in (the windows name our own pictures either
// way, in either case).
#pragma once
#include <QImage>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/infolder.h"

namespace qv::pictures {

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

// What all the pictures of one letter, report or window may take together:
// each is under its own caps, but many of them (thirty different pictures
// just under the pixel cap) would still take gigabytes once decoded. Each
// picture is counted once (by its file) at its decoded size, four bytes a
// pixel; one past the budget is left out, kept in leftOut() and said once
// on the error output.
inline constexpr int kBudgetPictures = 64;
inline constexpr std::uint64_t kBudgetBytes = std::uint64_t(256) << 20;
class PictureBudget {
 public:
  explicit PictureBudget(int pictures = kBudgetPictures, std::uint64_t bytes = kBudgetBytes)
      : pictures_(pictures), bytes_(bytes) {}
  // Whether the picture read into `file` from `name` may be decoded: true
  // for one taken before.
  bool take(std::string_view name, const PictureFile& file);
  // The same for a picture decoded already (kept by a cache), known by
  // `key`, one file's own (its path, or device and inode).
  bool take(const std::string& key, std::string_view name, PictureSize size);
  // "name (why)" for each picture left out, in the order they were met.
  const std::vector<std::string>& leftOut() const { return leftOut_; }

 private:
  int pictures_;
  std::uint64_t bytes_;
  std::set<std::string> taken_;
  std::vector<std::string> leftOut_;
};

// The picture decoded: a JPEG through libjpeg, any other through Qt's
// readers; a null image when it decodes to nothing.
QImage decodePicture(const PictureFile& file);
// The picture at `path` (a file path, or ":/name" for a compiled-in one,
// as picturePath gives) read and decoded: a file through readPictureFile
// and, with a budget, only while it lasts. A null image when there is none
// or it is left out.
QImage loadPicture(std::string_view path, PictureBudget* budget = nullptr);

}  // namespace qv::pictures
