/*
 * Builds the numbered warning boxes and keeps one saved file error for each logical thread to fill
 * them with. A caller normally runs SaveLastFileError straight after a failure, before other file
 * work can replace the file layer's last error, and then ShowFileWarning. That takes the saved
 * error, or the last one if none is saved, empties the slot, shows the box and turns the answer
 * into a return value or a Halt. An error telling of a copy landed in a commit also leads to
 * OfferFileCheck.
 */
#include "common/warnings.h"

#include <string>

#include "common/halt.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

// The slot is local to the running fiber thread. Code that runs with no scheduler, or while no
// fiber is running, uses the one static slot instead.
SavedFileError& savedError() {
  if (auto* s = fiber::Scheduler::current())
    if (fiber::Thread* t = s->running()) return t->local<SavedFileError>();
  static SavedFileError mainContext;
  return mainContext;
}

// "Record Changed By Another Station (89)", at most 150 characters; the
// system's error for a file-system failure.
std::string describe(int code, std::string_view text, int systemCode, std::string_view systemText) {
  // The texts are clipped before the code is added, so that trailing blanks do not push the
  // brackets away from the words.
  std::string d = code == db::FileSystemError
                      ? std::string(base::clip(systemText)) + " (" + std::to_string(systemCode) + ")"
                      : std::string(base::clip(text)) + " (" + std::to_string(code) + ")";
  // The cut comes after the code is added, so a long text can lose it: 148 characters followed by
  // " (89)" make 153, and the result ends in " (".
  return std::string(base::firstChars(d, 150));
}

// The defaults serve the braced returns in box: a warning that gives only text and caption gets
// the exclamation icon and a lone OK button.
struct Box {
  std::string text, caption;
  ui::Icon icon = ui::Icon::Exclamation;
  int buttons = ui::Ok;
  ui::Button defaultButton = ui::Ok;
};

constexpr auto Excl = ui::Icon::Exclamation;
constexpr auto Quest = ui::Icon::Question;

// The box of warning n; an empty caption for a number that is not shown.
Box box(int n, const std::string& t1, const std::string& t2, const std::string& err, int code) {
  // Used by warnings 1, 3, 4 and 5, the ones after which ShowFileWarning halts whatever the
  // answer.
  const std::string end = ".  Press OK to end this application.";
  switch (n) {
    case 1: return {"Error: (" + err + ") accessing " + t1 + end, "Invalid File"};
    case 2: return {t1 + " key file is invalid.  Do you want to rebuild the key?", "Invalid Key", Quest,
                    ui::Yes | ui::No, ui::Yes};
    case 3: return {"Error: (" + err + ") repairing key for " + t1 + end, "Key Rebuild Error"};
    case 4: return {"Error: (" + err + ") creating " + t1 + end, "File Creation Error"};
    case 5: return {"Error: (" + err + ") opening created file:" + t1 + end, "File Creation Error"};
    case 10: return {"The value of " + t1 + " must be between " + t2 + ".", "Range Error"};
    case 11: return {"The value for " + t1 + " must be found in the " + t2 + " file.", "Field Contents Error"};
    case 14: return {"An error was experienced during the update of record.  Error: " + err + ".",
                     "Record Insert Error"};
    case 15:
      // A code of 0 means that no file error was recorded, so the failed update is reported as
      // another station's change, just like ChangedByOther. The cause in t1 appears only with
      // other codes.
      return {code == 0 || code == db::ChangedByOther
                  ? "This record was changed by another station."
                  : "An error (" + err + ") was experienced when attempting to update a record from the file.  "
                                         "Probable Cause: " + t1 + ".",
              "Update Operation Error"};
    case 16: return {"An error was experienced changing this record.  Do you want to try to save again?",
                     "Record Update Error", Excl, ui::Yes | ui::No | ui::Cancel, ui::Cancel};
    case 17: return {"An error (" + err + ") was experienced when attempting to delete a record from the file " +
                         t1 + ".",
                     "Delete Operation Error"};
    case 18: return {"An error was experienced deleting this record.  Do you want to try to save again?",
                     "Record Update Error", Excl, ui::Yes | ui::No | ui::Cancel, ui::Cancel};
    case 19: return {"This procedure was called to insert a record, however inserts are not allowed for this "
                     "procedure.  Press OK to return to the calling procedure",
                     "Invalid Request"};
    case 21: return {"This procedure was called to delete a record, however deletions are not allowed for this "
                     "procedure.  Press OK to return to the calling procedure",
                     "Invalid Request"};
    case 23: return {"Are you sure you want to cancel?", "Update Cancelled", Quest, ui::Yes | ui::No, ui::No};
    case 24: return {"Adding this record creates a duplicate entry for the key:" + t1, "Duplicate Key Error"};
    case 25: return {"Attempts to automatically number this record have failed.  Error: " + err + ".",
                     "Auto Increment Error", Excl, ui::Retry | ui::Cancel, ui::Cancel};
    case 26: return {t1 + " File Load Error.  Error: " + err + ".", "File Load Error"};
    case 27: return {"Are you certain you want to stop loading " + t1 + "?", "Cancel Request", Quest,
                     ui::Ok | ui::Cancel, ui::Cancel};
    case 28: return {t1 + " File Load Error.  The file you've requested contains no text.", "File Load Error"};
    case 29:
      // Only the exact text "Down" selects the end-of-file question; any other text, a blank one
      // included, gets the beginning-of-file one.
      if (t1 == "Down")
        return {"The end of the viewed file was encountered.  Do you want to start again from the beginning?",
                "End of File Error", Quest, ui::Yes | ui::No, ui::Yes};
      return {"The beginning of the viewed file was encountered.  Do you want to start again from the end of "
              "the file?",
              "Beginning of File Error", Quest, ui::Yes | ui::No, ui::Yes};
    case 30: return {"File (" + t1 + ") could not be opened.  Error: " + err + ".", "File Access Error"};
    case 32: return {"You've selected to delete the highlighted record.  Press OK to confirm deletion of this "
                     "record.",
                     "Confirm Delete", Quest, ui::Ok | ui::Cancel, ui::Cancel};
    // With t1 "Update" the text speaks of framing the "update" transaction and then says "Update
    // transaction cancelled", hence the lower case in one place only.
    case 34: return {"Error: (" + err + ") attempting to frame the " + base::lower(t1) + " transaction on " + t2 +
                         ".  " + t1 + " transaction cancelled.",
                     "Transaction Framing Error"};
    case 35: return {"Error: (" + err + ") attempting to access a record from the " + t1 +
                         " file.  Returning to previous window.",
                     "Record Retrieval Error"};
    case 36: return {"Error: (" + err + ") attempting to open the current VIEW. Filter and Range Limits ignored.",
                     "View Open Error"};
    case 37: return {"This record has been added to the file. Do you want to add another record?", "Record Added",
                     Quest, ui::Yes | ui::No, ui::Yes};
    case 38: return {"This record was changed by another station. Those changes will now be displayed. Use the "
                     "Ditto Button or Ctrl+' to recall your changes.",
                     "Record Was Not Updated"};
  }
  // The empty caption is how ShowFileWarning recognises an unknown number, so every case above
  // must supply a caption or its box would not be shown.
  return {};
}

