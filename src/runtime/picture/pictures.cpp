/*
 * Finds a picture by name, checks it and decodes it, whether it is compiled into the program or a
 * file on disk. picturePath turns a name into a real path or a ":/" path, and that first character
 * decides the route from then on. A file goes through readPictureFile, which reads its bytes,
 * takes the size from the header and applies the pixel limit, so decodePicture works on bytes
 * already measured. A PictureBudget sits between those two steps in loadPicture and carries its
 * count from one picture to the next. Failures come back as an empty path, a 0 x 0 size, a null
 * image or a reason in words.
 */
#include "runtime/picture/pictures.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QResource>
#include <QString>

#include "runtime/base/folder.h"
#include "runtime/base/infolder.h"
#include "runtime/base/plainread.h"
#include "runtime/picture/jpeg.h"

// Outside any namespace, as Qt's resource initializer must be; the
// pictures are compiled into this static library, so they are registered by
// hand (the linker would drop an initializer nothing refers to).
static void initPictureResources() {
  Q_INIT_RESOURCE(icons);
  Q_INIT_RESOURCE(wallpapers);
}

namespace qv::pictures {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Cuts at either kind of slash: "pics\Exit.ico" gives "Exit.ico". A name ending in a slash gives
// "", which compiledIn answers with "".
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
    // An empty name would ask for ":/", the root of the resources and not a picture.
    if (!n.empty() && QResource(qs(path)).isValid()) return path;
  }
  return {};
}

// A plain file at the name, looked at beneath its folder: a link there is
// no picture file (readPictureFile would refuse it).
bool isFile(const std::string& path, struct stat& st) {
  // O_PATH gives a handle good for fstat without opening the contents, so a pipe at this name
  // cannot make the call wait. When this fails st is left unfilled, so callers use it only after
  // true.
  const int fd = base::openIn(path, O_PATH);
  if (fd < 0) return false;
  const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return plain;
}

// A JPEG's size from its header, through the same library that decodes
// the program's photos.
struct JpegError {
  // Must stay the first member: libjpeg hands back a pointer to it, which onJpegError casts to the
  // whole JpegError to reach jump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool isJpeg(const std::string& bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

PictureSize jpegSize(const std::string& bytes) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = onJpegError;
  PictureSize size;
  // An error in the calls below lands here a second time with 1 and skips the block. size is set
  // only after the last call that can fail, so it is then still 0 x 0.
  if (setjmp(error.jump) == 0) {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
      size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  }
  // Reached after success and after a jump alike, so libjpeg's memory is released either way.
  jpeg_destroy_decompress(&info);
  return size;
}

// The size the header shows, without decoding the picture.
PictureSize headerSize(const std::string& bytes) {
  if (isJpeg(bytes)) return jpegSize(bytes);
  // Wraps the bytes without copying them, so they must outlive the buffer and the reader.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return {};
  return {size.width(), size.height()};
}

}  // namespace

void registerPictures() {
  static const bool once = (initPictureResources(), true);
  (void)once;
}

std::string picturePath(std::string_view name) {
  registerPictures();
  if (name.empty()) return {};
  // Never looks on disk, and drops any folder: "~icons/Exit.ico" tries ":/Exit.ico", then
  // ":/exit.ico".
  if (name.front() == '~') return compiledIn(fileNameOf(name.substr(1)));
  if (name.front() == ':') return QResource(qs(name)).isValid() ? std::string(name) : std::string();
  const std::string real = base::resolveName(name);
  struct stat st;
  if (isFile(real, st)) return real;
  return compiledIn(fileNameOf(name));
}

PictureStamp pictureStamp(std::string_view name) {
  PictureStamp s;
  s.path = picturePath(name);
  struct stat st;
  // A compiled-in or missing picture keeps modified 0 and bytes -1, so such stamps differ by path
  // alone; an empty file has bytes 0.
  if (!s.path.empty() && s.path.front() != ':' && isFile(s.path, st)) {
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.bytes = static_cast<std::int64_t>(st.st_size);
  }
  return s;
}

