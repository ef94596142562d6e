#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <map>

#include "runtime/base/folder.h"
#include "runtime/qtui/jpeg.h"
#include "runtime/qtui/views.h"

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
  // Pictures repeat (list icons on every row): keep the ones seen.
  static std::map<std::string, QImage> cache;
  auto it = cache.find(file);
  if (it != cache.end()) return it->second;
  QString name = qs(file);
  QImage img;
  if (name.startsWith(':')) {
    img = loadOne(name);
  } else {
    // Folder and file names are matched whatever their case.
    QString real = qs(base::resolveName(file));
    if (QFileInfo::exists(real)) img = loadOne(real);
    // Our own pictures are stored under lower-case names; the windows may
    // spell them either way.
    if (img.isNull()) img = loadOne(QStringLiteral(":/") + QFileInfo(name).fileName());
    if (img.isNull()) img = loadOne(QStringLiteral(":/") + QFileInfo(name).fileName().toLower());
  }
  if (cache.size() > 256) cache.clear();
  cache[file] = img;
  return img;
}

}  // namespace qv::qtui
