// The natural size of a picture file, in pixels, without a renderer: the
// forms that fit a picture to an area need it headless as well.
#pragma once
#include <string>

namespace qv::ui {

struct PictureSize {
  int width = 0, height = 0;
};

// JPEG through libjpeg (its header only), BMP and GIF through Qt's readers.
// A blank name, a missing file or one that is no readable picture: 0 x 0.
PictureSize pictureSize(const std::string& file);

}  // namespace qv::ui
