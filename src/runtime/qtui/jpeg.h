// JPEG pictures through libjpeg (member photos, window backgrounds).
#pragma once
#include <QImage>
#include <string>

namespace qv::qtui {

// The decoded picture, or a null image when the file is missing or is not
// a JPEG libjpeg can read.
QImage loadJpeg(const std::string& file);
QImage decodeJpeg(const unsigned char* data, std::size_t size);

}  // namespace qv::qtui
