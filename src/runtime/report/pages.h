// The page queue: the finished pages of a report as compact draw operations.
//
// A page holds a list of small fixed-size operations and one string pool;
// fonts, band names, pictures and laid-out rich-text blocks are kept once
// for the whole queue and referred to by index, so that a letter body
// repeated on ten thousand pages is laid out and stored once.
#pragma once
#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/layout.h"

namespace qv::report {

class PageSpool;

enum class OpKind : std::uint8_t { Text, PageCount, Line, Box, Check, Image, Block };

struct Op {
  // CutSmallest: a text that took its smallest size and is still cut at
  // its box (Fit::ShrinkCut), as its layout allows.
  enum Flags : std::uint8_t { AlignMask = 3, Dashed = 4, Checked = 8, CutSmallest = 16 };
  OpKind kind = OpKind::Text;
  std::uint8_t flags = 0;
  std::uint16_t band = 0;  // index into the queue's band names
  std::uint16_t font = 0;  // index into the queue's fonts
  std::int32_t x = 0, y = 0, w = 0, h = 0;  // thousandths of an inch on the page
  // Text: offset and length in the page's strings. PageCount: the picture,
  // likewise. Line/Box/Check: a = pen width, b = fill, c = colour.
  // Image: a = image index. Block: a = block index, b = first line, c = lines.
  std::uint32_t a = 0, b = 0, c = 0;

  Align align() const { return static_cast<Align>(flags & AlignMask); }
};

// A page made outside the engine (a text printout, a test's page), handed
// to PageQueue::push whole.
struct Page {
  int number = 0;
  std::vector<Op> ops;
  std::string strings;
};

// A page of a queue as its readers see it: its operations and the texts
// they name, inside the queue's own storage. The view holds the chunks they
// lie in, so it stays whole while the queue writes more pages, sends
// chunks to its spool file or reads others back.
struct PageView {
  int number = 0;
  std::span<const Op> ops;
  std::string_view strings;
  std::shared_ptr<const void> opsHeld, textsHeld;
};

// Rich text laid out once: lines of runs, each run in one font.
struct RichRun {
  std::uint16_t font = 0;
  std::int32_t x = 0;  // from the block's left edge
  std::string text;
};
struct RichLine {
  std::int32_t y = 0;  // top, from the block's top
  std::int32_t height = 0;
  std::int32_t ascent = 0;
  std::vector<RichRun> runs;
  std::string plain() const;
};
struct RichBlock {
  std::int32_t width = 0;
  std::vector<RichLine> lines;
  std::int32_t height() const { return lines.empty() ? 0 : lines.back().y + lines.back().height; }
};

// Pages are kept in a few large chunks of operations and of texts that
// every page of the queue shares, so that a page costs no allocation of its
// own: the engine writes the page it prints straight into the chunks
// (openPage ... closePage) and a page is an index into them.
//
// A long run does not keep all of its pages in memory: the pages cannot be
// printed as they are made (the printer, copies and page ranges are chosen
// after the run, with its page count, and a preview shows any page), so once
// the finished chunks held only in memory pass a few megabytes they are
// written to a spool file of the queue's own and read back, a few at a
// time, when a page in them is read. When the spool cannot be written the
// chunks stay in memory; a chunk that cannot be read back gives an empty
// page and marks the queue (unreadPages), and printing it fails. Reading a
// page may read a chunk back, so a queue is read by one thread at a time
// (every logical thread runs on the one GUI thread).
class PageQueue {
 public:
  PageQueue() = default;
  // The chunks go back to a bounded pool that the next report's pages are
  // written into: a report of thousands of pages fills megabytes, and
  // taking the last report's chunks spares the allocator handing that
  // memory back to the system and faulting it in again on the next run.
  ~PageQueue();
  // A copy shares the spool (what is in it never changes) and the laid-out
  // blocks, and copies the chunks held in memory.
  PageQueue(const PageQueue& other);
  PageQueue& operator=(const PageQueue& other);
  PageQueue(PageQueue&&) noexcept = default;
  PageQueue& operator=(PageQueue&&) noexcept = default;

  int size() const { return static_cast<int>(pages_.size()); }
  // The report's page count, as page-count fields show it: the pages of the
  // queue, or of the report it holds sheets of.
  int reportPages() const { return reportPages_ >= 0 ? reportPages_ : size(); }
  bool empty() const { return pages_.empty(); }
  PageView page(int index) const;
  int pageWidth() const { return pageWidth_; }
  int pageHeight() const { return pageHeight_; }
  void setPageSize(int w, int h) { pageWidth_ = w; pageHeight_ = h; }

