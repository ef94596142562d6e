// The update form of one record: the loop every form that adds, changes,
// views or deletes a record of a maintained file runs.
//
//   void Update_Categories(fiber::Thread& t) {
//     auto& CAT = use<Cats>(t);
//     FileUses uses(CAT);
//     RecordForm<Cats> form(t);                 // takes the request; answers Cancelled until saved
//     Window w = categoryWindow(CAT);           // the procedure's own window, ?OK and ?Cancel in it
//     form.insertCaption = "Add Category";
//     form.changeCaption = "Change Category";
//     form.number = [&] { ... CAT.CatID = next; return true; };   // added before the window shows
//     form.ditto("?CAT:CatID", &Cats::CatID);
//     form.event = [&](const ui::Event& e) { ... field rules ...; return false; };
//     form.run(w);                              // leaves the response in t.CallResponse
//   }
//
// The kit owns what every form does alike: the request modes, priming a new
// record (and removing a primed record the form did not save, also at the
// frame's close-down), the snapshot and watch before a change, OK's
// accept-all pass followed by the save through the integrity functions with
// their warnings, warning 38's redisplay, warning 23 on a cancel with
// changes, read-only view mode and the ditto key. A procedure declares its
// window and fills in the hooks below with what is its own.
//
// The logic lives in RecordFormCore, which sees the record through its file
// layout; RecordForm<R> only adds typed access.
#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codes.h"
#include "common/integrity.h"
#include "common/numbering.h"
#include "common/opendatafile.h"
#include "common/warnings.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/db/file.h"
#include "runtime/ui/event.h"

namespace qv {

namespace ui {
class Window;
}

class RecordFormCore {
 public:
  // The integrity functions of the form's file.
  struct Integrity {
    void (*snapshot)(fiber::Thread&) = nullptr;
    int (*update)(fiber::Thread&, bool fromForm) = nullptr;
    int (*erase)(fiber::Thread&) = nullptr;
  };

  // Takes the request from the thread (TakeRequest); the response starts as
  // RequestCancelled. `file` is the thread's buffer the form works on. A
  // procedure that ends before run() (a refused request) still answers:
  // the destructor leaves the response in the thread.
  RecordFormCore(fiber::Thread& t, db::FileHandle& file, Integrity integrity);
  virtual ~RecordFormCore();
  RecordFormCore(const RecordFormCore&) = delete;
  RecordFormCore& operator=(const RecordFormCore&) = delete;

  // ---- what the procedure fills in before run() ----------------------------

  // The window's title by request; an empty one keeps the declared title.
  std::string insertCaption, changeCaption, viewCaption;
  std::string okButton = "?OK", cancelButton = "?Cancel";
  // Where the focus goes after a refused save and after another station's
  // version is shown; "" = the first field that takes the focus.
  std::string firstField;
  ui::Key dittoKey = ui::Key::CtrlApostrophe;
  // Cancel and the close box ask standard warning 23 when the record differs
  // from the copy taken when the form opened. Most forms leave at once, as
  // the user asked; a form that must ask says so.
  bool askBeforeCancel = false;
  // After an insert is written, standard warning 37 offers to add another.
  bool addAnother = false;
  // The form toolbar over the window (common/formtoolbar.h): its ditto
  // button copies into the field with the focus as the ditto key does.
  bool toolbar = false;
  // With the toolbar, its navigation buttons: each completes the form as OK
  // does and leaves its code in the thread's CallNavRequest for the browse
  // (a change with nothing to write then answers Cancelled, so the browse
  // moves on without taking the record for a saved one).
  bool navigation = false;

