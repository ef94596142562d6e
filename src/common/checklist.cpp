/*
 * Builds a confirmation form whose action button depends on a list of tick boxes. Lines and boxes
 * are placed downwards from a running y_, so the order of calls is the order on screen. apply()
 * turns the ticks into the button's state and the light shown, and has to run again after they
 * change.
 */
#include "common/checklist.h"

#include <cassert>

#include "common/formrows.h"

namespace qv {

namespace {

constexpr int kWidth = 300;
constexpr int kTabWidth = kWidth - 8, kTabHeight = 150;
constexpr int kLine = 11;
constexpr int kLightX = kTabWidth - 34;

}  // namespace

ConfirmationWindow::ConfirmationWindow(std::string procedure, std::string_view title, Action action,
                                       std::string_view helpTopic)
    : w(std::move(procedure), std::string(title), ui::WindowKind::Window), tab_(w, "?DataEntry"), action_(action.id) {
  w.role(ui::WindowRole::Form);
  w.sheet("?Sheet1").at(4, 4, kTabWidth, kTabHeight);
  w.tab("?Sheet1", "?DataEntry", "Data Entry");
  tab_.prompt("?Pleaseconfirm", "Please confirm...").font("", 10, ui::Bold).at(12, y_ += 8, 200, 12);
  y_ += 4;
  ui::Control& go = w.button(action.id, action.text).at(4, kTabHeight + 10, 150, 16);
  if (!action.icon.empty()) go.icon(action.icon);
  w.button("?Cancel", "&Cancel").at(kWidth - 110, kTabHeight + 10, 50, 16);
  w.helpTopic(helpTopic);
  helpButton(w, kWidth - 56, kTabHeight + 10);
  tab_.image(kRedLightId, "TRFFC10C.ICO", ui::ImageMode::Stretched);
  tab_.image(kGreenLightId, "TRFFC10A.ICO", ui::ImageMode::Stretched).hide();
}

// With beside set, y_ stays put and the text shares the previous line. It then ends at 292 - 40 =
// 252, short of the lights' column at 258.
ui::Control& ConfirmationWindow::line(std::string id, std::string_view text, int x, bool beside) {
  if (!beside) y_ += kLine;
  return tab_.prompt(std::move(id), text).at(x, y_, kTabWidth - x - (beside ? 40 : 8), 10);
}

ui::Control& ConfirmationWindow::picture(std::string id, std::string_view file) {
  return tab_.image(std::move(id), file, ui::ImageMode::Stretched).at(kLightX, 20, 20, 20);
}

void ConfirmationWindow::checkListHeading() {
  y_ += 6;
  line("?Checklist", "Check list: Please tick each box below to enable the change ...");
  y_ += 4;
}

ui::Control& ConfirmationWindow::box(std::string id, std::string_view text) {
  assert(boxes_.size() < ticks_.size());
  boxes_.push_back(id);
  y_ += 14;
  // The lights were made without a place; the first box sets them level with itself.
  if (boxes_.size() == 1) {
    w[kRedLightId].at(kLightX, y_, 20, 20);
    w[kGreenLightId].at(kLightX, y_, 20, 20);
  }
  // The nth box added gets the nth entry of ticks_.
  return tab_.check(std::move(id), text, ticks_[boxes_.size() - 1]).at(12, y_, kLightX - 20, 12);
}

bool ConfirmationWindow::allTicked() const {
  // With fewer boxes than ticks_ has entries, the answer stays false and the action disabled.
  if (boxes_.size() != ticks_.size()) return false;
  for (std::uint8_t t : ticks_)
    if (t != 1) return false;
  return true;
}

void ConfirmationWindow::apply() {
  const bool go = allTicked();
  w[action_].enable(go);
  w[kRedLightId].hide(go);
  w[kGreenLightId].hide(!go);
}

}  // namespace qv
