#include "common/browse.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>

#include "common/codes.h"
#include "common/opendatafile.h"
#include "common/warnings.h"
#include "runtime/base/text.h"
#include "runtime/db/changes.h"
#include "runtime/db/transaction.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// A copy of one record, made and destroyed by its layout.
class RecordCopy {
 public:
  RecordCopy(const db::Layout& l, const void* from) : layout_(&l), p_(l.make()) { l.assign(p_, from); }
  ~RecordCopy() { layout_->destroy(p_); }
  RecordCopy(const RecordCopy&) = delete;
  RecordCopy& operator=(const RecordCopy&) = delete;
  const void* get() const { return p_; }
  void loadInto(void* record) const { layout_->assign(record, p_); }

 private:
  const db::Layout* layout_;
  void* p_;
};

const void* fieldIn(const db::FieldInfo& f, const void* record) {
  return static_cast<const char*>(record) + f.offset;
}

std::int64_t numberOf(const db::FieldInfo& f, const void* p) {
  switch (f.kind) {
    case db::FieldKind::UInt8: return *static_cast<const std::uint8_t*>(p);
    case db::FieldKind::Int16: return *static_cast<const std::int16_t*>(p);
    case db::FieldKind::Int32: return *static_cast<const std::int32_t*>(p);
    case db::FieldKind::Decimal: return f.decimal(p)->toInteger();
    default: return 0;
  }
}

// One field's value from one record into another of the same layout.
void copyField(const db::FieldInfo& f, void* to, const void* from) {
  void* t = static_cast<char*>(to) + f.offset;
  const void* s = fieldIn(f, from);
  if (f.isText()) f.setText(t, *f.text(s));
  else if (f.kind == db::FieldKind::Decimal) f.setDecimal(t, *f.decimal(s));
  else std::memcpy(t, s, std::size_t(f.bytes));
}

void setField(const db::FieldInfo& f, void* p, std::string_view text, std::int64_t number) {
  switch (f.kind) {
    case db::FieldKind::UInt8: *static_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(number); break;
    case db::FieldKind::Int16: *static_cast<std::int16_t*>(p) = static_cast<std::int16_t>(number); break;
    case db::FieldKind::Int32: *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(number); break;
    case db::FieldKind::Decimal: f.setDecimal(p, base::Decimal(number)); break;
    default: f.setText(p, text); break;
  }
}

}  // namespace

struct BrowseCore::PageRow {
  db::Position pos;
  std::unique_ptr<RecordCopy> record;  // none when the page holds the shown fields only
  // The value of the order field the thumb and the locator stand on.
  std::string thumbText;
  std::int64_t thumbNumber = 0;
  std::vector<std::unique_ptr<RecordCopy>> partners;
  // The row's cells, until the list holds them: then `listed` is the list
  // row (1-based) they went to.
  ui::Row cells;
  int listed = 0;
};

// A page read holds the file's read lock from its first read to the
// selected record's: each read on its own would take and drop the lock, with
// the system calls that go with it. Taken by the outermost reading step and
// given up before anything that may wait for the user or call procedure
// code (the warning of a failed read, the hooks run by show), so that it
// never survives a yield.
class BrowseCore::PageLock {
 public:
  explicit PageLock(BrowseCore& b) : b_(b) {
    if (b_.pageLock_ || b_.closed_ || !b_.file_.isOpen()) return;
    b_.pageLock_ = std::make_unique<db::ReadSpan>(b_.file_);
    mine_ = true;
  }
  ~PageLock() {
    if (mine_) b_.endPageLock();
  }
  PageLock(const PageLock&) = delete;
  PageLock& operator=(const PageLock&) = delete;

 private:
  BrowseCore& b_;
  bool mine_ = false;
};

void BrowseCore::endPageLock() {
  selectedRead_.drop();
  pageInLock_ = false;
  pageLock_.reset();
}

BrowseCore::BrowseCore(fiber::Thread& t, ui::Window& w, std::string_view listId, db::FileHandle& file,
                       BrowseRole role)
    : t_(t), w_(w), list_(w.list(listId)), file_(file), view_(std::make_unique<db::View>(file)) {
  list_.paged(true);
  fileLabel = file.layout().label;
  inner_ = role == BrowseRole::Inner;
  if (inner_) return;
  // The request this browse was started or called with; the thread's codes
  // are then free for the calls it makes.
  startRequest_ = TakeRequest(t);
  t.CallNavRequest = 0;
}

BrowseCore::~BrowseCore() {
  endPageLock();
  page_.clear();
  if (!inner_) t_.CallResponse = response_;
}

void BrowseCore::keep(db::FileHandle& partner) { partners_.push_back(&partner); }

void BrowseCore::showFields(std::vector<int> fields) {
  assert(!started_ && std::find(fields.begin(), fields.end(), -1) == fields.end());
  someFields_ = !fields.empty();
  view_->readFields(std::move(fields));
}

// ---- order and view -----------------------------------------------------------