  // Insert: the caller's field defaults into the buffer, before the copy
  // that later tells whether the user changed anything.
  std::function<void()> prime;
  // Insert with a record added before the window shows: gives the primed
  // record its numbers (reading the last records as it needs). The buffer
  // is set back to the defaults before each attempt. False: it has shown its
  // warning and the form ends cancelled. An add that fails is tried again;
  // after every third failure standard warning 25 offers Retry or Cancel.
  std::function<bool()> number;
  // After the window opens, before its first event (hiding, enabling, focus).
  std::function<void()> opened;
  // Every event reaches the procedure first (field rules, its own buttons;
  // during OK's pass a rule that refuses calls select() on its field, which
  // stops the pass). True: the procedure took the event and the kit leaves it.
  std::function<bool(const ui::Event&)> event;
  // OK received the focus: the form's checks; one that fails moves the focus
  // to its field, which drops the press.
  std::function<void()> okSelected;
  // OK pressed in insert or change mode, before the pass over the fields.
  // False stops the save.
  std::function<bool()> okPressed;
  // The pass went through every field; the last checks before the record is
  // written. False keeps the form open.
  std::function<bool()> beforeSave;
  // The record was written (or a change found nothing to write).
  std::function<void()> saved;
  // The record under the window changed (ditto, another station's version,
  // a further primed record): what the window derives from it, after the
  // kit's display().
  std::function<void()> redisplay;
  // The inserted text of warning 24 for a key an add refused ("MBR:PRIMARYKEY");
  // without it, the key's name.
  std::function<std::string(std::string_view key)> duplicateKey;

  // The field `control` holds the unique `key` (a name, a description):
  // whenever the field takes the focus or its value is accepted (OK's pass
  // included), the record layer is asked whether another record holds the
  // value; when one does, `duplicateText` shows captioned "Duplicate ID
  // error...", the focus goes back to the field and the rest of that
  // event's handling (an OK in progress) stops. A blank value accepted is
  // refused the same way with `blankText` captioned "Field blank": the key
  // leaves a blank record out, so no list could show it again.
  void uniqueField(std::string control, const db::KeyDecl& key, std::string duplicateText, std::string blankText);

  // The button `button` opens the calendar "Select a Date" on the date field
  // `control` shows (`date`, a field of the form's record); a date picked is
  // stored there and shown. In view mode the button is disabled.
  void calendar(std::string button, std::string control, base::Date& date);

  // The ditto key in `control` copies these fields (by their index in the
  // layout) from the record last saved by this form.
  void ditto(std::string control, std::vector<int> fields);
  // The same by field name ("CatID", "Cat3").
  void ditto(std::string control, std::string_view field);
  // The ditto key in every control the window binds to a field of the
  // record copies that field, but in the controls named here.
  void dittoBoundFields(std::initializer_list<std::string_view> except = {});

  // ---- the run ---------------------------------------------------------------

  // Runs the request: a delete without a window, the other modes in `w`
  // (which holds okButton and cancelButton). Leaves the response in the
  // thread's CallResponse and returns it.
  int run(ui::Window& w);

  int request() const { return request_; }
  int openingRequest() const { return openingRequest_; }
  int response() const { return response_; }
  fiber::Thread& thread() const { return t_; }
  db::FileHandle& file() const { return file_; }
  // A primed record is in the file and not saved since.
  bool primed() const { return primed_; }
  // Puts the primed defaults back in the buffer: a number hook that read the
  // file through the buffer calls it before it sets the numbers it found.
  void primeDefaults();
  // Copies the record into the copy a cancel and a change compare with.
  void keepOpeningCopy();
  // Ends the form as after Cancel (the procedure's own way out).
  void cancel();

  // The record image the change test compares with, and the record this
  // form last saved in this process (blank until its first save).
  const void* openingCopy() const;
  const void* lastSaved() const;
  static const void* lastSavedOf(std::string_view procedure, const db::Layout& layout);

 protected:
  // A form written as a class (derived from RecordForm<R>) overrides these
  // in place of filling the hooks above; each default calls its hook, and
  // they mean what the hooks mean.
  virtual void onPrime() {
    if (prime) prime();
  }
  virtual bool numbersOnInsert() const { return bool(number); }  // onNumber is called
  virtual bool onNumber() { return number(); }
  virtual void onOpened() {
    if (opened) opened();
  }
  virtual bool onEvent(const ui::Event& e) { return event && event(e); }
  virtual void onOkSelected() {
    if (okSelected) okSelected();
  }
  virtual bool onOkPressed() { return !okPressed || okPressed(); }
  virtual bool onBeforeSave() { return !beforeSave || beforeSave(); }
  virtual void onSaved() {
    if (saved) saved();
  }
  virtual void onRedisplay() {
    if (redisplay) redisplay();
  }
  virtual std::string duplicateKeyText(std::string_view key) {
    return duplicateKey ? duplicateKey(key) : std::string(key);
  }

