#include "runtime/report/pages.h"

#include <mutex>

namespace qv::report {

namespace {

// Buffers of discarded pages, kept up to a bound for the next pages.
struct PagePool {
  static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
  std::mutex m;
  std::vector<Page> pages;
  std::size_t bytes = 0;
};

PagePool& pool() {
  // Never destroyed: a queue with static storage (a preview kept for the
  // run) gives its pages back after the statics made later are gone.
  static PagePool* p = new PagePool;
  return *p;
}

std::size_t bytesOf(const Page& p) { return p.ops.capacity() * sizeof(Op) + p.strings.capacity(); }

void recycle(std::vector<Page>& pages) {
  PagePool& p = pool();
  std::lock_guard lock(p.m);
  for (Page& page : pages) {
    const std::size_t b = bytesOf(page);
    if (b == 0 || p.bytes + b > PagePool::kMaxBytes) continue;
    page.ops.clear();
    page.strings.clear();
    page.number = 0;
    p.bytes += b;
    p.pages.push_back(std::move(page));
  }
  pages.clear();
}

}  // namespace

Page recycledPage() {
  PagePool& p = pool();
  std::lock_guard lock(p.m);
  if (p.pages.empty()) return Page{};
  Page page = std::move(p.pages.back());
  p.pages.pop_back();
  p.bytes -= bytesOf(page);
  return page;
}

PageQueue::~PageQueue() { recycle(pages_); }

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

PageQueue PageQueue::sheets(const std::vector<int>& indexes) const {
  PageQueue out;
  out.pageWidth_ = pageWidth_;
  out.pageHeight_ = pageHeight_;
  out.reportPages_ = reportPages();
  out.fonts_ = fonts_;
  out.bandNames_ = bandNames_;
  out.images_ = images_;
  out.blocks_ = blocks_;  // shared, not copied
  out.pages_.reserve(indexes.size());
  for (int i : indexes) out.pages_.push_back(page(i));
  return out;
}

void PageQueue::clear() {
  recycle(pages_);
  blocks_.clear();
  images_.clear();
}

}  // namespace qv::report