// The answer of a box closed without a button, as the system gives it.
int closedAnswer(int buttons) {
  // Cancel is tested as one bit among others, OK as the whole set. Yes, No and Cancel together
  // give Cancel, OK alone gives OK, and Yes with No gives No, so closing warning 2 counts as
  // refusing the rebuild.
  if (buttons & ui::Cancel) return ui::Cancel;
  if (buttons == ui::Ok) return ui::Ok;
  return ui::No;
}

}  // namespace

const SavedFileError& savedFileError() { return savedError(); }

void SaveLastFileError() {
  const db::FileError& e = db::lastError();
  // A second save before any warning replaces the first. The key held in the last error is not
  // kept, as the saved form has no field for it.
  SavedFileError& s = savedError();
  s.code = e.code;
  s.text = e.text;
  s.systemCode = e.systemCode;
  s.systemText = e.systemText;
  s.file = e.file;
}

void OfferFileCheck(const std::string& file) {
  // Any answer but Yes, a closed box included, leaves the file unchecked.
  if (ui::message(file + " may be damaged: another program copied a file over it while this station's last step was "
                         "being written there.||Check the file now?",
                  "File may be damaged", Quest, ui::Yes | ui::No, ui::Yes) != ui::Yes)
    return;
  // A copy, not a reference, because the check reports its own result through the same last error.
  const db::FileError kept = db::lastError();
  if (db::checkDatabase(db::findInFolder(file), file, true) == 0)
    ui::message(file + " was checked: no damage was found.||The last step may still be missing from it: look at "
                       "what it holds before going on.",
                "File checked", ui::Icon::Information);
  else
    ui::message(file + " is damaged: " + std::string(base::firstChars(db::lastError().systemText, 150)) +
                    "||Write nothing more in it: restore it from its safety copy or the last backup.",
                "File damaged", Excl);
  // Puts back the error that stood before the check, so the caller still finds the failure it was
  // handling. It must follow the damage message, which reads the check's own error.
  db::fail(kept.code, kept.file, kept.key, kept.systemCode, kept.systemText);
}

int ShowFileWarning(int number, std::string_view t1, std::string_view t2) {
  SavedFileError& s = savedError();
  int code;
  std::string err;
  std::string landedIn;  // a copy landed among a commit's writes to this file
  // An error saved earlier and not yet shown wins over a newer last error.
  if (s.code != 0) {
    code = s.code;
    err = describe(s.code, s.text, s.systemCode, s.systemText);
    if (s.code == db::FileSystemError && s.systemCode == db::kLandedInCommit) landedIn = s.file;
  } else {
    const db::FileError& e = db::lastError();
    code = e.code;
    err = describe(e.code, e.text, e.systemCode, e.systemText);
    if (e.code == db::FileSystemError && e.systemCode == db::kLandedInCommit) landedIn = e.file;
  }
  // Emptied once code, err and landedIn hold their own copies, so that the next warning does not
  // repeat this error. This happens for an unknown number too.
  s = SavedFileError{};

  Box b = box(number, std::string(base::clip(t1)), std::string(base::clip(t2)), err, code);
  if (b.caption.empty()) return 0;
  int answer = ui::message(b.text, b.caption, b.icon, b.buttons, b.defaultButton);
  // Mapped here so that the switch below and the callers see a real button.
  if (answer == ui::None) answer = closedAnswer(b.buttons);
  // Must come before the switch, since Halt does not return and the offer would be lost for the
  // warnings that end the program.
  if (!landedIn.empty()) OfferFileCheck(landedIn);

  switch (number) {
    // The cases that halt have no break and rely on Halt not returning; otherwise warning 1 would
    // run on into the test for warning 2.
    case 1: Halt("Invalid File!");
    case 2:
      if (answer != ui::Yes) Halt("Invalid Key!");
      break;
    case 3: Halt("Error Rebuilding Key!");
    case 4:
    case 5: Halt("File Creation Error!");
  }
  return answer;
}

}  // namespace qv
