#include "members/phone_list.h"

#include "common/codes.h"
#include "common/warnings.h"
#include "data/use.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

#include <algorithm>

namespace qv {

namespace {

constexpr const char* kList = "?PhoneList";

}  // namespace

PhoneList::PhoneList(fiber::Thread& t) : t_(t), MBR(use<Members2>(t)), MPH(use<MPhones>(t)) {}

void PhoneList::declare(ui::Window& w, std::string_view group) {
  w_ = &w;
  w.list(kList, "0R@n4@40L(2)|~Type~@s10@80L(2)|~Number~@s20@40L(2)~Ext.~@s10@").parent(group);
  w.button("?Insert", "&Insert").parent(group);
  w.button("?Change", "Ch&ange").parent(group);
  w.button("?Delete", "&Delete").parent(group);
  for (ui::Key k : {ui::Key::MouseLeft2, ui::Key::Insert, ui::Key::Delete, ui::Key::CtrlEnter, ui::Key::MouseRight})
    w.alert(kList, k);
}

void PhoneList::load(std::int32_t memberID, const db::Position& at) {
  memberID_ = memberID;
  ui::List& list = w_->list(std::string_view(kList));
  int keep = list.selected();
  std::vector<ui::Row> rows;
  int select = 0;
  db::clear(MPH);
  MPH.MemberID = memberID;
  if (db::set(MPH, MPhones::MEMBERIDKEY, db::At::Values) != db::NoError) {
    SaveLastFileError();
    ShowFileWarning(36);
  } else {
    for (;;) {
      int rc = db::next(MPH);
      if (rc == db::NoRecord) break;
      if (rc != db::NoError) {
        SaveLastFileError();
        ShowFileWarning(35, "MPhones");
        // The list cannot be trusted: the member form closes.
        w_->close();
        break;
      }
      if (MPH.MemberID != memberID) break;
      ui::Row row;
      for (ui::Value v : {ui::Value(std::int64_t(MPH.MEMBERNUMBER)), ui::Value(MPH.DESCRIPTION.str()),
                          ui::Value(MPH.PhoneNumber.str()), ui::Value(MPH.PHONEEXTENSION.str())})
        row.cell(v);
      db::Position p = db::position(MPH);
      if (!at.empty() && p.pos == at.pos) select = static_cast<int>(rows.size()) + 1;
      row.position = p.str();
      rows.push_back(std::move(row));
    }
  }
  int count = static_cast<int>(rows.size());
  list.setRows(std::move(rows));
  if (!select) select = std::min(std::max(keep, 1), count);
  list.select(count ? select : 0);
  enableCommands();
}

void PhoneList::show(bool on) {
  if (w_->find("?PhoneGroup")) (*w_)["?PhoneGroup"].hide(!on);
  (*w_)[kList].hide(!on);
  showButtons(on);
}

void PhoneList::showButtons(bool on) {
  buttons_ = on;
  for (const char* id : {"?Insert", "?Change", "?Delete"}) (*w_)[id].hide(!on);
}

void PhoneList::enableList(bool on) { (*w_)[kList].enable(on); }

void PhoneList::enableCommands() {
  bool any = w_->list(std::string_view(kList)).count() > 0;
  (*w_)["?Change"].enable(any);
  (*w_)["?Delete"].enable(any);
}

bool PhoneList::handle(const ui::Event& e, ui::Window& w) {
  // Hidden buttons take the commands with them: a new member has no phones
  // to work on yet, and a view or a handicap change edits no phones.
  if (!buttons_ || w[kList].hidden()) return false;
  bool any = w.list(std::string_view(kList)).count() > 0;
  int request = NoRequest;
  if (e.accepted("?Insert") || e.alert(kList, ui::Key::Insert)) request = InsertRecord;
  else if (e.accepted("?Change") || e.alert(kList, ui::Key::MouseLeft2) || e.alert(kList, ui::Key::CtrlEnter))
    request = ChangeRecord;
  else if (e.accepted("?Delete") || e.alert(kList, ui::Key::Delete))
    request = DeleteRecord;
  else if (e.alert(kList, ui::Key::MouseRight)) {
    int item = ui::popup(any ? "&Insert|Ch&ange|&Delete" : "&Insert|~Ch&ange|~&Delete");
    request = item == 1 ? InsertRecord : item == 2 ? ChangeRecord : item == 3 ? DeleteRecord : NoRequest;
    if (request == NoRequest) return true;
  } else {
    return false;
  }
  if (request != InsertRecord && !any) return true;
  command(request);
  return true;
}

void PhoneList::command(int request) {
  ui::List& list = w_->list(std::string_view(kList));
  if (request == InsertRecord) {
    db::clear(MPH);
  } else {
    int n = list.selected();
    if (n < 1) return;
    db::watch(MPH);
    if (db::reget(MPH, db::Position::parse(list.row(n).position)) != db::NoError) {
      load(memberID_);
      return;
    }
  }
  t_.CallRequest = request;
  t_.CallNavRequest = 0;
  fiber::call("UpdateMPhones", t_);
  bool done = t_.CallResponse == RequestCompleted;
  db::Position at = done && request != DeleteRecord ? db::position(MPH) : db::Position{};
  load(MBR.MemberID, at);
  w_->select(kList);
}

}  // namespace qv
