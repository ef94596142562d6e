// BrowseHandicaps: the members' golf handicaps in six orders. The browse only
// reads the member file; a handicap is changed through the member form,
// opened in its handicap mode.
#include <array>

#include "club/club.h"
#include "common/authorised.h"
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/memberreceipts.h"
#include "common/ordertabs.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// Half intensity in each of the three colour bytes, 8421504 in all.
constexpr int kGrey = 128 + 128 * 256 + 128 * 65536;
// Tested for Change and for Delete alike.
constexpr double kChangeLevel = 2.0;

// line2 is tested by its first character, so a tab without a second line must hold "" and not a
// null pointer.
struct HandicapTab {
  const char* id;
  const char* caption;
  const char* line1;
  const char* line2;
};

// Paired by position with handicapOrders: the third tab, ?HandicapDate, goes with the third order,
// on HANDICAPDATEKEY. handicapRow counts the same positions from 1, so a tab moved here must move
// in all three places.
constexpr std::array<HandicapTab, 6> kTabs{{
    {"?ByScore", "&By Score", "Validated handicap's sorted by score.",
     "Excludes any zero handicaps without a handicap date."},
    {"?ScoreText", "Score &Text", "Validated handicap's sorted by text.",
     "Excludes any validated handicaps without text."},
    {"?HandicapDate", "Handicap &Date", "Validated handicap's sorted by date.",
     "Excludes any handicaps without a handicap date."},
    {"?Name", "&Name", "All validated handicap's sorted by Name.", ""},
    {"?MemberNo", "&Member No.", "All validated handicap's sorted by member number.", ""},
    {"?AllMembers", "&All Members", "All members with or without a handicap score.", ""},
}};

// The first five orders share the validated filter, and the text and date orders narrow it
// further. The last uses the name key again but without a filter, which is how members with no
// handicap come into the list.
std::vector<ViewOrder> handicapOrders() {
  const std::string validated = "MBR:HCap_Active=1";
  return {
      {.key = &Members2::HANDICAPNUMBERKEY, .filter = validated, .thumb = ThumbStops::Numbers},
      {.key = &Members2::HANDICAPSTRINGKEY,
       .filter = validated + " AND CLIP(MBR:HandicapString) > ''",
       .thumb = ThumbStops::Keys},
      {.key = &Members2::HANDICAPDATEKEY,
       .filter = validated + " AND MBR:HandicapDate > 0",
       .thumb = ThumbStops::Numbers},
      {.key = &Members2::NameKey, .filter = validated, .thumb = ThumbStops::Keys},
      {.key = &Members2::MEMBERNUMBERKEY, .filter = validated, .thumb = ThumbStops::Numbers},
      {.key = &Members2::NameKey, .thumb = ThumbStops::None},
  };
}

ui::Window handicapWindow(std::int32_t& displayed) {
  ui::Window w("BrowseHandicaps", "Browse Handicap's", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  w.icon("DAZOZ3.ICO");
  // The columns are filled by position: handicapRow gives its cells in this same order, from score
  // to title. A column moved here must be moved there too.
  w.helpTopic("Browse Handicaps");
  w.list("?Browse:1",
         "25R(2)|M*~Score~L(2)@N(5)@43L(2)|M*~Text~@s10@47R(2)|M*~Date~L(2)@D017B@21C|M*~No.~L(2)@N04@"
         "70L(2)|M*~Last Name~@s25@61L(2)|M*~First Name~@s20@18L(2)|M*~Title~@s4@")
      .vcr(true)
      .statusText("Browsing Records")
      .at(4, 48, 312, 140);
  w.prompt("?LightFontNote", "Light font indicates no handicap or not validated.").at(4, 192, 200, 10);
  ButtonRow buttons(w, 150, 206);
  buttons.add("?ChangeHandicap", "&Change Handicap", 70).tip("Change the selected member's handicap");
  buttons.add("?Close", "Cl&ose");
  helpButton(w, 300, 206);
  // Reached from the keyboard only; Insert stays disabled, so the Insert
  // key adds no member here.
  w.button("?Insert", "&Insert").at(4, 206, 42, 14).hide().disable();
  // Hidden but, unlike Insert, not disabled: Delete still works from the keyboard, and
  // browse.allowed decides on it.
  w.button("?Delete", "&Delete").at(50, 206, 42, 14).hide();
  // The tabs come after the buttons in the Tab order, as the window is
  // described: the list, its buttons, then the tabs.
  w.sheet("?CurrentTab").at(4, 4, 312, 40);
  for (const HandicapTab& tab : kTabs) {
    ui::Control& c = w.tab("?CurrentTab", tab.id, tab.caption);
    // Compared as a string_view because == on two char pointers would compare addresses, not text.
    if (std::string_view(tab.id) == "?AllMembers") c.tip("With or Without Handicaps");
    auto in = w.in(tab.id);
    in.prompt(std::string(tab.id) + ":Line1", tab.line1).at(10, 20, 220, 10);
    if (*tab.line2) in.prompt(std::string(tab.id) + ":Line2", tab.line2).at(10, 30, 220, 10);
  }
  w.prompt("?Members:Prompt", "Members:").at(240, 22, 34, 10);
  w.string("?LOC:MEMBERSDISPLAYED", displayed, "@N5").at(276, 22, 30, 10);
  return w;
}

// The columns of the tab's order in dark blue; the others grey for a member
// whose handicap is not validated.
void handicapRow(ui::Row& r, const Members2& MBR, const OrderTabs& tabs) {
  const ui::Colours plain{.text = MBR.HCap_Active == 0 ? kGrey : ui::kDefaultColour};
  auto in = [&](std::initializer_list<int> order) { return tabs.column(order, plain); };
  // The numbers are tab positions from 1. Under the fourth tab the last name, first name and title
  // are marked together; under the sixth no cell is, since none of them lists 6.
  r.cell(MBR.HandicapNumber, in({1})).cell(MBR.HandicapString, in({2})).cell(MBR.HandicapDate, in({3}));
  r.cell(MBR.MemberNumber, in({5})).cell(MBR.LastName, in({4})).cell(MBR.FirstName, in({4}));
  r.cell(MBR.SALUTATION, in({4}));
}

}  // namespace

