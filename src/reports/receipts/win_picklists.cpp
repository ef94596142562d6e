// Win_SelSundryItem and Win_SelRECMemType: a one-column list of the sundry
// revenue items or the member types, sorted, from which a receipt listing
// (or a member report) takes the one it prints, in GLO.GetForReportFilter.
// They have no Cancel: closing without Continue leaves the global as the
// last accepted row (or the caller) left it.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/fileuses.h"
#include "common/globals.h"
#include "common/typenames.h"
#include "data/lookups.h"
#include "data/use.h"
#include "reports/receipts/receiptselection.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Window;

namespace {

constexpr const char* kList = "?List";

struct PickList {
  const char* procedure;
  const char* title;
  const char* format;      // the one column
  const db::KeyDecl* key;  // the read order; null: record order
  const char* label;       // in warning 35
};

// The reference file's field that the list's value is: it holds the text of
// the highlighted row.
struct PickValue {
  db::FileHandle& file;
  const std::string& (*get)(const db::FileHandle&);
  std::function<void(std::string_view)> set;
};

Window pickWindow(const PickList& p) {
  Window w(p.procedure, p.title, ui::WindowKind::Modal);
  // The list's own picture, not the dialogs' one.
  w.role(ui::WindowRole::Other);
  if (GLO.WALLPAPERONOFF == 1) w.background("WinBG2.bmp", ui::ImageMode::Stretched);
  w.resizable(true);
  w.list(kList, p.format).at(6, 6, 128, 120);
  w.button("?Continue", "C&ontinue...").makeDefault().at(70, 132, 64, 14);
  w.alert(kList, ui::Key::MouseLeft2);
  w.alert(kList, ui::Key::Enter);
  return w;
}

// The names sorted, the first row highlighted (the value starts blank).
// False when the file could not be read to its end.
bool fill(Window& w, const PickList& p, PickValue& v) {
  std::vector<std::string> names;
  const TypesRead read = ReadReferenceNames(v.file, p.key, p.label, v.get, names);
  std::sort(names.begin(), names.end());
  ui::List& list = w.list(kList);
  list.clear();
  for (const std::string& name : names) list.add({name});
  v.set(names.empty() ? std::string() : names.front());
  if (!names.empty()) list.select(1);
  list.changedRows();
  return read != TypesRead::Failed;
}

std::string rowText(Window& w) {
  ui::List& list = w.list(kList);
  return list.selected() > 0 ? list.shown(list.selected(), 1) : std::string();
}

void runPickList(const PickList& p, PickValue v) {
  FileUses uses(v.file);
  Window w = pickWindow(p);
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.is(ui::EventKind::OpenedWindow)) {
      if (!fill(w, p, v)) w.close();
    } else if (e.newSelection(kList)) {
      v.set(rowText(w));
    } else if (e.alert(kList, ui::Key::MouseLeft2) || e.alert(kList, ui::Key::Enter)) {
      GLO.GetForReportFilter = rowText(w);
    } else if (e.accepted("?Continue")) {
      GLO.GetForReportFilter = v.get(v.file);
      w.close();
    }
  }
}

}  // namespace

void Win_SelSundryItem(Thread& t) {
  auto& PTYP = use<PTypes>(t);
  runPickList(
      {"Win_SelSundryItem", "Select sundry receipt item", "80L(2)~Payment description~@s20@", nullptr, "PTypes"},
      {PTYP,
       [](const db::FileHandle& f) -> const std::string& {
         return static_cast<const db::File<PTypes>&>(f).DESCRIPTION.str();
       },
       [&PTYP](std::string_view s) { PTYP.DESCRIPTION = s; }});
}

void Win_SelRECMemType(Thread& t) {
  auto& TYP = use<MTypes>(t);
  runPickList({"Win_SelRECMemType", "Select the Member Type...", "60L(2)~Type of Membership~@s15@",
               &MTypes::MEMBERTYPEKEY, "MTypes"},
              {TYP, memberTypeName, [&TYP](std::string_view s) { TYP.MemberType = s; }});
}

}  // namespace qv
