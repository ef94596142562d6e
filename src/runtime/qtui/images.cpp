#include <QFile>
#include <QImage>
#include <map>

#include "runtime/qtui/jpeg.h"
#include "runtime/qtui/views.h"
#include "runtime/ui/pictures.h"

namespace qv::qtui {

namespace {

bool isJpeg(const QByteArray& head) {
  return head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
         static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF;
}

QImage loadOne(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = f.readAll();
  if (isJpeg(bytes))
    return decodeJpeg(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
  QImage img;
  img.loadFromData(bytes);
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
  QImage img = stamp.path.empty() ? QImage() : loadOne(qs(stamp.path));
  if (cache.size() > 256) cache.clear();
  cache[file] = Seen{std::move(stamp), img};
  return img;
}

}  // namespace qv::qtui
