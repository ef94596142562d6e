#include <QImage>
#include <map>

#include "runtime/picture/pictures.h"
#include "runtime/qtui/views.h"

namespace qv::qtui {

QImage loadImage(const std::string& file, pictures::PictureBudget* budget) {
  if (file.empty()) return {};
  // Pictures repeat (list icons on every row): keep the ones seen, each
  // with what identifies its version, so that a picture file changed on
  // disk (a member's new photo under the old name) is read again. What is
  // kept is bounded as one window's pictures are.
  struct Seen {
    pictures::PictureStamp stamp;
    QImage image;
  };
  static std::map<std::string, Seen> cache;
  static std::uint64_t kept = 0;
  auto taken = [&](const Seen& seen) {
    if (!budget || seen.image.isNull() || seen.stamp.path.front() == ':') return true;
    return budget->take(seen.stamp.path, seen.stamp.path, {seen.image.width(), seen.image.height()});
  };
  auto it = cache.find(file);
  if (it != cache.end()) {
    // A compiled-in picture never changes; a file found before is looked
    // at where it was found, without searching its folder again.
    const pictures::PictureStamp& seen = it->second.stamp;
    if (!seen.path.empty() && (seen.path.front() == ':' || pictures::pictureStamp(seen.path) == seen))
      return taken(it->second) ? it->second.image : QImage();
  }
  pictures::PictureStamp stamp = pictures::pictureStamp(file);
  QImage img = stamp.path.empty() ? QImage() : pictures::loadPicture(stamp.path, budget);
  const std::uint64_t bytes = static_cast<std::uint64_t>(img.sizeInBytes());
  if (cache.size() > 256 || kept + bytes > pictures::kBudgetBytes) {
    cache.clear();
    kept = 0;
  }
  kept += bytes;
  cache[file] = Seen{std::move(stamp), img};
  return img;
}

}  // namespace qv::qtui
