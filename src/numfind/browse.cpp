// The register in number order: every number, the free ones only or the
// used ones only. The browses only read it.
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "data/use.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv::numfind {

using fiber::Thread;

namespace {

// A free number's row in the Both list.
constexpr int kRed = 255;

// What differs between the three lists. The marker refers to the global itself, so SingleInstance
// works on the real one and each variant is limited separately.
struct VariantRules {
  const char* title;
  const char* filter;
  const char* format;
  const char* totalLabel;
  std::uint8_t& marker;
};

// The word 'Free' in the filters has to match what ProcessBuildRegister writes to ClipName. The
// format for Both has a star in its columns, and Both is also the variant whose rows get a colour.
VariantRules rules(Variant v) {
  switch (v) {
    case Variant::Free:
      return {"Browse Free Only...", "CLIP(UNU:ClipName)='Free'", "32R(2)|M~M/No.~C(0)@n-14@103L(2)|M~Free Numbers~@s50@",
              "Total free", GLO.BrowseFreeThread};
    case Variant::Used:
      return {"Browse Used Only...", "CLIP(UNU:ClipName) <>'Free'",
              "32R(2)|M~M/No.~C(0)@n-14@147L(2)|M~Used Numbers~@s50@", "Total used ", GLO.BrowseUsedThread};
    case Variant::Both:
      break;
  }
  return {"Browse Both...", "", "32R(2)|M*~M/No.~C(0)@n-14@147L(2)|M*~Both Free & Used~@s50@", "Total",
          GLO.BrowseBothThread};
}

bool isFree(const UNUSED& u) { return u.ClipName.str() == "Free"; }

}  // namespace

void BrowseUsedUnused(Thread& t, Variant variant) {
  const VariantRules rule = rules(variant);
  SingleInstance single(rule.marker, t);
  // A second start leaves without calling ChildWindowClosed: the first window is still open, and
  // the frame's buttons must stay held back.
  if (!single.first()) return;
  auto& UNU = use<UNUSED>(t);
  FileUses uses(UNU);
  if (db::records(UNU) <= 0) {
    ui::message("Please select the [Create Register File] button.", "File Not Found", ui::Icon::Exclamation);
    // The frame set its flag when it started this thread, so leaving early has to clear it, or the
    // buttons would stay disabled.
    ChildWindowClosed();
    return;
  }
  std::int32_t RECORDTOTAL = 0;
  ui::Window w("BrowseUsedUnused", rule.title, ui::WindowKind::MdiChild);
  w.icon("Tools.ico");
  w.resizable(true);
  w.role(ui::WindowRole::Browse);
  w.prompt("?FileCreatedPrompt", "File created:");
  w.string("?UNU:FILECREATED", UNU.FILECREATED, "@D06B");
  w.sheet("?CurrentTab");
  w.tab("?CurrentTab", "?Tab:1", "&1) MemNumKey");
  w.list("?Browse:1", rule.format).statusText("Browsing the Unused file").parent("?Tab:1");
  w.list("?Browse:1").autoColumnWidth(true);
  w.prompt("?TotalPrompt", rule.totalLabel);
  w.string("?LOC:RECORDTOTAL", RECORDTOTAL, "@N7");
  w.button("?Close", "&Close");
  w.button("?Help", "&Help");
  w.helpTopic("BrowseUsedUnused");

  Browse<UNUSED> browse(t, w, "?Browse:1", UNU);
  browse.popupItems.clear();
  browse.fileLabel = "Unused";
  browse.onFocus = Browse<UNUSED>::OnFocus::Rebuild;
  // Reads the record from the UNU buffer, so it relies on the browse having loaded the row first.
  browse.row = [&](ui::Row& r) {
    ui::Colours free;
    if (variant == Variant::Both && isFree(UNU)) free.text = kRed;
    r.cell(UNU.MemberNumber, free).cell(UNU.ClipName, free);
  };
  // The empty filter of Both lets every number through.
  browse.setOrder({.key = &UNUSED::MEMNUMKEY, .filter = rule.filter, .thumb = ThumbStops::Numbers});
  auto count = [&] {
    RECORDTOTAL = static_cast<std::int32_t>(browse.records());
    w.display();
  };
  if (w.open()) {
    // Done after opening, when the window has its real size, which then becomes the smallest
    // allowed.
    w.minSize(w.placement().width, w.placement().height);
    browse.start();
    count();
    while (auto e = w.accept()) {
      if (e.is(ui::EventKind::Sized)) {
        browse.refresh(true);
        count();
        continue;
      }
      bool taken = browse.take(e);
      // Counts after take(), which may have rebuilt the list on focus, and before the continue, so
      // that a taken event still updates the total.
      if (e.is(ui::EventKind::GainFocus)) count();
      if (taken) continue;
      if (e.closing()) w.close();
    }
  }
  // Also reached when the window fails to open, so the frame gets its buttons back either way.
  ChildWindowClosed();
}

}  // namespace qv::numfind
