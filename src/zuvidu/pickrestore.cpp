// The choice of files to restore: the backup log's list of the set on the
// source copied into BFLSels, every file tagged, and the user untags files.
#include <optional>
#include <vector>

#include "common/browse.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "data/use.h"
#include "runtime/base/bytefile.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/transaction.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/files.h"
#include "zuvidu/restore.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

using fiber::Thread;
using ui::Icon;

namespace {

constexpr std::string_view kTagged = "1";
// The icon space of the tag column, in dialog units: a click there tags.
constexpr int kIconWidth = 10;

// BFLSels made anew, held against other writers until the run has read it.
bool rebuildSelections(db::File<BFLSels>& BFLS) {
  db::close(BFLS);
  if (db::create(BFLS) != 0 || db::open(BFLS, db::ReadWrite | db::DenyWrite) != 0) {
    ui::message("Error: " + db::lastError().text + " on BFLSELS");
    return false;
  }
  return true;
}

// The set's files from the log, tagged, in one transaction: all or none.
bool copySetFiles(Thread& t, db::File<BFLSels>& BFLS, std::int32_t set) {
  auto& BFL2 = use<BFLOGI>(t);
  OpenDataFile(BFL2, true);
  std::vector<BFLOGI> files;
  db::clear(BFL2);
  BFL2.SetID = set;
  db::set(BFL2, BFLOGI::K_SETID, db::At::Values);
  while (db::next(BFL2) == 0 && BFL2.SetID == set)
    if (!leftOut(BFL2)) files.push_back(BFL2);
  db::Transaction tx({&BFLS});
  int rc = tx.begun();
  if (rc == 0) {
    for (std::size_t i = 0; rc == 0 && i < files.size(); ++i) {
      db::clear(BFLS);
      BFLS.Filename = files[i].FILENAME.str();
      BFLS.FILEDATE = files[i].DATE;
      BFLS.TIME = files[i].TIME;
      BFLS.FILESIZE = files[i].FILESIZE;
      BFLS.TAGFIELD = kTagged;
      rc = db::add(BFLS);
    }
    if (rc == 0) rc = tx.commit();
  }
  if (rc != 0) {
    const std::string why = db::lastError().text;
    tx.rollback();
    ui::message("Error: " + why + " on BFLSELS");
    return false;
  }
  return true;
}

// Every record's tag, in one transaction; a failure is told and undoes all.
void tagAll(db::File<BFLSels>& BFLS, bool on) {
  db::Transaction tx({&BFLS});
  int rc = tx.begun();
  if (rc == 0) {
    db::set(BFLS, BFLSels::K_NAME);
    while (rc == 0 && db::next(BFLS) == 0) {
      BFLS.TAGFIELD = on ? kTagged : "";
      rc = db::put(BFLS);
    }
    if (rc == 0) rc = tx.commit();
  }
  if (rc != 0) {
    const std::string why = db::lastError().text;
    tx.rollback();
    ui::message("The tags could not be written: " + why, "BFLSels", Icon::Exclamation);
  }
}

// The set's record in the log. When a run was cut off before its set
// counter moved on, the next run's set has the same number: the complete
// one of the two is the set on the disk.
bool findSet(db::File<BFLOGM>& BFL1, std::int32_t set) {
  db::clear(BFL1);
  BFL1.SetID = set;
  db::set(BFL1, BFLOGM::K_SETID, db::At::Values);
  std::optional<BFLOGM> found;
  while (db::next(BFL1) == 0 && BFL1.SetID == set)
    if (!found || (setCutOff(*found) && !setCutOff(BFL1))) found = BFL1;
  if (found) static_cast<BFLOGM&>(BFL1) = *found;
  return found.has_value();
}

}  // namespace