std::string readPictureFile(std::string_view path, PictureFile& out, std::uint64_t cap) {
  out = PictureFile();
  base::FileId id;
  base::FileError e = base::readPlainFile(path, cap, out.bytes, &id);
  if (!e) {
    out.device = id.device;
    out.inode = id.inode;
    out.jpeg = isJpeg(out.bytes);
    out.size = headerSize(out.bytes);
    // Widened before multiplying, since a header may claim 100000 x 100000, which overflows an
    // int. 6000 x 4000 is exactly the limit and passes.
    const long long pixels = static_cast<long long>(out.size.width) * out.size.height;
    if (out.size.empty() || pixels > kMaxPicturePixels) {
      e = base::FileError::fromErrno(EFBIG);
      e.systemText = std::string(path) + (out.size.empty() ? " is no picture this program reads"
                                                            : " is larger than " + std::to_string(kMaxPicturePixels) +
                                                                  " pixels; it is not shown");
    }
  }
  if (!e) return {};
  // The size outlives the reset, so a caller can tell a picture that is too large (size set) from
  // one that could not be read as a picture (0 x 0).
  const PictureSize size = out.size;
  out = PictureFile();
  out.size = size;
  if (base::isRefusal(e)) base::noteRefusal(e);
  return e.systemText.empty() ? std::string(path) + ": " + e.describe() : e.systemText;
}

bool PictureBudget::take(std::string_view name, const PictureFile& file) {
  // Keyed by device and inode, so one file reached under two names is charged once.
  return take(std::to_string(file.device) + ":" + std::to_string(file.inode), name, file.size);
}

bool PictureBudget::take(const std::string& key, std::string_view name, PictureSize size) {
  if (taken_.count(key)) return true;
  // Negative sides count as 0, as the unsigned cast would make them huge. A 6000 x 4000 picture
  // costs 96,000,000 bytes, so the default 268,435,456 holds two and refuses a third. A refusal
  // spends nothing, and a smaller picture may still fit later.
  const std::uint64_t bytes = std::uint64_t(std::max(size.width, 0)) * std::uint64_t(std::max(size.height, 0)) * 4;
  std::string why;
  if (pictures_ <= 0)
    why = "more than " + std::to_string(kBudgetPictures) + " pictures together";
  else if (bytes > bytes_)
    why = "the pictures together would take more than " + std::to_string(kBudgetBytes >> 20) + " MB";
  if (why.empty()) {
    taken_.insert(key);
    --pictures_;
    bytes_ -= bytes;
    return true;
  }
  leftOut_.push_back(std::string(name) + " (" + why + ")");
  base::FileError e = base::FileError::fromErrno(EFBIG);
  e.systemText = std::string(name) + " is left out: " + why;
  base::noteRefusal(e);
  return false;
}

QImage decodePicture(const PictureFile& file) {
  const auto* data = reinterpret_cast<const unsigned char*>(file.bytes.data());
  if (file.jpeg) return decodeJpeg(data, file.bytes.size());
  QImage img;
  img.loadFromData(data, static_cast<int>(file.bytes.size()));
  return img;
}

QImage loadPicture(std::string_view path, PictureBudget* budget) {
  registerPictures();
  if (path.empty()) return {};
  // A compiled-in picture is the program's own.
  if (path.front() == ':') return QImage(qs(path));
  // A file: only a plain one of a picture's size, checked before decoding.
  PictureFile file;
  if (!readPictureFile(path, file).empty()) return {};
  // Asked after reading, which supplies the size and file identity, and before decoding, which
  // takes the memory being budgeted.
  if (budget && !budget->take(path, file)) return {};
  return decodePicture(file);
}

PictureSize pictureSize(std::string_view name) {
  const std::string path = picturePath(name);
  if (path.empty()) return {};
  if (path.front() != ':') {
    PictureFile file;
    // Holds to the same limits as loading: a file that would be refused there measures 0 x 0 here,
    // even if its header shows a size.
    return readPictureFile(path, file).empty() ? file.size : PictureSize{};
  }
  // The reader looks at the header only, and needs no screen.
  QImageReader reader(qs(path));
  const QSize size = reader.size();
  if (size.isValid() && !size.isEmpty()) return {size.width(), size.height()};
  // Some formats tell their size only by decoding.
  const QImage img = reader.read();
  if (img.isNull()) return {};
  return {img.width(), img.height()};
}

}  // namespace qv::pictures
