#include "runtime/report/pages.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <type_traits>

#include "runtime/report/pagespool.h"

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

std::vector<std::vector<Op>>& pooled(ChunkPool& p, const std::vector<Op>*) { return p.ops; }
std::vector<std::string>& pooled(ChunkPool& p, const std::string*) { return p.texts; }

// Back to the pool, while it has room: only chunks of the standard size (a
// copied queue's chunks are cut to what they hold).
template <class C>
void giveBack(C&& c) {
  constexpr std::size_t standard = std::is_same_v<C, std::string> ? kTextPerChunk : kOpsPerChunk;
  constexpr std::size_t bytes = standard * sizeof(typename C::value_type);
  ChunkPool& p = pool();
  std::lock_guard lock(p.m);
  if (c.capacity() != standard || p.bytes + bytes > ChunkPool::kMaxBytes) return;
  c.clear();
  p.bytes += bytes;
  pooled(p, &c).push_back(std::move(c));
}

// A chunk no page view holds any more goes back to the pool.
template <class C>
void release(std::shared_ptr<C>& c) {
  if (c && c.use_count() == 1) giveBack<C>(std::move(*c));
  c.reset();
}

std::vector<Op> freshChunk(std::size_t atLeast, const std::vector<Op>*) { return opChunk(atLeast); }
std::string freshChunk(std::size_t atLeast, const std::string*) { return textChunk(atLeast); }

template <class C>
std::size_t bytesOf(std::size_t elements) {
  return elements * sizeof(typename C::value_type);
}

// Chunks read back and kept for the next pages (of each kind, about).
constexpr std::size_t kReadBackChunks = 8;

}  // namespace

PageQueue::PageQueue(const PageQueue& o)
    : pageWidth_(o.pageWidth_),
      pageHeight_(o.pageHeight_),
      reportPages_(o.reportPages_),
      pages_(o.pages_),
      opChunks_(o.opChunks_),
      textChunks_(o.textChunks_),
      residentLimit_(o.residentLimit_),
      resident_(o.resident_),
      opsUnspooled_(o.opsUnspooled_),
      textsUnspooled_(o.textsUnspooled_),
      spool_(o.spool_),
      spoolFailed_(o.spoolFailed_),
      unread_(o.unread_),
      open_(o.open_),
      openEntry_(o.openEntry_),
      fonts_(o.fonts_),
      bandNames_(o.bandNames_),
      images_(o.images_),
      blocks_(o.blocks_) {
  // Chunks in the spool are read again when needed; the others are copied,
  // so that neither queue writes into the other's.
  auto own = [](auto& chunks) {
    for (auto& c : chunks) {
      if (c.spooled)
        c.data.reset();
      else if (c.data)
        c.data = std::make_shared<typename std::decay_t<decltype(*c.data)>>(*c.data);
    }
  };
  own(opChunks_);
  own(textChunks_);
}

PageQueue& PageQueue::operator=(const PageQueue& o) {
  if (this != &o) *this = PageQueue(o);
  return *this;
}

PageQueue::~PageQueue() { recycle(); }

void PageQueue::recycle() {
  for (auto& c : opChunks_) release(c.data);
  for (auto& c : textChunks_) release(c.data);
  ChunkPool& p = pool();
  std::lock_guard lock(p.m);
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
  resident_ = 0;
  opsUnspooled_ = textsUnspooled_ = 0;
  PageSpool::keep(std::move(spool_));
  spool_.reset();
  spoolFailed_ = false;
  readBack_.clear();
  unread_ = false;
}

template <class C>
std::shared_ptr<C> PageQueue::held(const std::vector<Chunk<C>>& chunks, std::uint32_t index, bool text) const {
  const Chunk<C>& c = chunks[index];
  if (c.data) return c.data;
  auto back = std::make_shared<C>(freshChunk(c.size, static_cast<const C*>(nullptr)));
  back->resize(c.size);
  if (!spool_->read(c.at, back->data(), bytesOf<C>(c.size))) {
    unread_ = true;
    return nullptr;
  }
  c.data = back;
  readBack_.emplace_back(text, index);
  if (readBack_.size() > 2 * kReadBackChunks) {
    const auto [oldText, oldIndex] = readBack_.front();
    readBack_.erase(readBack_.begin());
    if (oldText)
      release(textChunks_[oldIndex].data);
    else
      release(opChunks_[oldIndex].data);
  }
  return back;
}

