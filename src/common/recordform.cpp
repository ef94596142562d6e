#include "common/recordform.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

#include "common/browse.h"
#include "common/formtoolbar.h"
#include "common/warnings.h"
#include "runtime/db/errors.h"
#include "runtime/db/transaction.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

// A record of the form's layout, owned: the copies the form keeps.
struct RecordFormCore::Image {
  explicit Image(const db::Layout& l) : layout(&l), record(l.make()) {}
  ~Image() { layout->destroy(record); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  void take(const void* from) { layout->assign(record, from); }
  void give(void* to) const { layout->assign(to, record); }

  const db::Layout* layout;
  void* record;
};

namespace {

const char* at(const void* record, const db::FieldInfo& f) { return static_cast<const char*>(record) + f.offset; }
char* at(void* record, const db::FieldInfo& f) { return static_cast<char*>(record) + f.offset; }

std::size_t numberBytes(db::FieldKind k) {
  switch (k) {
    case db::FieldKind::UInt8: return 1;
    case db::FieldKind::Int16: return 2;
    default: return 4;
  }
}

bool sameField(const db::FieldInfo& f, const void* a, const void* b) {
  switch (f.kind) {
    case db::FieldKind::UInt8:
    case db::FieldKind::Int16:
    case db::FieldKind::Int32: return std::memcmp(at(a, f), at(b, f), numberBytes(f.kind)) == 0;
    case db::FieldKind::Decimal: return *f.decimal(at(a, f)) == *f.decimal(at(b, f));
    default: return *f.text(at(a, f)) == *f.text(at(b, f));
  }
}

void copyField(const db::FieldInfo& f, void* to, const void* from) {
  switch (f.kind) {
    case db::FieldKind::UInt8:
    case db::FieldKind::Int16:
    case db::FieldKind::Int32: std::memcpy(at(to, f), at(from, f), numberBytes(f.kind)); break;
    case db::FieldKind::Decimal: f.setDecimal(at(to, f), *f.decimal(at(from, f))); break;
    default: f.setText(at(to, f), *f.text(at(from, f)));
  }
}

// Every field, memos included: a change that alters nothing writes nothing.
bool sameRecord(const db::Layout& l, const void* a, const void* b) {
  for (const db::FieldInfo& f : l.fields)
    if (!sameField(f, a, b)) return false;
  return true;
}

}  // namespace

RecordFormCore::RecordFormCore(fiber::Thread& t, db::FileHandle& file, Integrity integrity)
    : t_(t), file_(file), integrity_(integrity), request_(TakeRequest(t)), openingRequest_(request_) {}

RecordFormCore::~RecordFormCore() {
  if (!answered_) t_.CallResponse = response_;
}

// The last record each form saved, one per form (by its procedure) for the
// whole process: every thread's copy of the form shares it, so the ditto
// key recalls what the user last saved in that form wherever it was.
RecordFormCore::Image& RecordFormCore::lastSavedFor(std::string_view procedure, const db::Layout& layout) {
  static std::map<std::string, std::unique_ptr<Image>, std::less<>> store;
  auto it = store.find(procedure);
  if (it == store.end()) it = store.emplace(std::string(procedure), std::make_unique<Image>(layout)).first;
  return *it->second;
}

const void* RecordFormCore::lastSavedOf(std::string_view procedure, const db::Layout& layout) {
  return lastSavedFor(procedure, layout).record;
}

RecordFormCore::Image& RecordFormCore::lastSavedImage() const {
  return lastSavedFor(w_ ? std::string_view(w_->procedure()) : std::string_view(), file_.layout());
}

const void* RecordFormCore::lastSaved() const { return lastSavedImage().record; }

const void* RecordFormCore::openingCopy() const { return opening_ ? opening_->record : nullptr; }

void RecordFormCore::keepOpeningCopy() {
  opening_ = std::make_unique<Image>(file_.layout());
  opening_->take(file_.record());
}

bool RecordFormCore::sameAsOpening() const {
  return opening_ && sameRecord(file_.layout(), opening_->record, file_.record());
}

void RecordFormCore::ditto(std::string control, std::vector<int> fields) {
  ditto_.emplace_back(std::move(control), std::move(fields));
}

void RecordFormCore::ditto(std::string control, std::string_view field) {
  int i = file_.layout().fieldIndex(field);
  if (i >= 0) ditto(std::move(control), std::vector<int>{i});
}

void RecordFormCore::dittoBoundFields(std::initializer_list<std::string_view> except) {
  dittoBound_ = true;
  dittoExcept_.assign(except.begin(), except.end());
}

void RecordFormCore::dittoFromBindings() {
  const auto record = reinterpret_cast<std::uintptr_t>(file_.record());
  const db::Layout& l = file_.layout();
  for (auto& c : w_->controls()) {
    if (!c->isField() || std::ranges::find(dittoExcept_, c->id()) != dittoExcept_.end()) continue;
    const auto at = reinterpret_cast<std::uintptr_t>(c->binding().address());
    if (at < record) continue;  // a variable of the procedure's (or none)
    for (int i = 0; i < static_cast<int>(l.fields.size()); ++i)
      if (l.fields[std::size_t(i)].offset == at - record) {
        ditto(c->id(), std::vector<int>{i});
        break;
      }
  }
}

void RecordFormCore::cancel() {
  if (w_ && closeForm(false)) w_->close();
}

int RecordFormCore::finish() {
  // A form ends once, and a record it primed is saved or removed by then.
  assert(!answered_ && "a form answers once");
  assert(!primed_ && "a primed record outlives its form");
  answered_ = true;
  t_.CallResponse = response_;
  t_.CallNavRequest = navOut_;
  return response_;
}

int RecordFormCore::run(ui::Window& w) {
  w_ = &w;
  caller_ = std::make_unique<Image>(file_.layout());
  caller_->take(file_.record());
  if (integrity_.snapshot) integrity_.snapshot(t_);
  if (request_ == DeleteRecord) {
    deleteRequest();
    return finish();
  }
  // A request the form does not know can write nothing: it only shows.
  if (request_ != InsertRecord && request_ != ChangeRecord) request_ = ViewRecord;
  if (request_ == ChangeRecord) {
    watchForChange();
    own_ = db::position(file_);
  }
  if (request_ == InsertRecord) {
    onPrime();
    if (numbersOnInsert() && !primeAndAdd()) return finish();
  }
  keepOpeningCopy();

  const std::string& caption =
      request_ == InsertRecord ? insertCaption : request_ == ChangeRecord ? changeCaption : viewCaption;
  if (!caption.empty()) w.title(caption);
  if (request_ == ViewRecord) {
    for (auto& c : w.controls())
      if (c->isField()) c->readOnly(true);
    for (const Calendar& c : calendars_) w[c.button].disable();
  } else {
    if (dittoBound_) dittoFromBindings();
    for (auto& d : ditto_) w.alert(d.first, dittoKey);
  }
  if (toolbar) {
    declareFormToolbar(w);
    enableFormToolbar(w, request_, navigation);
  }
  // Enter presses OK on every form (unless Enter acts as Tab, or the focus
  // is in a text of many lines), where the window names no other default.
  if (ui::Control* ok = w.find(okButton);
      ok && std::none_of(w.controls().begin(), w.controls().end(), [](auto& c) { return c->isDefault(); }))
    ok->makeDefault();

  // Cancel takes nothing from the fields: it goes through even while one
  // holds text it refuses.
  if (ui::Control* cancel = w.find(cancelButton)) cancel->abandons(true);

  if (!w.open()) {  // the frame is closing down: no window opens
    closeForm(true);
    return finish();
  }
  onOpened();
  while (auto e = w.accept()) {
    if (uniqueRefused(e)) continue;
    bool taken = onEvent(e);
    if (e.kind == ui::EventKind::CloseDown) {
      closeForm(true);  // accept() ends the loop next
      continue;
    }
    if (taken || calendarPressed(e)) continue;
    if (e.kind == ui::EventKind::AlertKey && e.key == dittoKey) {
      if (request_ != ViewRecord) copyDitto(e.control);
    } else if (e.selected(okButton)) {
      // OK's checks run while OK holds the focus: a field accepted on the
      // way there that refused its value took the focus back, and said so.
      if (request_ != ViewRecord && w.focus() == okButton) onOkSelected();
    } else if (e.accepted(okButton)) {
      nav_ = 0;
      pressOk();
    } else if (e.kind == ui::EventKind::Accepted && formToolbarCode(e.control) != 0) {
      toolbarPressed(formToolbarCode(e.control));
    } else if (e.is(ui::EventKind::Completed)) {
      save();
    } else if (e.accepted(cancelButton)) {
      cancel();
    } else if (e.kind == ui::EventKind::CloseWindow) {
      if (!closeForm(false)) w.cancelClose();
    }
  }
  // The procedure closed the window its own way: a primed record it did not
  // save goes all the same.
  if (!ended_) closeForm(true);
  return finish();
}

// ---- calendar buttons ------------------------------------------------------------

void RecordFormCore::calendar(std::string button, std::string control, base::Date& date) {
  calendars_.push_back({std::move(button), std::move(control), &date});
}

bool RecordFormCore::calendarPressed(const ui::Event& e) {
  for (const Calendar& c : calendars_) {
    if (!e.accepted(c.button)) continue;
    int picked = *c.date;
    if (request_ != ViewRecord && ui::dateDialog(picked, "Select a Date")) {
      *c.date = picked;
      w_->display(c.control);
    }
    return true;
  }
  return false;
}

// ---- the unique field ------------------------------------------------------------

void RecordFormCore::uniqueField(std::string control, const db::KeyDecl& key, std::string duplicateText,
                                 std::string blankText) {
  unique_ = {std::move(control), &key, std::move(duplicateText), std::move(blankText)};
}

bool RecordFormCore::uniqueRefused(const ui::Event& e) {
  if (!unique_.key || request_ == ViewRecord || e.control != unique_.control) return false;
  const bool focus = e.kind == ui::EventKind::Selected, accepted = e.kind == ui::EventKind::Accepted;
  if (!focus && !accepted) return false;
  if (focus && unique_.refocused) {
    unique_.refocused = false;
    return false;
  }
  const bool blank = accepted && db::blankKey(file_, *unique_.key);
  // A look-up that fails says nothing here: the write's own test of the key
  // still refuses a duplicate.
  if (!blank && AskWithKeysWhole(file_, [&] { return db::duplicate(file_, *unique_.key, own_); }) != db::DuplicateKey)
    return false;
  if (blank)
    ui::message(unique_.blankText, "Field blank", ui::Icon::Exclamation);
  else
    ui::message(unique_.duplicateText, "Duplicate ID error...", ui::Icon::Exclamation);
  unique_.refocused = true;
  w_->select(unique_.control);
  return true;
}

// ---- insert: priming -----------------------------------------------------------

bool RecordFormCore::primeAndAdd() {
  defaults_ = std::make_unique<Image>(file_.layout());
  defaults_->take(file_.record());
  // Two stations (or two threads) may number the same record at once: the
  // second add fails on the unique key and is numbered afresh.
  for (int failures = 0;;) {
    defaults_->give(file_.record());
    if (!onNumber()) return false;
    // Added marked unsaved, where the file keeps such records, so that no
    // run, list or count at any station takes the record before it is
    // saved; the save's put takes the mark away.
    db::markUnsaved(file_, true);
    const int rc = db::add(file_);
    db::markUnsaved(file_, false);
    if (rc == db::NoError) {
      primed_ = true;
      primedAt_ = db::position(file_);
      return true;
    }
    // A unique key found short of its rows would let the number be used
    // twice: rebuilt first, then numbered afresh.
    if (rc == db::BadKeyFile) RebuildDamagedKeys(file_);
    if (++failures < 3) continue;
    if (ShowFileWarning(25) != ui::Retry) return false;
    failures = 0;
  }
}

void RecordFormCore::primeDefaults() {
  if (defaults_) defaults_->give(file_.record());
}

void RecordFormCore::removePrimed() {
  if (!primed_) return;
  primed_ = false;
  // The buffer keeps what the user saw; only the file loses the record.
  Image kept(file_.layout());
  kept.take(file_.record());
  int rc = db::reget(file_, primedAt_);
  if (rc == db::NoError) rc = db::erase(file_);
  // Gone already (another station removed it) is what was wanted; any other
  // failure leaves a record the user did not save, so it is said.
  if (rc != db::NoError && rc != db::RecordNotFound) {
    SaveLastFileError();
    ShowFileWarning(17, file_.layout().label);
  }
  kept.give(file_.record());
}

// ---- change: the watch --------------------------------------------------------

void RecordFormCore::watchForChange() {
  // Callers read the record under watch, so that a save finds out when
  // another station changed it meanwhile. One that did not gets it watched
  // here, from the record as it is now, keeping the values handed over.
  if (db::watched(file_) || db::position(file_).empty()) return;
  Image handed(file_.layout());
  handed.take(file_.record());
  db::watch(file_);
  db::reget(file_, db::position(file_));
  handed.give(file_.record());
}

// ---- delete ---------------------------------------------------------------------

void RecordFormCore::deleteRequest() {
  if (ShowFileWarning(32) != ui::Ok) return;
  for (;;) {
    if (integrity_.erase(t_) == 0) {
      response_ = RequestCompleted;
      return;
    }
    if (ShowFileWarning(18) != ui::Yes) return;
  }
}

// ---- OK and the save --------------------------------------------------------------

void RecordFormCore::pressOk() {
  if (request_ == ViewRecord) return;  // view shows; OK saves nothing
  if (!onOkPressed()) return;
  w_->acceptAll();
}

void RecordFormCore::toolbarPressed(int code) {
  if (request_ == ViewRecord) return;
  if (code == kToolbarDitto) {
    copyDitto(w_->focus());
  } else if (code == kNavSaveAndAdd || (code >= kNavLast && code <= kNavUp)) {
    if (!navigation) return;
    nav_ = code;
    pressOk();
  }
}

void RecordFormCore::save() {
  if (request_ == ViewRecord) return;
  // What the form set to be written with this save goes with it or not at
  // all: it never waits for another save.
  struct ClearAlong {
    fiber::Thread& t;
    ~ClearAlong() { saveAlong(t) = {}; }
  } clearAlong{t_};
  if (!onBeforeSave()) return;
  // Taken before the write, whatever its outcome: after another station's
  // version is shown, the ditto key recalls the user's own entries.
  lastSavedImage().take(file_.record());
  if (request_ == InsertRecord) {
    if (saveInsert()) afterInsert();
  } else {
    saveChange();
  }
}

bool RecordFormCore::saveInsert() {
  assert(!ended_ && "nothing is saved after the form ended");
  // With writes that go along, the record and they are one transaction.
  const SaveAlong& along = saveAlong(t_);
  std::optional<db::Transaction> tx;
  if (along) {
    std::vector<db::FileHandle*> files{&file_};
    files.insert(files.end(), along.files.begin(), along.files.end());
    tx.emplace(files);
    if (tx->begun() != db::NoError) {
      SaveLastFileError();
      ShowFileWarning(34, "Update", file_.layout().label);
      nav_ = 0;
      w_->select(focusTarget());
      return false;
    }
  }
  int rc;
  if (primed_) {
    // The user's values go over the record added when the form opened (the
    // buffer may have read other records of the file since).
    Image entered(file_.layout());
    entered.take(file_.record());
    rc = db::reget(file_, primedAt_);
    entered.give(file_.record());
    if (rc == db::NoError) rc = db::put(file_);
  } else {
    rc = db::add(file_);
  }
  std::string alongFailed;
  if (rc == db::NoError && tx) {
    if (!along.write(alongFailed) && alongFailed.empty()) alongFailed = file_.layout().label;
    if (alongFailed.empty()) rc = tx->commit();
  }
  if (rc == db::NoError && alongFailed.empty()) return true;
  std::string key = db::lastError().key;
  SaveLastFileError();
  if (tx) tx->rollback();
  if (!alongFailed.empty())
    ShowFileWarning(15, alongFailed);
  else if (rc == db::BadKeyFile)
    RebuildDamagedKeys(file_);  // nothing written: the user saves again
  else if (rc == db::DuplicateKey)
    ShowFileWarning(24, duplicateKeyText(key));
  else
    ShowFileWarning(14);
  nav_ = 0;
  w_->select(focusTarget());
  return false;
}

void RecordFormCore::afterInsert() {
  primed_ = false;
  onSaved();
  // A navigation button asked for what comes next itself.
  if (nav_ != 0 || !addAnother || ShowFileWarning(37) != ui::Yes) {
    response_ = RequestCompleted;
    navOut_ = nav_;
    w_->close();
    return;
  }
  // Another record: the one just saved is what a later cancel hands back.
  addedAt_ = db::position(file_);
  caller_->give(file_.record());
  onPrime();
  if (numbersOnInsert() && !primeAndAdd()) {
    // No further record exists to save or remove: the form ends with the
    // record saved last.
    cancel();
    return;
  }
  keepOpeningCopy();
  display();
  w_->select(focusTarget());
}

void RecordFormCore::saveChange() {
  assert(!ended_ && "nothing is saved after the form ended");
  for (;;) {
    if (sameAsOpening()) {
      // Nothing to write: completed, unless a navigation button moves on.
      if (nav_ != 0) {
        navOut_ = nav_;
        w_->close();
        return;
      }
      break;
    }
    w_->waitCursor(true);
    int rc = integrity_.update(t_, true);
    w_->waitCursor(false);
    if (rc == 0) break;
    if (rc == 2 || rc == 3) {
      // Another station's version is in the buffer (warning 38 said so),
      // or a key found short was rebuilt before anything was written.
      nav_ = 0;
      display();
      w_->select(focusTarget());
      return;
    }
    int b = ShowFileWarning(16);
    if (b == ui::Yes) continue;
    nav_ = 0;
    if (b == ui::No) w_->close();  // cancelled, nothing written
    else {
      display();
      w_->select(focusTarget());
    }
    return;
  }
  response_ = RequestCompleted;
  navOut_ = nav_;
  onSaved();
  w_->close();
}

// ---- Cancel, the close box and the close-down --------------------------------------

bool RecordFormCore::closeForm(bool closingDown) {
  if (ended_ || response_ == RequestCompleted) return true;
  // A close-down cannot be refused: every question takes its No, so none is
  // asked and the form ends as cancelled.
  closingDown = closingDown || t_.closingDown();
  if (!closingDown && askBeforeCancel && request_ != ViewRecord && !sameAsOpening() &&
      ShowFileWarning(23) != ui::Yes)
    return false;
  ended_ = true;
  removePrimed();
  if (!addedAt_.empty()) {
    response_ = RequestCompleted;
    db::reget(file_, addedAt_);
  }
  return true;
}

// ---- ditto and redisplay ------------------------------------------------------------

void RecordFormCore::copyDitto(const std::string& control) {
  for (auto& [id, fields] : ditto_) {
    if (id != control) continue;
    const Image& from = lastSavedImage();
    for (int i : fields) copyField(file_.layout().fields[i], file_.record(), from.record);
    // The user asked for the value saved last: it replaces what was typed.
    if (ui::Control* c = w_->find(id)) c->replaceTyped();
    display();
    return;
  }
}

void RecordFormCore::display() {
  w_->display();
  onRedisplay();
}

std::string RecordFormCore::focusTarget() const {
  if (!firstField.empty()) return firstField;
  for (auto& c : w_->controls())
    if (c->isField() && c->takesFocus() && !c->readOnly()) return c->id();
  return {};
}

}  // namespace qv