namespace {

// The fields of an order, first part first (key parts, or the fields and
// keys of an order text).
std::vector<int> orderFields(const db::Layout& l, const ViewOrder& o) {
  std::vector<int> out;
  auto addKey = [&](int ki) {
    for (const db::KeyPart& p : l.keys[std::size_t(ki)].parts) out.push_back(p.field);
  };
  if (o.key) {
    int ki = l.keyIndex(*o.key);
    if (ki >= 0) addKey(ki);
    return out;
  }
  std::string_view rest = o.text;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    std::string_view item = base::clip(base::leftTrim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (!item.empty() && (item[0] == '+' || item[0] == '-')) item = base::leftTrim(item.substr(1));
    if (int ki = l.keyIndex(item); ki >= 0) addKey(ki);
    else if (int fi = l.fieldIndex(item); fi >= 0) out.push_back(fi);
  }
  return out;
}

}  // namespace

void BrowseCore::setOrder(const ViewOrder& order, bool aroundSelected) {
  const db::Position was = aroundSelected ? selectedPosition() : db::Position{};
  order_ = order;
  list_.locates(order_.locator);
  thumbKnown_ = false;
  if (!started_ || closed_) return;
  PageLock lock(*this);
  resetView();
  // A position keeps the old order's key values: the record itself, read
  // again, says where it stands in the new one. Read by its place in the
  // new order, it is the selected record as the page will name it, so
  // selecting it needs no second read.
  if (!was.empty()) {
    // The file as the selected record was last read: that read stands. The
    // page reads on from its order values alone; the record itself is
    // loaded once, as the page's selected row (a range may read the buffer).
    if (const void* kept = someFields_ && pageLock_ && !order_.ranged() ? selectedKept_.inSpan(file_, was) : nullptr) {
      const db::Layout& l = file_.layout();
      for (int fi : orderFields(l, order_)) copyField(l.fields[std::size_t(fi)], file_.record(), kept);
      return show(fillFrom(nullptr, true));
    }
    if (someFields_ && pageLock_ && selectedKept_.restoreInSpan(file_, was)) return show(fillFrom(nullptr, true));
    const int key = order_.key ? file_.layout().keyIndex(*order_.key) : -1;
    if (db::reget(file_, db::Position{was.pos, key, {}}) == 0) {
      if (someFields_) selectedRead_.take(file_);
      return show(fillFrom(nullptr, true));
    }
  }
  show(fillFrom(nullptr, false));
}

// Closes the view, sets order, range and filter, opens it and rebuilds the
// count and the stops: what every new order and every return from the form
// does before the page is read.
void BrowseCore::resetView() {
  db::View& v = *view_;
  v.close();
  viewOk_ = applyOrder(v, order_) == 0;
  countKey_ = countKey();
  if (viewOk_ && v.open() != 0) viewOk_ = false;
  // The view stays closed: its first read fails, and the window ends with
  // warning 35 rather than list records outside the selection.
  if (!viewOk_) {
    endPageLock();
    ShowFileWarning(36);
  }
  count_ = -1;
  rebuildStops();
}

void BrowseCore::rebuildStops() {
  static const auto noTexts = std::make_shared<const StopTexts>();
  static const auto noNumbers = std::make_shared<const StopNumbers>();
  stopsValid_ = false;
  stopTexts_ = noTexts;
  stopNumbers_ = noNumbers;
  if (order_.thumb == ThumbStops::None || !viewOk_ || closed_) return;
  if (order_.thumb == ThumbStops::Fixed) {
    if (order_.stops.size() != 100) return;
    stopTexts_ = std::make_shared<const StopTexts>(order_.stops);
    stopsValid_ = true;
    return;
  }
  const db::Layout& l = file_.layout();
  std::vector<int> fields = orderFields(l, order_);
  if (fields.empty()) return;
  const int part = fields[std::size_t(thumbPart(fields))];
  const db::FieldInfo& f = l.fields[std::size_t(part)];
  std::string key = countKey_;
  if (!key.empty()) key += '\n' + std::to_string(int(order_.thumb)) + '\n' + std::to_string(part);
  const std::uint64_t now = db::changeCountThisTurn(file_);
  auto kept = key.empty() ? stopsKept_.end() : stopsKept_.find(key);
  if (kept != stopsKept_.end() && kept->second.seen == now) {
    stopTexts_ = kept->second.texts;
    stopNumbers_ = kept->second.numbers;
    stopsValid_ = true;
    return;
  }
  // The first and the last record of the view give the ends of the run;
  // each end is one row, not a page-sized read-ahead.
  auto end = [&](bool first, std::string& text, std::int64_t& number) {
    if (view_->set() != 0 || step(first) != 0) return false;
    const void* p = file_.field(part);
    if (f.isText()) text = *f.text(p);
    else number = numberOf(f, p);
    return true;
  };
  std::string lowText, highText;
  std::int64_t low = 0, high = 0;
  view_->pageSize(1);
  const bool ends = end(true, lowText, low) && end(false, highText, high);
  view_->pageSize(lastPageRows_ > 0 ? lastPageRows_ : 0);
  if (!ends) return;
  if (order_.thumb == ThumbStops::Keys && f.isText()) {
    keyStops_.build(lowText, highText, std::clamp(f.width, 1, 255));
    auto texts = std::make_shared<StopTexts>();
    for (int i = 0; i < 100; ++i) texts->push_back(base::upper(keyStops_.next()));
    stopTexts_ = std::move(texts);
  } else {
    numberStops_.build(double(low), double(high));
    auto numbers = std::make_shared<StopNumbers>();
    for (int i = 0; i < 100; ++i) numbers->push_back(numberStops_.next());
    stopNumbers_ = std::move(numbers);
  }
  stopsValid_ = true;
  if (!key.empty()) stopsKept_[key] = {now, stopTexts_, stopNumbers_};
}

