#include "common/checklist.h"

#include <algorithm>

namespace qv {

ui::Control& CheckList::box(ui::Within where, std::string id, std::string_view text) {
  std::uint8_t& value = values_.emplace_back(0);
  return where.check(std::move(id), text, value);
}

void CheckList::light(ui::Within where, int x, int y, int width, int height) {
  where.image(kRedLight, kRedLightPicture).at(x, y, width, height);
  where.image(kGreenLight, kGreenLightPicture).at(x, y, width, height).hide();
  light_ = true;
}

bool CheckList::ticked() const {
  return !values_.empty() && std::all_of(values_.begin(), values_.end(), [](std::uint8_t v) { return v != 0; });
}

void CheckList::update(ui::Window& w) const {
  const bool go = ticked();
  w[button_].enable(go);
  if (light_) {
    w[kRedLight].hide(go);
    w[kGreenLight].hide(!go);
  }
}

}  // namespace qv
