// Win_ViewCSVFile: the CSV file an export has just written, with find,
// print and save as; the file is removed again unless the user saved it,
// and after a save its description page is offered.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/placement.h"
#include "common/textlines.h"
#include "letters/csvexports.h"
#include "runtime/base/folder.h"
#include "runtime/base/infolder.h"
#include "runtime/base/text.h"
#include "runtime/base/wholetext.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Window;

namespace {

const char* pageOf(CsvKind kind) {
  switch (kind) {
    case CsvKind::Export: return "RPT_CSV_ExportID";
    case CsvKind::MailMerge: return "RPT_CSV_MailMergeID";
    case CsvKind::SubsReceipts: return "RPT_CSV_SubReceiptsCSV";
    default: return nullptr;
  }
}

// The name a copy is saved under: the one chosen, with ".csv" added when
// it does not end so, made whole against the working folder.
std::string saveName(std::string_view chosen) {
  std::string name(base::clip(chosen));
  if (name.size() < 4 || base::upper(name.substr(name.size() - 4)) != ".CSV") name += ".csv";
  std::error_code ec;
  std::filesystem::path whole = std::filesystem::absolute(name, ec);
  return ec ? name : whole.string();
}

// What one viewer fixes when it opens, so that an export started later
// cannot change which file it saves, deletes or describes. The file is
// held open from the start: another station's export of the same kind puts
// its own file under the name, and this viewer goes on showing, saving
// and (unsaved) removing only the one its export wrote.
struct ViewedFile {
  CsvKind kind;
  std::string file;
  std::int32_t count;
  int own = -1;  // the file shown; -1 when it could not be opened
  ~ViewedFile() {
    if (own >= 0) ::close(own);
  }
  std::string target{};   // proposed in the save dialog: the last one chosen
  bool saved = false;     // the last copy worked
  bool attempted = false; // a target was chosen (the file is kept)
  bool everSaved = false; // some copy worked (the page is worth offering)
};

void saveAs(Window& w, ViewedFile& v) {
  std::string chosen = v.target;
  if (!ui::fileDialog("File to save to", chosen, "CSV files|*.csv", ui::FileMode::Save)) {
    v.saved = false;
  } else {
    v.attempted = true;
    v.target = saveName(chosen);
    if (v.own < 0 || base::copyFile(v.own, v.target)) {
      ui::message("Problem saving? " + v.target + "||Try saving using a different file name. ", "Error...",
                  ui::Icon::Exclamation);
      v.saved = false;
    } else {
      v.saved = v.everSaved = true;
      GLO.SAVEDCSVFILEPATH = v.target;
      ui::message(v.target, "File saved...", ui::Icon::Information);
    }
  }
  w.select("?Close");
}

constexpr int kColumnWidth = 1020;  // dialog units: the narrowest the column gets

Window& declareViewer(Window& w, ui::List*& list) {
  w.layout(ui::Layout::Rows);
  w.role(ui::WindowRole::Form);
  w.helpTopic("Export files to *.csv");
  // The list takes the room a page of the file needs; the buttons stay in a
  // row under it. Lines are shown whole: the column widens to the longest.
  list = &w.list("?List", std::to_string(kColumnWidth) + "L(2)|M");
  w["?List"].at(0, 0, 420, 200);
  w.button("?Saveas", "&Save as");
  w.button("?Close", "Cl&ose");
  w.button("?Help", "&Help");
  w.button("?Print", "&Print");
  w.button("?Find", "&Find...");
  w.button("?FindNext", "Find &Next");
  w.resizable(true);
  return w;
}

// The end of the viewer, however it closed: an unsaved file goes; after a
// save the description page is offered.
void closing(Thread& t, const ViewedFile& v) {
  if (!v.attempted) {
    base::WholeTextWriter::removeIfStill(v.file, v.own);
    return;
  }
  const char* page = pageOf(v.kind);
  if (!page || !v.everSaved) return;
  if (ui::message("Print a single page report about this file?||Recommended as it can be very helpful.",
                  "CSV file report...", ui::Icon::Question, "&Print|&Skip", 1) == 1) {
    GLO.CSVKind = v.kind;
    GLO.COUNT = v.count;
    // The page describes the file shown, read from the descriptor held: never
    // whatever stands at the name by now.
    if (v.own >= 0 && v.kind != CsvKind::SubsReceipts) csvexport::HandToViewer(t, ::fcntl(v.own, F_DUPFD_CLOEXEC, 0));
    fiber::call(page, t);
  } else {
    GLO.COUNT = 0;
  }
}

}  // namespace

void Win_ViewCSVFile(Thread& t) {
  const std::string name = csvexport::FileOfKind(GLO.CSVKind);
  ViewedFile v{GLO.CSVKind, name.empty() ? name : csvexport::WorkingPath(name), GLO.COUNT};
  // The export hands over the file it wrote; called without one, the file
  // under the name now is the one shown.
  v.own = csvexport::TakeFromExport(t);
  if (v.own < 0 && !v.file.empty()) {
    if (base::FileError e = base::openPlainFile(v.file, O_RDONLY, base::kTextCap, v.own); base::isRefusal(e))
      base::noteRefusal(e);
  }
  std::vector<std::string> lines;
  SearchSettings settings;
  KeepNoPlacement("Win_ViewCSVFile");
  Window w("Win_ViewCSVFile", "View/Save CSV file...", ui::WindowKind::Modal);
  ui::List* list = nullptr;
  declareViewer(w, list);
  if (!w.open()) {
    closing(t, v);  // the program is closing down: nothing was saved
    return;
  }
  w["?FindNext"].disable();
  bool loaded = false;
  while (auto e = w.accept()) {
    if (e.is(ui::EventKind::OpenedWindow) && !loaded) {
      loaded = true;
      GLO.ViewerFileName = v.file;
      bool ok = !v.file.empty() && LoadTextLines(t, v.file, lines, 0, v.own);
      w["?List"].enable(ok);
      FillTextList(*list, lines);
      list->fitColumn(1);
      if (list->columns().front().width < kColumnWidth) list->columnWidth(1, kColumnWidth);
    } else if (e.accepted("?Print")) {
      w.waitCursor(true);
      PrintTextLines(t, w.procedure(), lines, true);
      w.waitCursor(false);
    } else if (e.accepted("?Find")) {
      bool go = AskSearch(settings);
      w["?FindNext"].enable(go);
      if (go) SearchTextLines(w, *list, lines, settings);
    } else if (e.accepted("?FindNext")) {
      SearchTextLines(w, *list, lines, settings);
    } else if (e.accepted("?Saveas")) {
      saveAs(w, v);
    } else if (e.accepted("?Close")) {
      if (!v.saved) {
        if (ui::message("Do you want to save this file?", "File not saved?", ui::Icon::Question, "&Yes|&No", 1) == 1) {
          saveAs(w, v);
        } else {
          GLO.SAVEDCSVFILEPATH.clear();
          v.attempted = false;
        }
      }
      w.close();
    }
  }
  closing(t, v);
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