// Which of the order's fields the thumb and the locator stand on.
int BrowseCore::thumbPart(const std::vector<int>& fields) const {
  int part = order_.part >= 0 ? order_.part : int(order_.rangeEquals.size());
  return std::clamp(part, 0, std::max(0, int(fields.size()) - 1));
}

// Reads the page from a value of the thumb part, the parts after it at their
// lowest; the parts before it keep the selected record's values, which are
// those the range holds.
void BrowseCore::seekPart(const std::vector<int>& fields, std::string_view text, std::int64_t number) {
  const db::Layout& l = file_.layout();
  const std::size_t part = std::size_t(thumbPart(fields));
  for (std::size_t i = part; i < fields.size(); ++i)
    setField(l.fields[std::size_t(fields[i])], file_.field(fields[i]), "", 0);
  setField(l.fields[std::size_t(fields[part])], file_.field(fields[part]), text, number);
  PageLock lock(*this);
  show(fillFrom(nullptr, true));
}

// An order with a range reads values that may change between resets, and a
// filter that reads a partner or a bound name passes other rows when they
// change: their count and stops are not kept.
std::string BrowseCore::countKey() const {
  if (order_.ranged()) return {};
  if (!view_->filterOnOwnFields()) return {};
  int key = order_.key ? file_.layout().keyIndex(*order_.key) : -1;
  return std::to_string(key) + '\n' + order_.text + '\n' + order_.filter;
}

// Before a page, a count or a total is read: the keys the view reads by
// whole for the files as they stand. One found short of its rows is
// rebuilt when the user agrees (the program ends otherwise) before anything
// is read through it, so that no short list, count or total shows. The
// read lock of a page under way goes first: the rebuild writes the file.
int BrowseCore::keysChecked() {
  if (!viewOk_ || closed_ || rebuildingKeys_) return 0;
  db::FileHandle* shortOf = nullptr;
  int rc = view_->keysWhole(&shortOf);
  if (rc != db::BadKeyFile || !shortOf) return rc;
  endPageLock();
  rebuildingKeys_ = true;
  RebuildDamagedKeys(*shortOf);
  rebuildingKeys_ = false;
  return view_->keysWhole();
}

int BrowseCore::total(std::string_view field, base::Decimal& sum) {
  sum = base::Decimal();
  if (!viewOk_) return db::NotOpen;
  if (int rc = keysChecked()) return rc;
  if (!view_->isOpen()) {
    int rc = view_->open();
    if (rc != 0) return rc;
  }
  std::int64_t count = 0;
  return view_->totals(field, count, sum);
}

int BrowseCore::totals(std::string_view field, std::string_view by, const std::vector<std::string>& values,
                       db::View::Tally& all, std::vector<db::View::Tally>& each) {
  all = {};
  each.assign(values.size(), {});
  if (!viewOk_) return db::NotOpen;
  if (int rc = keysChecked()) return rc;
  if (!view_->isOpen()) {
    int rc = view_->open();
    if (rc != 0) return rc;
  }
  return view_->totals(field, by, values, all, each);
}

std::int64_t BrowseCore::records() {
  if (!viewOk_ || !view_->isOpen()) return 0;
  std::uint64_t now = db::changeCountThisTurn(file_);
  if (count_ < 0 || now != countSeen_) {
    countSeen_ = now;
    auto it = countKey_.empty() ? counts_.end() : counts_.find(countKey_);
    if (it != counts_.end() && it->second.first == now) {
      count_ = it->second.second;
    } else {
      // A key short of its rows counts nothing until it is rebuilt.
      keysChecked();
      now = db::changeCountThisTurn(file_);
      countSeen_ = now;
      count_ = std::max<std::int64_t>(0, view_->count());
      if (!countKey_.empty()) counts_[countKey_] = {now, count_};
    }
  }
  return count_;
}

// ---- reading pages ----------------------------------------------------------------

int BrowseCore::pageSize() const { return std::max(1, list_.pageRows()); }

// The height the page is read for, before a page is read from a new place.
int BrowseCore::sizeView() {
  lastPageRows_ = pageSize();
  // A page is one statement of the rows the list shows, not the view's
  // growing read-ahead (a row read beyond them would spare a statement only
  // to the first step down past the page).
  view_->pageSize(lastPageRows_);
  return lastPageRows_;
}

int BrowseCore::step(bool forward) {
  if (int rc = keysChecked()) return rc;
  int rc = forward ? view_->next() : view_->previous();
  if (rc == 0) ++rowsRead_;
  return rc;
}

// The order field the thumb and the locator stand on; none for an order
// without fields. Found once per order: every page row keeps its value.
const db::FieldInfo* BrowseCore::thumbField() const {
  if (thumbKnown_) return thumb_;
  const db::Layout& l = file_.layout();
  std::vector<int> fields = orderFields(l, order_);
  thumb_ = fields.empty() ? nullptr : &l.fields[std::size_t(fields[std::size_t(thumbPart(fields))])];
  thumbKnown_ = true;
  return thumb_;
}