int PickRestoreFiles(Thread& t) {
  auto& CFG_ = use<CFG>(t);
  auto& BFLS = use<BFLSels>(t);
  OpenDataFile(BFLS, true);
  BackupHeader header;
  if (!readFirstBackupHeader(CFG_.DRIVE.str(), header)) return 1;
  const std::int32_t set = header.SYSID;
  // A selection file that cannot be made would let the run restore every
  // file the user meant to leave out: no restore then.
  if (!rebuildSelections(BFLS)) return 0;
  auto& BFL1 = use<BFLOGM>(t);
  OpenDataFile(BFL1, true);
  if (!findSet(BFL1, set)) {
    ui::message("No log file entry for set #" + std::to_string(set) + " has been found!||All files will be restored",
                "No Log File Entry Found!", Icon::Exclamation);
    return 1;
  }
  if (!copySetFiles(t, BFLS, set)) return 0;

  ui::Window w("PickRestoreFiles", "Select Files to Restore", ui::WindowKind::Modal);
  // The utility's own date and time pictures take the places of @d2 and @t1.
  w.list("?List", "14L(2)I@s1@161L(2)|M~Filename~@s90@47R(2)|M~File  Date~C(0)" + GLO.DatePicture.str() +
                      "@34R(2)|M~Time~C(0)" + GLO.TimePicture.str() + "@40R(2)|M~File Size~C(0)@n-8@")
      .statusText("Browsing Records");
  w.button("?TagAll", "Tag &All");
  w.button("?UntagAll", "Unta&g All");
  w.button("?Tag", "&Tag");
  w.button("?Continue", "C&ontinue").makeDefault();
  w.button("?Cancel", "&Cancel");
  w.prompt("?HelpLine", "Only tagged files will be restored. Clicking on the tag icon will tag/untag");
  const bool cutOff = setCutOff(BFL1);
  if (cutOff)
    w.prompt("?CutOff", "Set " + std::to_string(set) + " is " + std::string(kCutOffWords) +
                            ": its backup never completed, and a restore takes only a whole set.");
  w["?List"].at(4, 4, 292, 160);
  // Under the list, left to right: the tagging buttons, then Continue and Cancel.
  w["?TagAll"].at(4, 170, 46, 15);
  w["?UntagAll"].at(54, 170, 46, 15);
  w["?Tag"].at(104, 170, 46, 15);
  w["?Continue"].at(192, 170, 50, 15);
  w["?Cancel"].at(246, 170, 50, 15);
  w["?HelpLine"].at(4, 190, 292, 10);
  if (cutOff) w["?CutOff"].at(4, 202, 292, 18);
  w.list("?List").icon(1, "~bfltag.ico");
  w.alert("?List", ui::Key::MouseLeft2);
  w.helpTopic("PickRestoreFiles");
  Browse<BFLSels> browse(t, w, "?List", BFLS);
  browse.popupItems.clear();
  browse.fileLabel = "BFLSels";
  browse.row = [&](ui::Row& row) {
    row.cell(std::int64_t(BFLS.TAGFIELD.str() == kTagged ? 1 : 0))
        .cell(BFLS.Filename)
        .cell(BFLS.FILEDATE)
        .cell(BFLS.TIME)
        .cell(BFLS.FILESIZE);
  };
  auto caption = [&] { w["?Tag"].text(BFLS.TAGFIELD.str() == kTagged ? "&Untag" : "&Tag"); };
  browse.selected = caption;
  browse.setOrder({.key = &BFLSels::K_NAME, .thumb = ThumbStops::Keys});
  if (!w.open()) return 1;
  w.alert("?List", ui::Key::MouseLeft);
  browse.start();
  w.select("?List");
  // Only Cancel, and Continue with nothing tagged, give the restore up; a
  // window closed any other way leaves the choice as it stands.
  int result = 1;
  while (auto e = w.accept()) {
    if (e.alert("?List", ui::Key::MouseLeft2)) continue;  // nothing of its own
    const bool onTag = e.alert("?List", ui::Key::MouseLeft) && w.list("?List").clickedColumn() == 1 &&
                       w.list("?List").clickedX() < kIconWidth;
    if (!onTag && browse.take(e)) continue;
    if (e.accepted("?Tag") || onTag) {
      if (browse.empty()) continue;
      db::reget(BFLS, browse.selectedPosition());
      BFLS.TAGFIELD = BFLS.TAGFIELD.str() == kTagged ? "" : kTagged;
      if (db::put(BFLS) != 0)
        ui::message("The tag could not be written: " + db::lastError().text, "BFLSels", Icon::Exclamation);
      browse.refresh();
      caption();
    } else if (e.accepted("?TagAll") || e.accepted("?UntagAll")) {
      tagAll(BFLS, e.accepted("?TagAll"));
      browse.refresh();
      caption();
    } else if (e.accepted("?Continue")) {
      bool any = false;
      db::set(BFLS, BFLSels::K_NAME);
      while (!any && db::next(BFLS) == 0) any = !BFLS.TAGFIELD.empty();
      if (!any) ui::message("No files have been selected for restore", "Restore Canceled", Icon::Information);
      result = any ? 1 : 0;
      w.close();
    } else if (e.accepted("?Cancel")) {
      result = 0;
      w.close();
    } else if (e.closing()) {
      w.close();
    }
  }
  return result;
}

}  // namespace qv::zuvidu