void BrowseHandicaps(fiber::Thread& t) {
  // A second start ends here, before the edit mode is reset below. Otherwise it could clear the
  // mode while the first window's member form is relying on it.
  SingleInstance single(GLO.BrowseHandicapsThread, t);
  if (!single.first()) return;
  GLO.HandicapEditMode = 0;
  auto& MBR = use<Members2>(t);
  FileUses uses(MBR);
  MemberReceipts receipts(t);
  std::int32_t displayed = 0;
  ui::Window w = handicapWindow(displayed);
  Browse<Members2> browse(t, w, "?Browse:1", MBR);
  browse.formProcedure = "Update_Members";
  browse.changeButton = "?ChangeHandicap";
  browse.fileLabel = "Members2";
  // Members can be changed in other windows, so the list is read again when this one regains
  // focus. The event loop recounts on the same two events.
  browse.onFocus = browse.onResize = BrowseCore::OnFocus::Rebuild;
  OrderTabs tabs(w, browse, "?CurrentTab", handicapOrders());
  browse.row = [&](ui::Row& r) { handicapRow(r, MBR, tabs); };
  browse.offered = [](BrowseAction a) { return a == BrowseAction::Change || a == BrowseAction::Delete; };
  // The user's level is tested first and applies to both offered actions. Receipts are looked up
  // just for Delete: for Change the left side of the || is already true.
  browse.allowed = [&](BrowseAction a) {
    if (RefusedAtLevel(kChangeLevel)) return false;
    // A member with receipts keeps them: the member browse refuses his
    // delete, and so does this one.
    return a != BrowseAction::Delete || !RefusedForReceipts(receipts, MBR.MemberID);
  };
  // Tells the member form to open in its handicap mode. It is set before the form starts,
  // whichever action opens it.
  browse.beforeForm = [](BrowseAction) { GLO.HandicapEditMode = 1; };
  // displayed is the variable the ?LOC:MEMBERSDISPLAYED string is bound to, so a new number shows
  // only after the redraw.
  auto count = [&] {
    displayed = static_cast<std::int32_t>(browse.records());
    w.display("?LOC:MEMBERSDISPLAYED");
  };
  browse.afterForm = [&](BrowseAction, int) {
    count();
    w.select("?Browse:1");
  };
  // Each tab has its own filter, so the number of members can change with the tab.
  tabs.changed = [&](int) { count(); };
  browse.setOrder(tabs.order());
  if (w.open()) {
    // The size at opening becomes the smallest allowed, so resizing cannot squeeze the controls,
    // which have fixed places.
    w.minSize(w.placement().width, w.placement().height);
    browse.start();
    count();
    while (auto e = w.accept()) {
      if (tabs.take(e)) continue;
      // The result is kept rather than tested at once, because the count must also be renewed for
      // focus and size events that the browse has taken. It comes after take, when the list has
      // been rebuilt.
      const bool taken = browse.take(e);
      if (e.is(ui::EventKind::GainFocus) || e.is(ui::EventKind::Sized)) count();
      if (taken) continue;
      if (e.closing()) w.close();
    }
  }
  // Also reached when the window does not open, so the mode is not left set for a member form
  // started from elsewhere.
  GLO.HandicapEditMode = 0;
}

}  // namespace qv