  const Font& font(int index) const { return fonts_[static_cast<std::size_t>(index)]; }
  int fontCount() const { return static_cast<int>(fonts_.size()); }
  int internFont(const Font& f);
  const std::string& bandName(int index) const { return bandNames_[static_cast<std::size_t>(index)]; }
  int internBand(std::string_view name);
  const std::string& image(int index) const { return images_[static_cast<std::size_t>(index)]; }
  int internImage(std::string_view file);
  const RichBlock& block(int index) const { return *blocks_[static_cast<std::size_t>(index)]; }
  int addBlock(std::shared_ptr<const RichBlock> b);

  std::string_view text(const PageView& p, const Op& op) const { return p.strings.substr(op.a, op.b); }

  void push(const Page& p);
  // The next page written in place: operations and texts are added to the
  // open page until it is closed. A text's offset (an Op's a) counts from
  // the start of its page's texts.
  void openPage(int number);
  void addOp(const Op& op) {
    assert(open_);
    std::vector<Op>* c = opChunks_[openEntry_.opChunk].data.get();
    if (c->size() == c->capacity()) c = &moveOpenOps();
    c->push_back(op);
    ++openEntry_.ops;
  }
  // The text's offset in the open page.
  std::uint32_t addText(std::string_view text) {
    assert(open_);
    std::string* c = textChunks_[openEntry_.textChunk].data.get();
    if (c->size() + text.size() > c->capacity()) c = &moveOpenTexts(text.size());
    const std::uint32_t at = openEntry_.texts;
    c->append(text);
    openEntry_.texts += static_cast<std::uint32_t>(text.size());
    return at;
  }
  void closePage();
  bool pageOpen() const { return open_; }

  // The pages at these indexes (from 0), in this order, each as many times
  // as it is named: what a printer is sent for chosen pages and copies.
  PageQueue sheets(const std::vector<int>& indexes) const;
  void clear();  // discards every page, an open one too (and what only they referred to)

  // The bytes of finished pages held only in memory beyond which they go to
  // the spool file.
  void setResidentLimit(std::size_t bytes) { residentLimit_ = bytes; }
  // Whether a page read came out empty because its chunk could not be read
  // back from the spool file.
  bool unreadPages() const { return unread_; }

  // Where a page lies in the chunks.
  struct Entry {
    int number = 0;
    std::uint32_t opChunk = 0, opAt = 0, ops = 0;
    std::uint32_t textChunk = 0, textAt = 0, texts = 0;
  };

 private:
  // A page's operations and texts stay together: when its chunk is full
  // the open page moves to a new one.
  std::vector<Op>& moveOpenOps();
  std::string& moveOpenTexts(std::size_t adding);
  void append(const PageView& p);
  void recycle();

  // A chunk in memory (data), in the spool file (spooled), or in both once
  // it has been read back.
  template <class C>
  struct Chunk {
    mutable std::shared_ptr<C> data;
    bool spooled = false;
    std::uint64_t at = 0;  // in the spool file
    std::uint32_t size = 0;  // elements, set when the chunk is finished
  };
  template <class C>
  void finished(Chunk<C>& c);
  void spill();
  template <class C>
  std::shared_ptr<C> held(const std::vector<Chunk<C>>& chunks, std::uint32_t index, bool text) const;

  int pageWidth_ = 8268, pageHeight_ = 11693;
  int reportPages_ = -1;
  std::vector<Entry> pages_;
  std::vector<Chunk<std::vector<Op>>> opChunks_;
  std::vector<Chunk<std::string>> textChunks_;
  std::size_t residentLimit_ = std::size_t{4} << 20;
  std::size_t resident_ = 0;  // bytes of finished chunks held only in memory
  std::uint32_t opsUnspooled_ = 0, textsUnspooled_ = 0;  // the first chunks not yet spooled
  std::shared_ptr<PageSpool> spool_;
  bool spoolFailed_ = false;
  // Chunks read back from the spool, oldest first (text chunk or not, index).
  mutable std::vector<std::pair<bool, std::uint32_t>> readBack_;
  mutable bool unread_ = false;
  bool open_ = false;
  Entry openEntry_;
  std::vector<Font> fonts_;
  std::vector<std::string> bandNames_;
  std::vector<std::string> images_;
  std::vector<std::shared_ptr<const RichBlock>> blocks_;
};

}  // namespace qv::report
