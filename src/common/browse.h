// The browse: a list control bound to a view over a data file. Every list
// window of the program (members, member types, revenue items ...) is one,
// filled in by its procedure:
//
//   auto& MBR = use<Members2>(t);
//   FileUses uses(MBR, TYP);
//   Window w("BrowseMembers", "Browse Members - By name", WindowKind::MdiChild);
//   w.list("?MEMBERSLIST", "...");
//   ...
//   Browse<Members2> browse(t, w, "?MEMBERSLIST", MBR);
//   browse.formProcedure = "Update_Members";
//   browse.view().join(TYP, MTypes::MEMBERTYPEKEY, {expr::Ref::of(MBR.MemberType.ptr())});
//   browse.keep(TYP);                          // the joined record goes with each row
//   browse.row = [&](ui::Row& r) { ... cells from MBR and TYP ... };
//   browse.allowed = [&](BrowseAction a) { ... };
//   browse.setOrder({.key = &Members2::NameKey, .filter = "MBR:Active=1", .thumb = ThumbStops::Keys});
//   if (!w.open()) return;
//   browse.start();
//   while (auto e = w.accept()) {
//     if (browse.take(e)) continue;            // scrolling, locator, Insert/Change/Delete/View/Select
//     ... the procedure's own commands ...
//   }
//
// Only the rows the list shows are read (one page); the positions of the
// first and last rows say where paging goes on. The page is read again when
// the order changes and whenever the file changed, here or at another
// station (the layer's change counter, checked at every event and on a slow
// timer), keeping the selected record or, when it went, the one nearest to
// where it was.
//
// Insert, Change, Delete and View call the form procedure on this thread
// through the registry with the named request codes; the page then shows
// the record the form saved. In select mode (the browse was called with
// SelectRecord) the chosen record is left in the file's buffer and the
// caller gets RequestCompleted.
//
// All logic lives in BrowseCore, over db::FileHandle and db::View; the
// template is a typed handle on it, so many browses share one copy of the
// code.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/codes.h"
#include "common/stops.h"
#include "common/vieworder.h"
#include "runtime/db/view.h"
#include "runtime/ui/list.h"

namespace qv::db {
class ReadSpan;
}
namespace qv::fiber {
class Thread;
}
namespace qv::ui {
class Window;
struct Event;
}  // namespace qv::ui

namespace qv {

enum class BrowseAction { Insert, Change, Delete, View, Select };

// What a form asks its browse for as it ends (the thread's CallNavRequest):
// save and add another, or the record to show next.
enum NavRequest : int {
  kNavSaveAndAdd = 2000,
  kNavLast = 2004,
  kNavFirst = 2005,
  kNavPageDown = 2006,
  kNavPageUp = 2007,
  kNavDown = 2008,
  kNavUp = 2009,
};

// Whose request a browse answers.
enum class BrowseRole {
  Procedure,  // the browse is its procedure's window: it takes the thread's request and leaves its response
  Inner,      // a list inside another procedure's window (a form's phones, a browse's detail list): the
              // thread's codes are that procedure's, and the browse leaves them alone
};

class BrowseCore {
 public:
  // Takes the thread's request and clears its codes (TakeRequest); an inner
  // browse takes none.
  BrowseCore(fiber::Thread& t, ui::Window& w, std::string_view listId, db::FileHandle& file,
             BrowseRole role = BrowseRole::Procedure);
  // Leaves the browse's answer in the thread's CallResponse: RequestCompleted
  // after a Select, RequestCancelled otherwise (an inner browse: nothing).
  ~BrowseCore();
  BrowseCore(const BrowseCore&) = delete;
  BrowseCore& operator=(const BrowseCore&) = delete;

