#include "runtime/report/pages.h"

#include <algorithm>
#include <cassert>
#include <mutex>

namespace qv::report {

namespace {

// Standard chunks: a page that needs more takes a larger chunk of its own,
// which is not kept for reuse.
constexpr std::size_t kOpsPerChunk = 1024;
constexpr std::size_t kTextPerChunk = 16 * 1024;

// Chunks of discarded queues, kept up to a bound for the next pages.
struct ChunkPool {
  static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
  std::mutex m;
  std::vector<std::vector<Op>> ops;
  std::vector<std::string> texts;
  std::vector<std::vector<PageQueue::Entry>> indexes;  // of pages
  std::size_t bytes = 0;
};

ChunkPool& pool() {
  // Never destroyed: a queue with static storage (a preview kept for the
  // run) gives its chunks back after the statics made later are gone.
  static ChunkPool* p = new ChunkPool;
  return *p;
}

constexpr std::size_t kOpChunkBytes = kOpsPerChunk * sizeof(Op);

std::vector<Op> opChunk(std::size_t atLeast) {
  if (atLeast <= kOpsPerChunk) {
    ChunkPool& p = pool();
    std::lock_guard lock(p.m);
    if (!p.ops.empty()) {
      std::vector<Op> c = std::move(p.ops.back());
      p.ops.pop_back();
      p.bytes -= kOpChunkBytes;
      return c;
    }
  }
  std::vector<Op> c;
  c.reserve(std::max(atLeast, kOpsPerChunk));
  return c;
}

std::string textChunk(std::size_t atLeast) {
  if (atLeast <= kTextPerChunk) {
    ChunkPool& p = pool();
    std::lock_guard lock(p.m);
    if (!p.texts.empty()) {
      std::string c = std::move(p.texts.back());
      p.texts.pop_back();
      p.bytes -= kTextPerChunk;
      return c;
    }
  }
  std::string c;
  c.reserve(std::max(atLeast, kTextPerChunk));
  return c;
}

}  // namespace

PageQueue::~PageQueue() { recycle(); }

void PageQueue::recycle() {
  ChunkPool& p = pool();
  std::lock_guard lock(p.m);
  // Only chunks of the standard size go back (a copied queue's chunks are
  // cut to what they hold).
  for (std::vector<Op>& c : opChunks_) {
    if (c.capacity() != kOpsPerChunk || p.bytes + kOpChunkBytes > ChunkPool::kMaxBytes) continue;
    c.clear();
    p.bytes += kOpChunkBytes;
    p.ops.push_back(std::move(c));
  }
  for (std::string& c : textChunks_) {
    if (c.capacity() != kTextPerChunk || p.bytes + kTextPerChunk > ChunkPool::kMaxBytes) continue;
    c.clear();
    p.bytes += kTextPerChunk;
    p.texts.push_back(std::move(c));
  }
  // The index of pages, largest first, for the next long report.
  const std::size_t indexBytes = pages_.capacity() * sizeof(Entry);
  if (indexBytes > 0 && p.bytes + indexBytes <= ChunkPool::kMaxBytes) {
    pages_.clear();
    p.bytes += indexBytes;
    p.indexes.push_back(std::move(pages_));
    std::sort(p.indexes.begin(), p.indexes.end(), [](const auto& a, const auto& b) { return a.capacity() > b.capacity(); });
  }
  opChunks_.clear();
  textChunks_.clear();
  pages_ = {};
  open_ = false;
}

PageView PageQueue::page(int index) const {
  const Entry& e = pages_[static_cast<std::size_t>(index)];
  PageView v;
  v.number = e.number;
  if (e.ops > 0) v.ops = std::span<const Op>(opChunks_[e.opChunk].data() + e.opAt, e.ops);
  if (e.texts > 0) v.strings = std::string_view(textChunks_[e.textChunk]).substr(e.textAt, e.texts);
  return v;
}

void PageQueue::openPage(int number) {
  if (open_) closePage();
  if (pages_.capacity() == 0) {
    ChunkPool& p = pool();
    std::lock_guard lock(p.m);
    if (!p.indexes.empty()) {
      pages_ = std::move(p.indexes.front());
      p.indexes.erase(p.indexes.begin());
      p.bytes -= pages_.capacity() * sizeof(Entry);
    }
  }
  if (opChunks_.empty()) opChunks_.push_back(opChunk(0));
  if (textChunks_.empty()) textChunks_.push_back(textChunk(0));
  open_ = true;
  openEntry_ = Entry{};
  openEntry_.number = number;
  openEntry_.opChunk = static_cast<std::uint32_t>(opChunks_.size() - 1);
  openEntry_.opAt = static_cast<std::uint32_t>(opChunks_.back().size());
  openEntry_.textChunk = static_cast<std::uint32_t>(textChunks_.size() - 1);
  openEntry_.textAt = static_cast<std::uint32_t>(textChunks_.back().size());
}

std::vector<Op>& PageQueue::moveOpenOps() {
  assert(open_);
  std::vector<Op>& c = opChunks_[openEntry_.opChunk];
  std::vector<Op> next = opChunk(2 * std::size_t{openEntry_.ops} + 1);
  next.insert(next.end(), c.begin() + openEntry_.opAt, c.end());
  c.resize(openEntry_.opAt);
  opChunks_.push_back(std::move(next));
  openEntry_.opChunk = static_cast<std::uint32_t>(opChunks_.size() - 1);
  openEntry_.opAt = 0;
  return opChunks_.back();
}

std::string& PageQueue::moveOpenTexts(std::size_t adding) {
  assert(open_);
  std::string& c = textChunks_[openEntry_.textChunk];
  std::string next = textChunk(2 * (std::size_t{openEntry_.texts} + adding));
  next.append(c, openEntry_.textAt);
  c.resize(openEntry_.textAt);
  textChunks_.push_back(std::move(next));
  openEntry_.textChunk = static_cast<std::uint32_t>(textChunks_.size() - 1);
  openEntry_.textAt = 0;
  return textChunks_.back();
}

void PageQueue::closePage() {
  if (!open_) return;
  pages_.push_back(openEntry_);
  open_ = false;
}

void PageQueue::append(const PageView& p) {
  openPage(p.number);
  for (const Op& op : p.ops) addOp(op);
  addText(p.strings);  // the ops' offsets count from the page's first text
  closePage();
}

void PageQueue::push(const Page& p) {
  PageView v;
  v.number = p.number;
  v.ops = p.ops;
  v.strings = p.strings;
  append(v);
}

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
  for (int i : indexes) out.append(page(i));
  return out;
}

void PageQueue::clear() {
  recycle();
  blocks_.clear();
  images_.clear();
}

}  // namespace qv::report
