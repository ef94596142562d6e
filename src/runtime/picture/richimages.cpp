#include "runtime/picture/richimages.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextBlock>
#include <QTextFragment>
#include <QUrl>
#include <cerrno>

#include "runtime/base/plainread.h"
#include "runtime/picture/pictures.h"

namespace qv::pictures {

namespace {

// The file a name in the text stands for, or "" for a name the text engine
// answers without a file (a picture compiled into the program, data in the
// name itself).
std::string fileOf(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == "qrc" || scheme == "data") return {};
  if (scheme == "file") return url.toLocalFile().toStdString();
  const QString path = url.toString(QUrl::PreferLocalFile);
  if (path.startsWith(':')) return {};
  return path.toStdString();
}

// Why the file is left out, or "" when it is read (into *bytes).
std::string whyLeftOut(const std::string& file, std::string* bytes = nullptr) {
  std::string read;
  const base::FileError e = base::readPlainFile(file, kMaxRichImageBytes, bytes ? *bytes : read);
  if (e.systemCode == EINVAL) return "not a plain file";
  if (e.systemCode == EFBIG) return "larger than " + std::to_string(kMaxRichImageBytes >> 20) + " MB";
  if (e) return e.systemCode == ELOOP ? "a link" : e.describe();
  if (bytes) return {};
  PictureFile picture;
  if (!readPictureFile(file, picture, kMaxRichImageBytes).empty())
    return picture.size.empty() ? "no picture" : "larger than " + std::to_string(kMaxPicturePixels) + " pixels";
  return {};
}

}  // namespace

QVariant GuardedTextDocument::loadResource(int type, const QUrl& name) {
  const std::string file = fileOf(name);
  if (file.empty()) return QTextDocument::loadResource(type, name);
  if (type == QTextDocument::ImageResource) {
    PictureFile picture;
    if (readPictureFile(file, picture, kMaxRichImageBytes).empty() && budget_.take(file, picture)) {
      auto [at, fresh] = decoded_.try_emplace({picture.device, picture.inode});
      if (fresh) at->second = decodePicture(picture);
      if (!at->second.isNull()) return at->second;
    }
    QImage none(1, 1, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    return none;
  }
  std::string bytes;
  if (whyLeftOut(file, &bytes).empty() && !bytes.empty())
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // Anything but an empty answer: on an empty one the engine would read
  // the file itself.
  if (type == QTextDocument::ImageResource) {
    QImage none(1, 1, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    return none;
  }
  return QString(" ");
}

std::vector<std::string> richImagesLeftOut(std::string_view html) {
  const QString source = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
  std::vector<std::string> out;
  if (!Qt::mightBeRichText(source)) return out;
  GuardedTextDocument doc;
  doc.setHtml(source);
  PictureBudget budget;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!f.isImageFormat()) continue;
      const QString name = f.toImageFormat().name();
      const std::string file = fileOf(QUrl(name));
      if (file.empty()) continue;
      if (const std::string why = whyLeftOut(file); !why.empty()) {
        out.push_back(name.toStdString() + " (" + why + ")");
        continue;
      }
      // Each a plain picture, but past what the text's pictures may take
      // together, as the editor meets them.
      PictureFile picture;
      if (readPictureFile(file, picture, kMaxRichImageBytes).empty() && !budget.take(name.toStdString(), picture))
        out.push_back(budget.leftOut().back());
    }
  return out;
}

}  // namespace qv::pictures