  // ---- set-up ---------------------------------------------------------------
  // The update form Insert, Change, Delete and View call ("" or unregistered:
  // those commands do nothing).
  std::string formProcedure;
  // The browse's buttons; an id the window does not have is left out.
  std::string insertButton = "?Insert", changeButton = "?Change", deleteButton = "?Delete";
  std::string viewButton, selectButton = "?Select";
  // The button that closes the browse's window ("" = none). An inner browse
  // leaves it to its window's procedure.
  std::string closeButton = "?Close";
  // What the page does when the window comes forward (the user came back
  // to it, or a second start brought it forward): read again around the
  // selected record, also with count and stops rebuilt, or left to the
  // procedure. The event goes on to the procedure after it.
  enum class OnFocus { Refresh, Rebuild, Nothing };
  OnFocus onFocus = OnFocus::Refresh;
  // The same when the window's size changed (Nothing: left to the procedure).
  OnFocus onResize = OnFocus::Nothing;
  // The pop-up menu of the right mouse button ("" = none): items in this
  // order, each acting as its command.
  std::vector<std::pair<std::string, BrowseAction>> popupItems = {
      {"&Insert", BrowseAction::Insert}, {"Ch&ange", BrowseAction::Change}, {"&Delete", BrowseAction::Delete}};
  // The file's name in standard warning 35 (default: the file's label).
  std::string fileLabel;
  // The first page starts at the record whose key the buffer holds (at or
  // after it) instead of at the top: a pick opens on the caller's last
  // choice.
  bool startAtBuffer = false;
  // How often (hundredths) an idle browse looks whether the file changed at
  // another station; 0: only when an event comes.
  int pollHundredths = 100;

  // ---- hooks -----------------------------------------------------------------
  // Fills the cells of a row (values, per-cell colours, icon numbers) from
  // the buffers, which hold the row's record. Without it a row has no cells.
  std::function<void(ui::Row&)> row;
  // Whether a command may go on; a refusal tells the user itself (the
  // security test). Empty: everything is allowed.
  std::function<bool(BrowseAction)> allowed;
  // Whether the window offers Insert, Change, Delete or View at all just
  // now (a view-only window does not): a command not offered has its button
  // disabled, its pop-up item greyed and its key ignored. Empty: every
  // command whose form is registered.
  std::function<bool(BrowseAction)> offered;
  // A row became the selected one, or the page was read again: its record
  // is in the buffers (cleared when the list is empty).
  std::function<void()> selected;
  // Just before the form is called, the selected record read again and
  // watched (or the buffer cleared for an insert): the procedure's own
  // preparation (globals the form reads).
  std::function<void(BrowseAction)> beforeForm;
  // After the form returned and the page was read again, with its response.
  std::function<void(BrowseAction, int)> afterForm;

  // The fields the row hook reads, for a list over a wide record: page rows
  // are read with those alone (and those the order and filter go by), and
  // the whole record only for the selected row, as it becomes selected.
  // Empty, the default: each page row keeps its whole record. Before start().
  void showFields(std::vector<int> fields);
  // The view, for joins and bound names before the first order is set.
  db::View& view() { return *view_; }
  // A joined file whose record is kept with each row and loaded back with it.
  void keep(db::FileHandle& partner);

  // Sets order, range and filter (the view's joins stay). Before start() it is only remembered;
  // afterwards the view is reset and the page read from the start. A filter
  // that does not compile shows standard warning 36 and leaves the view
  // closed, so the first read ends the window with warning 35.
  // `aroundSelected`: the page is read around the selected record's place
  // in the new order (the record read again), not from the start.
  void setOrder(const ViewOrder& order, bool aroundSelected = false);
  const ViewOrder& order() const { return order_; }

  // Sets the alert keys and buttons, opens the view and reads the first
  // page. Call it after the window opened. (The browse took the thread's
  // request when it was made: SelectRecord means select mode.)
  void start();
  // Handles what is the browse's: scrolling, the locator, selection and
  // marks of the list, the command buttons, keys and pop-up. Every event
  // first looks whether the file changed. True when the event was used up.
  bool take(const ui::Event& e);

  // Commands, as their buttons do.
  void act(BrowseAction a);
  // Reads the page again around the selected record (nearest when gone);
  // `rebuild` also rebuilds count and stops (after a reset of the view).
  void refresh(bool rebuild = false);
  // Reads the page positioned on the record at p.
  void showRecord(const db::Position& p);