// The row just read, with copies of its records (unless only the shown
// fields were read) and its cells.
std::unique_ptr<BrowseCore::PageRow> BrowseCore::capture() {
  std::unique_ptr<PageRow> r;
  if (spare_.empty()) {
    r = std::make_unique<PageRow>();
  } else {
    // A row of a page shown before, its storage (the key values and
    // texts) used again: a new order reads a whole page at once.
    r = std::move(spare_.back());
    spare_.pop_back();
    r->thumbText.clear();
    r->thumbNumber = 0;
    r->partners.clear();
    r->cells.cells.clear();
    r->cells.marked = false;
    r->listed = 0;
  }
  r->pos = view_->position();
  if (!someFields_) r->record = std::make_unique<RecordCopy>(file_.layout(), file_.record());
  if (const db::FieldInfo* f = thumbField()) {
    const void* p = fieldIn(*f, file_.record());
    if (f->isText()) r->thumbText = *f->text(p);
    else r->thumbNumber = numberOf(*f, p);
  }
  for (db::FileHandle* p : partners_) r->partners.push_back(std::make_unique<RecordCopy>(p->layout(), p->record()));
  r->cells.cells.reserve(list_.columns().size());
  if (row) row(r->cells);
  // The record by its place in the file ("pos|-1", as Position::str writes
  // it): a row names it without the order's key values, which the page row
  // keeps. Short enough to need no allocation.
  char place[32];
  char* end = std::to_chars(place, place + 24, r->pos.pos).ptr;
  std::memcpy(end, "|-1", 3);
  r->cells.position.assign(place, end + 3);
  return r;
}

// Reads up to n rows beyond page row `from` (after it, or before it going
// backwards) into out, in reading order. The view goes on from where it
// stands when it last read `from`; otherwise it is set at `from`'s place,
// which it reads first when the record is still there. Returns 0, or the
// code of a failed read; `ranOut` tells that the view has no more rows.
int BrowseCore::readBeyond(const PageRow& from, bool forward, int n, Page& out) {
  bool ranOut = false;
  if (view_->position().pos != from.pos.pos) {
    if (int rc = view_->reset(from.pos)) return rc;
    int rc = step(forward);
    if (rc == db::NoRecord) ranOut = true;
    else if (rc) return rc;
    else if (view_->position().pos != from.pos.pos) out.push_back(capture());
  }
  while (!ranOut && int(out.size()) < n) {
    int rc = step(forward);
    if (rc == db::NoRecord) ranOut = true;
    else if (rc) return rc;
    else out.push_back(capture());
  }
  if (ranOut) (forward ? atBottom_ : atTop_) = true;
  return 0;
}

// A page from `at` (the record there, or the first one after its place),
// from the buffer's order values, or from the start; a page that ends short
// of the list's height is filled up with the rows before. Returns the row
// that stands for the anchor (the first row read onwards; the last row when
// there was none), 0 for an empty list, -1 when reading failed.
int BrowseCore::fillFrom(const db::Position* at, bool fromBuffer) {
  seen_ = db::changeCountThisTurn(file_);
  for (db::FileHandle* p : partners_) seen_ += db::changeCountThisTurn(*p);
  const int n = sizeView();
  Page rows;
  // A browse that shows its count (the member browse's total) counts a
  // filtered order anyway, through the table in its own order, and keeps
  // the count until the file changes: with nothing to list, the key is not
  // walked to its end for a page (a category nobody is in).
  if (!counts_.empty() && !order_.filter.empty() && viewOk_ && records() == 0) {
    atTop_ = atBottom_ = true;
    setPage(std::move(rows));
    pageInLock_ = pageLock_ != nullptr;
    return 0;
  }
  int rc = fromBuffer ? view_->setFromBuffer() : at && !at->empty() ? view_->reset(*at) : view_->set();
  if (failed(rc)) return -1;
  atTop_ = !fromBuffer && (!at || at->empty());
  atBottom_ = false;
  while (int(rows.size()) < n) {
    rc = step(true);
    if (rc == db::NoRecord) {
      atBottom_ = true;
      break;
    }
    if (failed(rc)) return -1;
    rows.push_back(capture());
  }
  std::size_t before = 0;
  if (int(rows.size()) < n && !atTop_) {
    Page back;
    if (rows.empty()) {
      if (failed(view_->set())) return -1;
      while (int(back.size()) < n) {
        rc = step(false);
        if (rc == db::NoRecord) {
          atTop_ = true;
          break;
        }
        if (failed(rc)) return -1;
        back.push_back(capture());
      }
    } else if (failed(readBeyond(*rows.front(), false, n - int(rows.size()), back))) {
      return -1;
    }
    before = back.size();
    std::reverse(back.begin(), back.end());
    for (auto& r : rows) back.push_back(std::move(r));
    rows = std::move(back);
  }
  setPage(std::move(rows));
  pageInLock_ = pageLock_ != nullptr;
  if (page_.empty()) return 0;
  return before < page_.size() ? int(before) + 1 : int(page_.size());
}

void BrowseCore::setPage(Page rows) {
  constexpr std::size_t kSpareRows = 128;
  for (auto& r : page_)
    if (spare_.size() < kSpareRows) spare_.push_back(std::move(r));
  page_ = std::move(rows);
}

