#include "runtime/report/pages.h"

namespace qv::report {

std::string RichLine::plain() const {
  std::string s;
  for (const auto& r : runs) s += r.text;
  return s;
}

int PageQueue::internFont(const Font& f) {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == f) return static_cast<int>(i);
  fonts_.push_back(f);
  return static_cast<int>(fonts_.size()) - 1;
}

int PageQueue::internBand(std::string_view name) {
  for (std::size_t i = 0; i < bandNames_.size(); ++i)
    if (bandNames_[i] == name) return static_cast<int>(i);
  bandNames_.emplace_back(name);
  return static_cast<int>(bandNames_.size()) - 1;
}

int PageQueue::internImage(std::string_view file) {
  for (std::size_t i = 0; i < images_.size(); ++i)
    if (images_[i] == file) return static_cast<int>(i);
  images_.emplace_back(file);
  return static_cast<int>(images_.size()) - 1;
}

int PageQueue::addBlock(std::shared_ptr<const RichBlock> b) {
  blocks_.push_back(std::move(b));
  return static_cast<int>(blocks_.size()) - 1;
}

void PageQueue::clear() {
  pages_.clear();
  blocks_.clear();
  images_.clear();
}

}  // namespace qv::report