  // ---- state -------------------------------------------------------------------
  bool selectMode() const { return startRequest_ == SelectRecord; }
  int startRequest() const { return startRequest_; }
  int response() const { return response_; }
  bool empty() const { return page_.empty(); }
  // Where the selected row's record is (empty when the list is empty).
  db::Position selectedPosition() const;
  // Multi-mark lists: the marked records, kept across pages and refills.
  std::vector<db::Position> marked() const;
  void clearMarks();
  // Rows of the view (range and filter), counted once per order and file
  // state.
  std::int64_t records();
  // The sum of a number or decimal field over the rows of the view (range
  // and filter), exact: the total a window shows beside its list. 0, or
  // the file layer's error (the view could not be read).
  int total(std::string_view field, base::Decimal& sum);
  // The count and sum over the view, and those of the rows whose text field
  // `by` holds each of `values` exactly (see db::View::totals).
  int totals(std::string_view field, std::string_view by, const std::vector<std::string>& values,
             db::View::Tally& all, std::vector<db::View::Tally>& each);
  // A read of the view (a page, a total) that ended on `rc`: a key found
  // damaged as it was read, in this file or a partner's (the file the
  // error names), offers its rebuild; anything else is warning 35 naming
  // `label`. The caller stops as after any failed read.
  void sayReadFailed(int rc, std::string_view label);
  // Rows this browse has read from its view (page rows and stop ends).
  std::uint64_t rowsRead() const { return rowsRead_; }
  const std::vector<std::string>& stops() const { return *stopTexts_; }
  db::FileHandle& file() { return file_; }
  ui::List& list() { return list_; }

 private:
  struct PageRow;
  using Page = std::vector<std::unique_ptr<PageRow>>;
  class PageLock;

  int pageSize() const;
  int sizeView();
  int step(bool forward);
  std::unique_ptr<PageRow> capture();
  const db::FieldInfo* thumbField() const;
  int readBeyond(const PageRow& from, bool forward, int n, Page& out);
  int fillFrom(const db::Position* at, bool fromBuffer);
  void fillBottom();
  void setPage(Page rows);  // the page left keeps its rows for the next
  void refill(const db::Position* top, const db::Position& target);
  void scroll(int how, int thumb);
  void locate(char c);
  void show(int selectedRow);
  void endPageLock();
  void loadSelected();
  void updateThumb();
  void updateButtons();
  bool failed(int rc);
  // The file (this one or a partner) whose keys a read that ended on `rc`
  // found damaged, by the name the error gives; null for any other end.
  db::FileHandle* keysDamagedIn(int rc);
  int keysChecked();
  int thumbPart(const std::vector<int>& fields) const;
  void seekPart(const std::vector<int>& fields, std::string_view text, std::int64_t number);
  void resetView();
  void rebuildStops();
  bool checkChanges();
  void callForm(BrowseAction a);
  int callFormOnce(BrowseAction a);  // the form's navigation request
  void popup();
  bool offers(BrowseAction a) const;

  fiber::Thread& t_;
  ui::Window& w_;
  ui::List& list_;
  db::FileHandle& file_;
  std::unique_ptr<db::View> view_;
  std::vector<db::FileHandle*> partners_;
  bool someFields_ = false;           // page rows hold the shown fields only
  ViewOrder order_;
  mutable const db::FieldInfo* thumb_ = nullptr;  // thumbField() of order_, once known
  mutable bool thumbKnown_ = false;
  bool viewOk_ = false, started_ = false, closed_ = false, inner_ = false;
  bool rebuildingKeys_ = false;  // a short key's rebuild asked: its reads wait for it
  int startRequest_ = NoRequest, response_ = RequestCancelled;

