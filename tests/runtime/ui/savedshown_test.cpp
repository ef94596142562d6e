// What a number field shows when OK is pressed is what is saved, whatever way
// the user left it and came back: Tab, Enter, a click elsewhere, Cancel or
// Escape answered No, or a check that shows the window again. Text the field
// cannot take is refused with its message, and nothing is saved.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/base/decimal.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/driver.h"

namespace qv::ui {
namespace {

struct SavedShown : ::testing::Test {
  Driver d;
  base::Dec<7, 2> fee = base::Decimal(60);  // primed, as a receipt's amount is
  std::int32_t count = 3;
  std::int32_t start = 2;
  std::optional<std::vector<std::string>> saved;

  // A form in the manner of the program's: Cancel and Escape ask before they
  // leave; OK's checks, as OK takes the focus, show the window again.
  void form(fiber::Thread&) {
    Window w("Form", "Form", WindowKind::Modal);
    w.prompt("?Fee:Prompt", "&Fee:");
    w.entry("?Fee", fee, "@n9.2b");
    w.prompt("?Count:Prompt", "C&ount:");
    w.entry("?Count", count, "@n4");
    w.prompt("?Start:Prompt", "&Start at:");
    w.spin("?Start", start, "@n-14", 1, 9999);
    w.button("?OK", "&OK").makeDefault();
    w.button("?Cancel", "&Cancel").abandons(true);
    if (!w.open()) return;
    while (auto e = w.accept()) {
      if (e.selected("?OK")) w.display();
      if (e.accepted("?OK")) w.acceptAll();
      if (e.is(EventKind::Completed)) {
        saved = {format(Value(base::Decimal(fee)), "@n9.2b"), std::to_string(count), std::to_string(start)};
        w.close();
      }
      if (e.accepted("?Cancel") || e.kind == EventKind::CloseWindow) {
        if (message("Are you sure you want to cancel?", "Update Cancelled", Icon::Question, "&Yes|&No", 2) == 1)
          w.close();
        else
          w.cancelClose();
      }
    }
  }

  // Answers what the window asks, counting the refusals of a field.
  int answerAll(bool leave = false) {
    int refusals = 0;
    while (Question* q = d.question()) {
      if (q->caption == "Invalid entry...") ++refusals;
      d.answer(q->caption != "Update Cancelled" ? "OK" : leave ? "Yes" : "No");
    }
    return refusals;
  }

  static base::Decimal number(const std::string& text) {
    Value out;
    EXPECT_TRUE(deformat(text, "@n-14.2", Value(base::Decimal()), out)) << "saved from a field showing \"" << text << "\"";
    return Binding::asDecimal(out);
  }
};

enum class Way { Tab, Enter, ClickElsewhere, CancelNo, EscapeNo, Redisplay };

TEST_F(SavedShown, WhatTheFieldShowsAtOkIsWhatIsSavedOrTheFormRefuses) {
  struct Field {
    const char* id;
    const char* elsewhere;
    int column;  // in `saved`
  };
  const Field fields[] = {{"?Fee", "?Count", 0}, {"?Count", "?Fee", 1}, {"?Start", "?Fee", 2}};
  const char* typed[] = {"25", "6o", "3.7", "1e5", "-5", "1000000"};
  const Way ways[] = {Way::Tab, Way::Enter, Way::ClickElsewhere, Way::CancelNo, Way::EscapeNo, Way::Redisplay};
  for (const Field& f : fields)
    for (const char* text : typed)
      for (Way way : ways) {
        SCOPED_TRACE(std::string(f.id) + " \"" + text + "\" way " + std::to_string(static_cast<int>(way)));
        fee = base::Decimal(60);
        count = 3;
        start = 2;
        saved.reset();
        d.start([this](fiber::Thread& t) { form(t); }, "Form");
        d.window("Form");
        ASSERT_TRUE(d.focus(f.id));
        ASSERT_TRUE(d.typeKeys(text));
        const int beeps = d.beeps();
        std::string shown = d.window("Form")[f.id].screen();  // Enter may save at once
        switch (way) {
          case Way::Tab: d.key(f.id, Key::Tab); break;
          case Way::Enter: d.key(f.id, Key::Enter); break;
          case Way::ClickElsewhere: d.focus(f.elsewhere); break;
          case Way::CancelNo: d.press("?Cancel"); break;
          case Way::EscapeNo: d.key(f.id, Key::Escape); break;
          case Way::Redisplay: d.current().display(); break;
        }
        int refusals = answerAll();
        if (d.find("Form")) {
          shown = d.window("Form")[f.id].screen();
          d.press("?OK");
          refusals += answerAll();
        }
        if (saved) {
          EXPECT_EQ(number(shown), number((*saved)[static_cast<std::size_t>(f.column)])) << "shown \"" << shown << "\"";
        } else {
          EXPECT_TRUE(refusals > 0 || d.beeps() > beeps) << "nothing saved without a word";
          EXPECT_TRUE(d.find("Form"));
        }
        if (d.find("Form")) {
          d.window("Form");
          d.close();
          answerAll(true);
        }
        ASSERT_FALSE(d.find("Form"));
      }
}

}  // namespace
}  // namespace qv::ui