void BrowseCore::fillBottom() {
  seen_ = db::changeCountThisTurn(file_);
  for (db::FileHandle* p : partners_) seen_ += db::changeCountThisTurn(*p);
  const int n = sizeView();
  Page rows;
  if (failed(view_->set())) return;
  atBottom_ = true;
  atTop_ = false;
  while (int(rows.size()) < n) {
    int rc = step(false);
    if (rc == db::NoRecord) {
      atTop_ = true;
      break;
    }
    if (failed(rc)) return;
    rows.push_back(capture());
  }
  std::reverse(rows.begin(), rows.end());
  setPage(std::move(rows));
  pageInLock_ = pageLock_ != nullptr;
  show(int(page_.size()));
}

// The page again, from the old top when the target is on that page (the
// list does not jump), else from the target itself: the record, or when it
// went, the one nearest to its place.
void BrowseCore::refill(const db::Position* top, const db::Position& target) {
  if (top && !top->empty() && !target.empty()) {
    int at = fillFrom(top, false);
    if (at < 0) return;
    auto onPage = [&](std::int64_t pos) {
      for (std::size_t i = 0; i < page_.size(); ++i)
        if (page_[i]->pos.pos == pos) return int(i) + 1;
      return 0;
    };
    if (int i = onPage(target.pos)) return show(i);
    // Gone (or moved): the record now nearest to its place, when that one
    // is on this page.
    std::int64_t nearest = 0;
    for (bool forward : {true, false}) {
      if (failed(view_->reset(target))) return;
      int rc = step(forward);
      if (rc == 0) {
        nearest = view_->position().pos;
        break;
      }
      if (rc != db::NoRecord && failed(rc)) return;
    }
    if (int i = onPage(nearest); i && nearest != target.pos) return show(i);
  }
  int at = fillFrom(target.empty() ? nullptr : &target, false);
  if (at >= 0) show(at);
}

void BrowseCore::refresh(bool rebuild) {
  if (!started_ || closed_) return;
  db::Position top = page_.empty() ? db::Position{} : page_.front()->pos;
  db::Position target = selectedPosition();
  PageLock lock(*this);
  if (rebuild) resetView();
  refill(&top, target);
}

void BrowseCore::showRecord(const db::Position& p) {
  if (!started_ || closed_) return;
  db::Position top = page_.empty() ? db::Position{} : page_.front()->pos;
  PageLock lock(*this);
  refill(&top, p);
}

bool BrowseCore::checkChanges() {
  std::uint64_t now = db::changeCountThisTurn(file_);
  for (db::FileHandle* p : partners_) now += db::changeCountThisTurn(*p);
  if (now == seen_ && pageSize() == lastPageRows_) return false;
  refresh(false);
  return true;
}

bool BrowseCore::failed(int rc) {
  if (rc == 0) return false;
  if (closed_) return true;
  // Anything but the end of the file: the list cannot be trusted any more.
  closed_ = true;
  page_.clear();
  sayReadFailed(rc, fileLabel);
  w_.close();
  return true;
}

db::FileHandle* BrowseCore::keysDamagedIn(int rc) {
  if (rc != db::BadKeyFile) return nullptr;
  const std::string& file = db::lastError().file;
  if (file == file_.name()) return &file_;
  for (db::FileHandle* p : partners_)
    if (file == p->name()) return p;
  return nullptr;
}

void BrowseCore::sayReadFailed(int rc, std::string_view label) {
  db::FileHandle* damaged = keysDamagedIn(rc);
  // The page's read lock goes before the box, and before a rebuild writes
  // the file.
  endPageLock();
  if (damaged)
    SayReadFailed(*damaged, rc, label);
  else
    ShowFileWarning(35, label);
}

// ---- the list -------------------------------------------------------------------

void BrowseCore::show(int selectedRow) {
  if (selectedRow < 0) return;
  // The cells go to the list, not copied: a row shown before takes its
  // cells back from the list row that has them, while the list holds the
  // rows as this browse set them. Filled by someone else meanwhile, it has
  // lost them: the page is read again.
  const bool listOurs = list_.fills() == listFills_;
  if (!listOurs && !page_.empty() && started_ && !closed_ &&
      std::any_of(page_.begin(), page_.end(), [](auto& r) { return r->listed > 0; })) {
    const db::Position top = page_.front()->pos;
    const db::Position target = page_[std::size_t(std::clamp(selectedRow, 1, int(page_.size())) - 1)]->pos;
    for (auto& r : page_) r->listed = 0;
    PageLock lock(*this);
    return refill(&top, target);
  }
  std::vector<ui::Row> rows;
  rows.reserve(page_.size());
  for (auto& r : page_) {
    ui::Row& cells = r->listed > 0 && r->listed <= list_.count() ? list_.row(r->listed) : r->cells;
    rows.push_back(std::move(cells));
    rows.back().marked = marks_.count(r->pos.pos) > 0;
    r->listed = int(rows.size());
  }
  list_.setRows(std::move(rows));
  listFills_ = list_.fills();
  selected_ = page_.empty() ? 0 : std::clamp(selectedRow, 1, int(page_.size()));
  list_.select(selected_);
  loadSelected();
  endPageLock();
  updateThumb();
  updateButtons();
  if (selected) selected();
}

