#include "members/phone_list.h"

#include "data/use.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr const char* kList = "?PhoneList";

}  // namespace

PhoneList::PhoneList(fiber::Thread& t) : t_(t), MPH(use<MPhones>(t)) {}

PhoneList::~PhoneList() = default;

void PhoneList::declare(ui::Window& w, std::string_view group) {
  w_ = &w;
  w.list(kList, "0R@n4@40L(2)|~Type~@s10@80L(2)|~Number~@s20@40L(2)~Ext.~@s10@").parent(group);
  w.button("?Insert", "&Insert").parent(group);
  w.button("?Change", "Ch&ange").parent(group);
  w.button("?Delete", "&Delete").parent(group);

  // The list is part of the member form: the thread's request and response
  // are the form's.
  browse_ = std::make_unique<Browse<MPhones>>(t_, w, kList, MPH, BrowseRole::Inner);
  Browse<MPhones>& b = *browse_;
  b.formProcedure = "UpdateMPhones";
  b.selectButton = "";
  b.fileLabel = "MPhones";
  // Changes at another station show at the form's next event.
  b.pollHundredths = 0;
  b.row = [this](ui::Row& r) {
    r.cell(MPH.MEMBERNUMBER).cell(MPH.DESCRIPTION).cell(MPH.PhoneNumber).cell(MPH.PHONEEXTENSION);
  };
  // Hidden buttons take the commands, keys and pop-up with them: a new
  // member has no phones to work on yet, and a view or a handicap change
  // edits no phones.
  b.offered = [this](BrowseAction) { return buttons_ && !(*w_)[kList].hidden(); };
  b.afterForm = [this](BrowseAction, int) { w_->select(kList); };
  b.setOrder({.key = &MPhones::MEMBERIDKEY, .rangeEquals = {expr::Ref::of(&memberID_)}, .locator = false});
}

void PhoneList::load(std::int32_t memberID) {
  memberID_ = memberID;
  if (!browse_) return;
  // The first load comes once the window is open; a later one (a further
  // member primed) reads the range again from the first phone.
  if (!started_) {
    started_ = true;
    browse_->start();
  } else {
    browse_->setOrder(browse_->order());
  }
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

bool PhoneList::take(const ui::Event& e) { return browse_ && browse_->take(e); }

}  // namespace qv
