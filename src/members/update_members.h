// Inside the member form: its state for one opening, shared by the files
// that declare its window, run its field rules and save it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/fileuses.h"
#include "common/recordform.h"
#include "data/control.h"
#include "data/members.h"
#include "data/reference.h"
#include "members/phone_list.h"
#include "runtime/ui/window.h"

namespace qv {

inline constexpr const char* kDatePicture = "@d06B";

class MemberForm : public RecordForm<Members2> {
 public:
  explicit MemberForm(fiber::Thread& t);
  ~MemberForm() override;
  void run();

 private:
  // The window (update_members_window.cpp).
  void declareWindow();
  void registerDitto();
  ui::Binding memoBinding(int which);
  static std::string catId(int i) { return "?MBR:Cat" + std::to_string(i + 1); }

  // Opening and redisplay (update_members.cpp).
  void onPrime() override;
  bool numbersOnInsert() const override { return true; }
  bool onNumber() override;
  void onOpened() override;
  void onRedisplay() override;
  std::string duplicateKeyText(std::string_view key) override;
  void setUpCategories();
  void setUpHandicapMode();
  void setUpViewMode();
  bool fillTypes();
  bool readTypeChoices();
  void readType();
  void refresh();
  void buildNameLine();
  void showStatus();
  void focusFirst();

  // Field rules and buttons (update_members_rules.cpp).
  bool onEvent(const ui::Event& e) override;
  bool memberNumberRule();
  bool memberTypeRule();
  void retainRule();
  void statusOverrideQuestion();
  void moveAddressDown();
  void calendar(std::string_view control, base::Date& date);
  void verifyEmail();
  void clearMemo();
  void choosePhoto();
  void displayPhoto();
  void handicapFields();

  // OK and the save (update_members_save.cpp).
  void onOkSelected() override;
  bool onOkPressed() override;
  bool onBeforeSave() override;
  void onSaved() override;
  void askNumberChange();
  void askTypeChange();

  fiber::Thread& t_;
  db::File<Members2>& MBR;
  db::File<MPhones>& MPH;
  db::File<MTypes>& TYP;
  db::File<Cats>& CAT;
  db::File<DEFAULTS>& CTRL;
  FileUses uses_;
  ui::Window w_;
  PhoneList phones_;

  std::int32_t oldNumber_ = 0, newNumber_ = 0;
  base::FixedText<15> oldType_, currentType_;
  bool retainConfirmed_ = false;
  bool handicapMode_ = false;  // opened by the handicap browse to change a handicap
  bool receiptsConfirmed_ = false;  // the user agreed to carry the receipts to the new number
  base::FixedText<10> statusText_;
  base::FixedText<50> nameLine_;
  std::vector<std::string> types_;
};

}  // namespace qv