void BrowseCore::loadSelected() {
  if (selected_ < 1 || selected_ > int(page_.size())) {
    file_.layout().clear(file_.record());
    for (db::FileHandle* p : partners_) p->layout().clear(p->record());
    return;
  }
  const PageRow& r = *page_[std::size_t(selected_ - 1)];
  // A page of shown fields reads the selected record whole; gone since the
  // page was read, it leaves the buffer blank until the page is read again
  // (the file's change count moved).
  if (!r.record) {
    // Read under the page lock, the record is kept for the next one.
    if (pageInLock_ && selectedKept_.restoreInSpan(file_, r.pos)) {
    } else if (selectedRead_.restore(file_, r.pos) || db::reget(file_, r.pos) == 0) {
      if (pageLock_) selectedKept_.take(file_);
    } else {
      file_.layout().clear(file_.record());
    }
  }
  if (r.record) r.record->loadInto(file_.record());
  for (std::size_t i = 0; i < partners_.size() && i < r.partners.size(); ++i)
    r.partners[i]->loadInto(partners_[i]->record());
}

void BrowseCore::updateThumb() {
  int stop = 0;
  const db::FieldInfo* thumb = thumbField();
  if (page_.empty()) {
    stop = 0;
  } else if (stopsValid_ && thumb) {
    const db::FieldInfo& f = *thumb;
    const PageRow& r = *page_[std::size_t(selected_ - 1)];
    const std::string upper = f.isText() ? base::upper(r.thumbText) : std::string();
    stop = 100;
    for (int k = 0; k < 100; ++k) {
      bool atOrAbove = f.isText() ? base::compareText((*stopTexts_)[std::size_t(k)], upper) >= 0
                                  : (*stopNumbers_)[std::size_t(k)] >= double(r.thumbNumber);
      if (atOrAbove) {
        stop = k + 1 < 2 ? 0 : k + 1;
        break;
      }
    }
  } else {
    stop = atTop_ ? 0 : atBottom_ ? 100 : 50;
  }
  list_.thumb(stop);
}

// A command whose form is not registered is not offered; those that need a
// record wait for a row.
void BrowseCore::updateButtons() {
  const std::pair<const std::string*, BrowseAction> buttons[] = {{&insertButton, BrowseAction::Insert},
                                                                 {&changeButton, BrowseAction::Change},
                                                                 {&deleteButton, BrowseAction::Delete},
                                                                 {&viewButton, BrowseAction::View}};
  for (auto& [id, action] : buttons)
    if (ui::Control* c = id->empty() ? nullptr : w_.find(*id))
      c->enable(offers(action) && (action == BrowseAction::Insert || !page_.empty()));
}

db::Position BrowseCore::selectedPosition() const {
  if (selected_ < 1 || selected_ > int(page_.size())) return {};
  return page_[std::size_t(selected_ - 1)]->pos;
}

std::vector<db::Position> BrowseCore::marked() const {
  std::vector<db::Position> out;
  for (std::int64_t pos : marks_) out.push_back(db::Position{pos, -1, {}});
  return out;
}

void BrowseCore::clearMarks() {
  marks_.clear();
  if (!page_.empty()) show(selected_);
}

// ---- scrolling and the locator ----------------------------------------------------

void BrowseCore::scroll(int how, int thumb) {
  const int n = pageSize();
  PageLock lock(*this);
  auto moveBy = [&](bool forward, int count) {
    if (page_.empty()) return show(0);
    Page got;
    const PageRow& edge = forward ? *page_.back() : *page_.front();
    if (failed(readBeyond(edge, forward, count, got))) return;
    if (got.empty()) return show(forward ? int(page_.size()) : 1);
    int keep = selected_;
    for (auto& r : got) {
      if (forward) page_.push_back(std::move(r));
      else page_.insert(page_.begin(), std::move(r));
    }
    while (int(page_.size()) > n) {
      if (forward) page_.erase(page_.begin());
      else page_.pop_back();
    }
    (forward ? atTop_ : atBottom_) = false;
    // One row: the selection stays on the edge; a page: on the same line.
    show(count == 1 ? (forward ? int(page_.size()) : 1) : keep);
  };
  switch (static_cast<ui::Scroll>(how)) {
    case ui::Scroll::Up:
      if (selected_ > 1) return show(selected_ - 1);
      return moveBy(false, 1);
    case ui::Scroll::Down:
      if (selected_ < int(page_.size())) return show(selected_ + 1);
      return moveBy(true, 1);
    case ui::Scroll::PageUp: return moveBy(false, n);
    case ui::Scroll::PageDown: return moveBy(true, n);
    case ui::Scroll::Top: return show(fillFrom(nullptr, false));
    case ui::Scroll::Bottom: return fillBottom();
    case ui::Scroll::Drag: {
      if (thumb <= 1) return show(fillFrom(nullptr, false));
      if (thumb >= 100) return fillBottom();
      if (!stopsValid_ || page_.empty()) return;  // without stops only the ends mean anything
      std::vector<int> fields = orderFields(file_.layout(), order_);
      if (fields.empty()) return;
      std::size_t k = std::size_t(thumb - 1);
      return seekPart(fields, stopTexts_->empty() ? "" : (*stopTexts_)[k],
                      stopNumbers_->empty() ? 0 : static_cast<std::int64_t>((*stopNumbers_)[k]));
    }
  }
}

