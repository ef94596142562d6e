#include <QImage>
#include <map>

#include "runtime/qtui/jpeg.h"
#include "runtime/qtui/views.h"
#include "runtime/ui/pictures.h"

namespace qv::qtui {

namespace {

QImage loadOne(const std::string& path) {
  // A compiled-in picture is the program's own.
  if (!path.empty() && path.front() == ':') {
    QImage img;
    img.load(QString::fromStdString(path));
    return img;
  }
  // A file: only a plain one of a picture's size, checked before decoding.
  ui::PictureFile file;
  if (!ui::readPictureFile(path, file).empty()) return {};
  const auto* data = reinterpret_cast<const unsigned char*>(file.bytes.data());
  if (file.jpeg) return decodeJpeg(data, file.bytes.size());
  QImage img;
  img.loadFromData(data, static_cast<int>(file.bytes.size()));
  return img;
}

}  // namespace

QImage loadImage(const std::string& file) {
  if (file.empty()) return {};
  // Pictures repeat (list icons on every row): keep the ones seen, each
  // with what identifies its version, so that a picture file changed on
  // disk (a member's new photo under the old name) is read again.
  struct Seen {
    ui::PictureStamp stamp;
    QImage image;
  };
  static std::map<std::string, Seen> cache;
  auto it = cache.find(file);
  if (it != cache.end()) {
    // A compiled-in picture never changes; a file found before is looked
    // at where it was found, without searching its folder again.
    const ui::PictureStamp& seen = it->second.stamp;
    if (!seen.path.empty() && (seen.path.front() == ':' || ui::pictureStamp(seen.path) == seen))
      return it->second.image;
  }
  ui::PictureStamp stamp = ui::pictureStamp(file);
  QImage img = stamp.path.empty() ? QImage() : loadOne(stamp.path);
  if (cache.size() > 256) cache.clear();
  cache[file] = Seen{std::move(stamp), img};
  return img;
}

}  // namespace qv::qtui
