/*
 * Measures a picture by resolving its name to a path, letting the first three bytes choose between
 * libjpeg and Qt, and taking the size from the header where the format allows. An unreadable
 * picture comes back as 0 x 0, not as an error. The JPEG path leaves libjpeg by a long jump.
 */
#include "runtime/ui/picturesize.h"

#include <jpeglib.h>

#include <QImageReader>
#include <QString>
#include <csetjmp>
#include <cstdio>
#include <fstream>

#include "runtime/base/folder.h"

namespace qv::ui {

namespace {

// mgr stays the first member: libjpeg hands back a pointer to it, which onJpegError casts to the
// whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg's own error_exit ends the process, and its callers do not expect a return.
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
  // Reached after a good header and after a jump alike.
  jpeg_destroy_decompress(&info);
  std::fclose(in);
  return size;
}

}  // namespace

PictureSize pictureSize(const std::string& file) {
  if (file.empty()) return {};
  std::string path = base::resolveName(file);
  if (isJpeg(path)) return jpegSize(path);
  QImageReader reader(QString::fromStdString(path));
  QSize s = reader.size();
  if (!s.isValid()) {
    // Readers that cannot tell the size without decoding.
    QImage img = reader.read();
    if (img.isNull()) return {};
    s = img.size();
  }
  return {s.width(), s.height()};
}

}  // namespace qv::ui
