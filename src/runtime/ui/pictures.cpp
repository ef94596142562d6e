#include "runtime/ui/pictures.h"

#include <jpeglib.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>

#include <QFile>
#include <QImageReader>
#include <QString>

#include "runtime/base/folder.h"

// Outside any namespace, as Qt's resource initializer must be; the
// pictures are compiled into this static library, so they are registered by
// hand (the linker would drop an initializer nothing refers to).
static void initPictureResources() {
  Q_INIT_RESOURCE(icons);
  Q_INIT_RESOURCE(wallpapers);
}

namespace qv::ui {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string fileNameOf(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A compiled-in picture of this file name, as named or in lower case.
std::string compiledIn(std::string_view fileName) {
  for (const std::string& n : {std::string(fileName), lower(std::string(fileName))}) {
    const std::string path = ":/" + n;
    if (!n.empty() && QFile::exists(qs(path))) return path;
  }
  return {};
}

bool isFile(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A JPEG's size from its header, through the same library that decodes
// the program's photos.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool isJpeg(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[3] = {};
  in.read(reinterpret_cast<char*>(head), 3);
  return in.gcount() == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

PictureSize jpegSize(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return {};
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = onJpegError;
  PictureSize size;
  if (setjmp(error.jump) == 0) {
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
      size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  }
  jpeg_destroy_decompress(&info);
  std::fclose(in);
  return size;
}

}  // namespace

void registerPictures() {
  static const bool once = (initPictureResources(), true);
  (void)once;
}

std::string picturePath(std::string_view name) {
  registerPictures();
  if (name.empty()) return {};
  if (name.front() == '~') return compiledIn(fileNameOf(name.substr(1)));
  if (name.front() == ':') return QFile::exists(qs(name)) ? std::string(name) : std::string();
  const std::string real = base::resolveName(name);
  struct stat st;
  if (isFile(real, st)) return real;
  return compiledIn(fileNameOf(name));
}

PictureStamp pictureStamp(std::string_view name) {
  PictureStamp s;
  s.path = picturePath(name);
  struct stat st;
  if (!s.path.empty() && s.path.front() != ':' && isFile(s.path, st)) {
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.bytes = static_cast<std::int64_t>(st.st_size);
  }
  return s;
}

PictureSize pictureSize(std::string_view name) {
  const std::string path = picturePath(name);
  if (path.empty()) return {};
  if (path.front() != ':' && isJpeg(path)) return jpegSize(path);
  // The reader looks at the header only, and needs no screen.
  QImageReader reader(qs(path));
  const QSize size = reader.size();
  if (size.isValid() && !size.isEmpty()) return {size.width(), size.height()};
  // Some formats tell their size only by decoding.
  const QImage img = reader.read();
  if (img.isNull()) return {};
  return {img.width(), img.height()};
}

}  // namespace qv::ui