 private:
  struct Image;
  bool primeAndAdd();
  void deleteRequest();
  void pressOk();
  void save();
  bool saveInsert();
  void saveChange();
  void afterInsert();
  bool closeForm(bool closingDown);
  void removePrimed();
  void watchForChange();
  void copyDitto(const std::string& control);
  void toolbarPressed(int code);
  void display();
  std::string focusTarget() const;
  bool sameAsOpening() const;
  Image& lastSavedImage() const;
  static Image& lastSavedFor(std::string_view procedure, const db::Layout& layout);
  int finish();

  fiber::Thread& t_;
  db::FileHandle& file_;
  Integrity integrity_;
  ui::Window* w_ = nullptr;
  int request_, openingRequest_;
  int response_ = RequestCancelled;
  std::unique_ptr<Image> caller_, defaults_, opening_;
  bool primed_ = false, ended_ = false, answered_ = false;
  int nav_ = 0;     // the navigation button pressed for the save in progress
  int navOut_ = 0;  // what the form hands its browse as it ends
  db::Position primedAt_, addedAt_;
  std::vector<std::pair<std::string, std::vector<int>>> ditto_;
  struct Calendar {
    std::string button, control;
    base::Date* date;
  };
  std::vector<Calendar> calendars_;
  bool calendarPressed(const ui::Event& e);
  bool dittoBound_ = false;
  std::vector<std::string> dittoExcept_;
  void dittoFromBindings();
  bool uniqueRefused(const ui::Event& e);

  struct Unique {
    std::string control;
    const db::KeyDecl* key = nullptr;
    std::string duplicateText, blankText;
    bool refocused = false;  // the focus came back from a refusal: not asked again
  } unique_;
  db::Position own_;  // the record a change started from: it does not duplicate itself
};

template <class R>
class RecordForm : public RecordFormCore {
 public:
  explicit RecordForm(fiber::Thread& t)
      : RecordFormCore(t, use<R>(t), {&IntegritySnapshot<R>, &IntegrityUpdate<R>, &IntegrityDelete<R>}),
        record(use<R>(t)) {}
  // A form over a file the named integrity functions do not cover (no other
  // file depends on it): the same framed writes, without dependants.
  RecordForm(fiber::Thread& t, const Integrity& integrity)
      : RecordFormCore(t, use<R>(t), integrity), record(use<R>(t)) {}
  static Integrity plainIntegrity() {
    return {nullptr, [](fiber::Thread& th, bool fromForm) { return IntegrityUpdateFile(use<R>(th), fromForm); },
            [](fiber::Thread& th) { return IntegrityDeleteFile(use<R>(th)); }};
  }

  db::File<R>& record;

  const R& opening() const { return *static_cast<const R*>(openingCopy()); }
  const R& lastSavedRecord() const { return *static_cast<const R*>(lastSaved()); }
  static const R& lastSavedBy(std::string_view procedure) {
    return *static_cast<const R*>(lastSavedOf(procedure, db::layoutOf<R>()));
  }

  // Insert: the record is added before the window shows with `field` the
  // highest number in use in `key` plus one (see nextNumber). A look-up
  // that fails shows standard warning 35 naming `fileLabel`, and the form
  // ends cancelled.
  template <class B, class T>
  void numberAfterHighest(const db::KeyDecl& key, T B::*field, std::string fileLabel) {
    number = [this, &key, field, label = std::move(fileLabel)] {
      T next{};
      if (AskWithKeysWhole(record, [&] { return nextNumber(record, key, field, next); }) != db::NoError) {
        ShowFileWarning(35, label);
        return false;
      }
      primeDefaults();
      record.*field = next;
      return true;
    };
  }

  using RecordFormCore::ditto;
  // The ditto key in `control` copies this field (a dimensioned field: its
  // first element).
  template <class M>
  void ditto(std::string control, M R::*field) {
    static const R probe{};
    auto at = static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*field)) -
                                       reinterpret_cast<const char*>(&probe));
    const db::Layout& l = db::layoutOf<R>();
    for (int i = 0; i < static_cast<int>(l.fields.size()); ++i)
      if (l.fields[i].offset == at) return ditto(std::move(control), std::vector<int>{i});
  }
};

}  // namespace qv