// A typed character: the next row when the selected one already begins with
// it, else the first record whose thumb part is at or after it.
void BrowseCore::locate(char c) {
  if (page_.empty() || !order_.locator) return;
  const db::Layout& l = file_.layout();
  std::vector<int> fields = orderFields(l, order_);
  if (fields.empty()) return;
  const db::FieldInfo& f = l.fields[std::size_t(fields[std::size_t(thumbPart(fields))])];
  const std::string typed = base::upper(std::string(1, c));
  // A step locator: the selected row's first order field, written out,
  // begins with the typed character -> one row down, which stays selected
  // when it begins with it too; otherwise (and after the last of them) the
  // page starts again at the first record at or after the character.
  auto beginsWithTyped = [&] {
    const PageRow& sel = *page_[std::size_t(selected_ - 1)];
    std::string value = f.isText() ? sel.thumbText : std::to_string(sel.thumbNumber);
    return base::upper(base::sub(value, 1, 1)) == typed;
  };
  if (beginsWithTyped()) {
    const db::Position before = selectedPosition();
    scroll(int(ui::Scroll::Down), 0);
    if (!page_.empty() && selectedPosition() != before && beginsWithTyped()) return;
  }
  // A numeric field takes the digit's value, 0 for any other character.
  const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
  seekPart(fields, std::string(1, c), digit ? c - '0' : 0);
}

// ---- commands ---------------------------------------------------------------------

bool BrowseCore::offers(BrowseAction a) const {
  if (a != BrowseAction::Select && offered && !offered(a)) return false;
  switch (a) {
    case BrowseAction::Insert:
    case BrowseAction::Change:
    case BrowseAction::Delete: return !formProcedure.empty() && fiber::available(formProcedure);
    case BrowseAction::View:
      return !viewButton.empty() && !formProcedure.empty() && fiber::available(formProcedure);
    case BrowseAction::Select: return selectMode();
  }
  return false;
}

void BrowseCore::act(BrowseAction a) {
  if (!started_ || closed_ || !offers(a)) return;
  if (page_.empty() && a != BrowseAction::Insert && a != BrowseAction::Select) return;
  if (allowed && !allowed(a)) return;
  if (a == BrowseAction::Select) {
    // An empty list hands back a cleared record.
    loadSelected();
    response_ = RequestCompleted;
    w_.close();
    return;
  }
  callForm(a);
}

// The form may ask, as it ends, for the next record in the list (the
// navigation codes of its buttons and keys): the browse moves its selection
// and calls the form again, until a call ends without such a request.
void BrowseCore::callForm(BrowseAction a) {
  for (;;) {
    const int nav = callFormOnce(a);
    if (nav < kNavSaveAndAdd || nav > kNavUp || closed_ || !w_.isOpen()) return;
    if (nav == kNavSaveAndAdd || (a == BrowseAction::Insert && nav == kNavDown)) {
      a = BrowseAction::Insert;
      continue;
    }
    if (a == BrowseAction::Insert) return;
    static constexpr ui::Scroll kMove[] = {ui::Scroll::Bottom, ui::Scroll::Top, ui::Scroll::PageDown,
                                          ui::Scroll::PageUp, ui::Scroll::Down, ui::Scroll::Up};
    if (nav < kNavLast) return;
    scroll(static_cast<int>(kMove[nav - kNavLast]), 0);
    if (page_.empty()) return;
  }
}

int BrowseCore::callFormOnce(BrowseAction a) {
  const db::Position was = selectedPosition();
  if (a == BrowseAction::Insert) {
    db::clear(file_);
  } else {
    // The form works on the record as stored now, watched, so that its save
    // sees a change another station made meanwhile.
    db::watch(file_);
    if (db::reget(file_, was) != 0) {
      // Gone since the page was read: the page shows what is there now.
      refresh(false);
      return 0;
    }
  }
  if (beforeForm) beforeForm(a);
  static constexpr int kRequest[] = {InsertRecord, ChangeRecord, DeleteRecord, ViewRecord};
  view_->close();
  t_.CallRequest = kRequest[static_cast<int>(a)];
  t_.CallNavRequest = 0;
  fiber::call(formProcedure, t_);
  const int response = t_.CallResponse;
  const int nav = t_.CallNavRequest;
  t_.CallRequest = NoRequest;
  t_.CallResponse = NoResponse;
  t_.CallNavRequest = 0;
  if (closed_ || !w_.isOpen()) return 0;
  // The record the form saved, or the one that was selected.
  db::Position target = was;
  if (response == RequestCompleted && (a == BrowseAction::Insert || a == BrowseAction::Change))
    target = db::position(file_);
  if (a == BrowseAction::Delete && response == RequestCompleted) marks_.erase(was.pos);
  db::Position top = page_.empty() ? db::Position{} : page_.front()->pos;
  resetView();
  refill(&top, target);
  if (afterForm) afterForm(a, response);
  return nav;
}

void BrowseCore::popup() {
  std::string text;
  std::vector<BrowseAction> actions;
  for (auto& [item, action] : popupItems) {
    if (!text.empty()) text += '|';
    if (item == "-") {
      text += item;
      continue;
    }
    bool usable = offers(action) && (action == BrowseAction::Insert || !page_.empty());
    text += (usable ? "" : "~") + item;
    actions.push_back(action);
  }
  if (actions.empty()) return;
  int chosen = ui::popup(text);
  if (chosen >= 1 && chosen <= int(actions.size())) act(actions[std::size_t(chosen - 1)]);
}

// ---- the event loop's side ------------------------------------------------------------