PageView PageQueue::page(int index) const {
  const Entry& e = pages_[static_cast<std::size_t>(index)];
  PageView v;
  v.number = e.number;
  if (e.ops > 0) {
    if (auto c = held(opChunks_, e.opChunk, false)) {
      v.ops = std::span<const Op>(c->data() + e.opAt, e.ops);
      v.opsHeld = std::move(c);
    }
  }
  if (e.texts > 0) {
    if (auto c = held(textChunks_, e.textChunk, true)) {
      v.strings = std::string_view(*c).substr(e.textAt, e.texts);
      v.textsHeld = std::move(c);
    }
  }
  if ((e.ops > 0 && !v.opsHeld) || (e.texts > 0 && !v.textsHeld)) {
    // Half a page would draw its operations with the wrong texts.
    v.ops = {};
    v.strings = {};
  }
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
  if (opChunks_.empty()) opChunks_.push_back({.data = std::make_shared<std::vector<Op>>(opChunk(0))});
  if (textChunks_.empty()) textChunks_.push_back({.data = std::make_shared<std::string>(textChunk(0))});
  open_ = true;
  openEntry_ = Entry{};
  openEntry_.number = number;
  openEntry_.opChunk = static_cast<std::uint32_t>(opChunks_.size() - 1);
  openEntry_.opAt = static_cast<std::uint32_t>(opChunks_.back().data->size());
  openEntry_.textChunk = static_cast<std::uint32_t>(textChunks_.size() - 1);
  openEntry_.textAt = static_cast<std::uint32_t>(textChunks_.back().data->size());
}

template <class C>
void PageQueue::finished(Chunk<C>& c) {
  c.size = static_cast<std::uint32_t>(c.data->size());
  resident_ += bytesOf<C>(c.size);
}

std::vector<Op>& PageQueue::moveOpenOps() {
  assert(open_);
  std::vector<Op>& c = *opChunks_[openEntry_.opChunk].data;
  auto next = std::make_shared<std::vector<Op>>(opChunk(2 * std::size_t{openEntry_.ops} + 1));
  next->insert(next->end(), c.begin() + openEntry_.opAt, c.end());
  c.resize(openEntry_.opAt);
  finished(opChunks_[openEntry_.opChunk]);
  opChunks_.push_back({.data = std::move(next)});
  openEntry_.opChunk = static_cast<std::uint32_t>(opChunks_.size() - 1);
  openEntry_.opAt = 0;
  return *opChunks_.back().data;
}

std::string& PageQueue::moveOpenTexts(std::size_t adding) {
  assert(open_);
  std::string& c = *textChunks_[openEntry_.textChunk].data;
  auto next = std::make_shared<std::string>(textChunk(2 * (std::size_t{openEntry_.texts} + adding)));
  next->append(c, openEntry_.textAt);
  c.resize(openEntry_.textAt);
  finished(textChunks_[openEntry_.textChunk]);
  textChunks_.push_back({.data = std::move(next)});
  openEntry_.textChunk = static_cast<std::uint32_t>(textChunks_.size() - 1);
  openEntry_.textAt = 0;
  return *textChunks_.back().data;
}

// Every finished chunk held only in memory goes to the spool, so that the
// file is written in a few large steps between stretches of pages: one
// write of them all. When it cannot be written they stay in memory, and so
// do the later ones: the spool is not tried again.
void PageQueue::spill() {
  if (spoolFailed_) return;
  if (!spool_) spool_ = PageSpool::open();
  if (!spool_) {
    spoolFailed_ = true;
    return;
  }
  std::vector<PageSpool::Piece> pieces;
  for (std::size_t i = opsUnspooled_; i + 1 < opChunks_.size(); ++i)
    pieces.push_back({opChunks_[i].data->data(), bytesOf<std::vector<Op>>(opChunks_[i].size)});
  for (std::size_t i = textsUnspooled_; i + 1 < textChunks_.size(); ++i)
    pieces.push_back({textChunks_[i].data->data(), bytesOf<std::string>(textChunks_[i].size)});
  const std::optional<std::uint64_t> first = spool_->write(pieces.data(), pieces.size());
  if (!first) {
    spoolFailed_ = true;
    return;
  }
  std::uint64_t at = *first;
  auto spooled = [&](auto& chunks, std::uint32_t& unspooled) {
    using C = typename std::decay_t<decltype(chunks)>::value_type;
    for (; unspooled + 1 < chunks.size(); ++unspooled) {
      C& c = chunks[unspooled];
      const std::size_t bytes = bytesOf<std::remove_reference_t<decltype(*c.data)>>(c.size);
      c.at = at;
      c.spooled = true;
      at += bytes;
      resident_ -= bytes;
      release(c.data);
    }
  };
  spooled(opChunks_, opsUnspooled_);
  spooled(textChunks_, textsUnspooled_);
}

void PageQueue::closePage() {
  if (!open_) return;
  pages_.push_back(openEntry_);
  open_ = false;
  if (resident_ > residentLimit_) spill();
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
  out.residentLimit_ = residentLimit_;
  out.fonts_ = fonts_;
  out.bandNames_ = bandNames_;
  out.images_ = images_;
  out.blocks_ = blocks_;  // shared, not copied
  out.pages_.reserve(indexes.size());
  for (int i : indexes) out.append(page(i));
  out.unread_ = unread_;
  return out;
}

void PageQueue::clear() {
  recycle();
  blocks_.clear();
  images_.clear();
}

}  // namespace qv::report
