// JPEG pictures through libjpeg (member photos, window backgrounds).
#pragma once
#include <QImage>
#include <cstddef>

namespace qv::pictures {

// The decoded picture, or a null image when the bytes are not a JPEG
// libjpeg can read.
QImage decodeJpeg(const unsigned char* data, std::size_t size);

}  // namespace qv::pictures