  Page page_;
  Page spare_;  // rows of pages left, filled again by capture()
  int selected_ = 0;                  // 1-based on the page
  int lastPageRows_ = 0;             // the list's height the page was read for
  std::uint64_t listFills_ = 0;      // the list's fills() when show() last set its rows
  bool atTop_ = false, atBottom_ = false;
  std::set<std::int64_t> marks_;      // pos of the marked records
  std::uint64_t seen_ = 0;            // change count the page was read at
  // The file's read lock held over a page read and its selected record.
  std::unique_ptr<db::ReadSpan> pageLock_;
  // The selected record as read under the page lock to find its place in a
  // new order (shown fields only: the row holds no copy of it).
  db::ReadCopy selectedRead_;
  // The selected record as last read whole under the page lock: a later
  // page lock that finds the file as it was (nothing committed since) takes
  // it from here, to find its place in a new order and to show it.
  db::ReadCopy selectedKept_;
  bool pageInLock_ = false;  // every row of the page was read under the lock held now
  std::uint64_t rowsRead_ = 0;

  // count and stops, for one order and one state of the file
  std::int64_t count_ = -1;
  std::uint64_t countSeen_ = 0;
  // Counts of the orders shown before, at the file's change count they
  // were read at: going back to a tab reads no whole selection again.
  std::map<std::string, std::pair<std::uint64_t, std::int64_t>> counts_;
  std::string countKey() const;
  std::string countKey_;  // countKey() of the order the view was last set to
  bool stopsValid_ = false;
  // The current order's stops (text or number stops, the other empty),
  // shared with their kept copy below.
  using StopTexts = std::vector<std::string>;
  using StopNumbers = std::vector<double>;
  std::shared_ptr<const StopTexts> stopTexts_ = std::make_shared<const StopTexts>();
  std::shared_ptr<const StopNumbers> stopNumbers_ = std::make_shared<const StopNumbers>();
  // The stops of the orders shown before, likewise: a reset of an order
  // whose file did not change reads neither end again.
  struct KeptStops {
    std::uint64_t seen = 0;
    std::shared_ptr<const StopTexts> texts;
    std::shared_ptr<const StopNumbers> numbers;
  };
  std::map<std::string, KeptStops> stopsKept_;
  KeyStops keyStops_;
  NumberStops numberStops_;
};

// One window of its kind per process (the member browse, the revenue items):
// a marker global holds the thread number of the one running (a byte
// marker, read by others as "running", or the whole number). A second
// start brings that one forward (restored when minimized; it refreshes) and
// must end at once: it takes the caller's request and answers Cancelled
// (a caller picking a record gets none), or RequestInUse for a window whose
// callers must tell "in use elsewhere" from a cancel.
//
//   SingleInstance single(GLO.BrowseMembersThread, t);
//   if (!single.first()) return;   // the running one came forward
class SingleInstance {
 public:
  SingleInstance(std::uint8_t& marker, fiber::Thread& t, Response secondStart = RequestCancelled);
  SingleInstance(std::int32_t& marker, fiber::Thread& t, Response secondStart = RequestCancelled);
  ~SingleInstance();  // the owner clears the marker
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  bool first() const { return owner_; }

 private:
  // Brings the running one forward; false when there is none.
  bool running(int number, fiber::Thread& t, Response secondStart);
  std::uint8_t* byte_ = nullptr;
  std::int32_t* whole_ = nullptr;
  bool owner_ = false;
};

// The typed browse of one file: the core, with the file's record type.
template <class R>
class Browse : public BrowseCore {
 public:
  Browse(fiber::Thread& t, ui::Window& w, std::string_view listId, db::File<R>& file,
         BrowseRole role = BrowseRole::Procedure)
      : BrowseCore(t, w, listId, file, role), typed_(file) {}
  db::File<R>& file() { return typed_; }
  R& record() { return typed_; }
  // showFields by the fields of the file's buffer:
  //   browse.shows(MBR.LastName, MBR.FirstName, MBR.MemberNumber);
  template <class... F>
  void shows(const F&... fields) {
    showFields(db::fieldsOf(typed_, fields...));
  }

 private:
  db::File<R>& typed_;
};

}  // namespace qv