void BrowseCore::start() {
  if (started_) return;
  started_ = true;
  const std::string& id = list_.id();
  for (ui::Key k : {ui::Key::Insert, ui::Key::Delete, ui::Key::CtrlEnter, ui::Key::MouseLeft2, ui::Key::MouseRight})
    if (!w_.alerted(id, k)) w_.alert(id, k);
  if (ui::Control* s = selectButton.empty() ? nullptr : w_.find(selectButton)) s->hide(!selectMode());
  if (pollHundredths > 0 && w_.timer() == 0) w_.timer(pollHundredths);
  PageLock lock(*this);
  if (!startAtBuffer) {
    resetView();
    show(fillFrom(nullptr, false));
    return;
  }
  // Building the thumb stops reads the first and last records through the
  // buffer: the caller's record is kept across them to start at.
  const db::Layout& l = file_.layout();
  void* kept = l.make();
  l.assign(kept, file_.record());
  resetView();
  l.assign(file_.record(), kept);
  l.destroy(kept);
  show(fillFrom(nullptr, true));
}

bool BrowseCore::take(const ui::Event& e) {
  if (!started_ || closed_ || e.closing()) return false;
  const bool changed = checkChanges();
  if (closed_) return true;
  const std::string& id = list_.id();
  if (e.control == id) {
    switch (e.kind) {
      case ui::EventKind::Scroll: scroll(int(e.scroll), e.number); return true;
      case ui::EventKind::Locate: locate(e.character); return true;
      case ui::EventKind::NewSelection: {
        for (int i = 0; i < list_.count() && i < int(page_.size()); ++i) {
          std::int64_t pos = page_[std::size_t(i)]->pos.pos;
          if (list_.rows()[std::size_t(i)].marked) marks_.insert(pos);
          else marks_.erase(pos);
        }
        // The list shows the page row for row: its selection is a page row.
        assert(list_.count() == int(page_.size()) && list_.selected() <= int(page_.size()));
        if (list_.selected() != selected_) {
          selected_ = list_.selected();
          loadSelected();
          updateThumb();
          if (selected) selected();
        }
        return true;
      }
      case ui::EventKind::AlertKey:
        switch (e.key) {
          case ui::Key::Insert: act(BrowseAction::Insert); return true;
          case ui::Key::Delete: act(BrowseAction::Delete); return true;
          case ui::Key::CtrlEnter: act(BrowseAction::Change); return true;
          case ui::Key::MouseLeft2: act(selectMode() ? BrowseAction::Select : BrowseAction::Change); return true;
          case ui::Key::MouseRight: popup(); return true;
          default: return false;
        }
      default: break;
    }
  }
  if (e.kind == ui::EventKind::Accepted && !e.control.empty()) {
    const std::pair<const std::string*, BrowseAction> buttons[] = {{&insertButton, BrowseAction::Insert},
                                                                   {&changeButton, BrowseAction::Change},
                                                                   {&deleteButton, BrowseAction::Delete},
                                                                   {&viewButton, BrowseAction::View},
                                                                   {&selectButton, BrowseAction::Select}};
    for (auto& [button, action] : buttons)
      if (*button == e.control) {
        act(action);
        return true;
      }
  }
  if (e.posted(ui::posted::Refresh)) refresh(true);
  if (inner_) return false;
  // A page the change check just read again is not read a second time.
  if (e.kind == ui::EventKind::GainFocus && (onFocus == OnFocus::Rebuild || (onFocus == OnFocus::Refresh && !changed)))
    refresh(onFocus == OnFocus::Rebuild);
  // A new size shows more or fewer rows: the page is read again for it.
  if (e.kind == ui::EventKind::Sized && onResize != OnFocus::Nothing) refresh(onResize == OnFocus::Rebuild);
  if (!closeButton.empty() && e.accepted(closeButton)) {
    w_.close();
    return true;
  }
  return false;
}

// ---- one instance ----------------------------------------------------------------------

namespace {

// The whole thread number of each marker's owner: a byte marker is read by
// other procedures as "running", and thread numbers go past 255 in a long
// session.
std::map<const void*, int>& owners() {
  static auto* m = new std::map<const void*, int>;
  return *m;
}

}  // namespace

bool SingleInstance::running(int number, fiber::Thread& t, Response secondStart) {
  if (number == 0 || !fiber::post(number, ui::posted::GainFocus)) return false;
  TakeRequest(t);
  t.CallResponse = secondStart;
  return true;
}

SingleInstance::SingleInstance(std::uint8_t& marker, fiber::Thread& t, Response secondStart) : byte_(&marker) {
  auto it = owners().find(byte_);
  if (marker != 0 && it != owners().end() && running(it->second, t, secondStart)) return;
  // No marker, or one left by a thread that is gone: this one runs.
  owners()[byte_] = t.number();
  marker = static_cast<std::uint8_t>(std::clamp(t.number(), 1, 255));
  owner_ = true;
}

SingleInstance::SingleInstance(std::int32_t& marker, fiber::Thread& t, Response secondStart) : whole_(&marker) {
  if (running(marker, t, secondStart)) return;
  marker = t.number();
  owner_ = true;
}

SingleInstance::~SingleInstance() {
  if (!owner_) return;
  if (whole_) {
    *whole_ = 0;
    return;
  }
  *byte_ = 0;
  owners().erase(byte_);
}

}  // namespace qv
