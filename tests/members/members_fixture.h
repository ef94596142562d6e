// A data folder with member types, members, phones and receipts, and the
// member form's procedures registered, for the members subsystem's tests.
#pragma once
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "data/control.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/register.h"
#include "runtime/base/date.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/window.h"
#include "support/desktop.h"
#include "support/records.h"

namespace qv::memberstest {

// Gives each test a data folder with the globals and defaults reset, and drives the member form by
// its registered name. The add helpers seed records directly in the files, and call() then starts
// the form. What the form hands back lands in returned, response and after once it ends, so a test
// checks returned before trusting the other two. The readers walk the files on the fiber thread,
// while form(), open() and caption() look at the desktop as it stands.
class MemberFolderTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    registerMemberForm();
    auto& CTRL = defaults();
    db::clear(CTRL);
    CTRL.DEFAULTCITY = "Ashby";
    CTRL.DEFAULTTYPE = "Full";
    CTRL.SALUTATIONONOFF = 1;
  }
  void TearDown() override {
    // Procedures are registered by name rather than owned by the test object, so their names are
    // taken back here.
    for (const char* p : {"Update_Members", "UpdateMPhones", "Win_ViewMemNotes", "Win_PhotoDisplay"})
      fiber::unregisterProcedure(p);
    db::clear(defaults());
    resetGlobals();
    DataFolderTest::TearDown();
  }

  fiber::Thread& thread() { return fiber::currentThread(); }

  void addType(const std::string& type, int fee) { test::seedTypes({{.type = type, .fee = std::to_string(fee)}}); }
  void addMember(int id, int number, const std::string& last, const std::string& first,
                 const std::string& type = "Full") {
    test::seedMembers({{.id = id, .number = number, .last = last, .first = first, .type = type}});
  }
  void addPhone(int memberId, int number, const std::string& phone, const std::string& type = "Home") {
    test::seedPhones({{.memberId = memberId, .memberNumber = number, .description = type, .number = phone}});
  }
  void addReceipts(int memberId, int number, int receipt) {
    test::seedReceipts(
        {{.memberId = memberId, .memberNumber = number, .receipt = receipt, .paid = base::makeDate(2, 1, 2024)}});
  }

  // Calls the form as the member browse does: a change, view or delete
  // loads the member under watch; an insert hands over a blank record.
  void call(int request, int memberId = 0) {
    // Cleared first, so a second call in one test is not taken as finished on the strength of the
    // one before.
    returned = false;
    callWith(
        "Update_Members", request,
        [memberId](fiber::Thread& t) {
          auto& MBR = use<Members2>(t);
          UseDataFile(MBR);
          db::clear(MBR);
          if (memberId) {
            MBR.MemberID = memberId;
            // The watch has to come before the get, so that this very read is put under watch.
            // With a memberId of 0 neither runs and the form gets the cleared buffer.
            db::watch(MBR);
            // ASSERT leaves only this lambda: the failure is recorded, but call() itself is not
            // stopped by it.
            ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
          }
        },
        [this](fiber::Thread& t) {
          response = t.CallResponse;
          // The buffer is copied before the file taken in the first lambda is released. The flag
          // is set last, so a true value means the other two are filled.
          after = use<Members2>(t).buffer();
          ReleaseDataFile(use<Members2>(t));
          returned = true;
        });
  }

  // "number last first" of every member, in number order.
  std::vector<std::string> members() {
    std::vector<std::string> rows;
    run([&] {
      auto& MBR = use<Members2>(thread());
      FileUses uses(MBR);
      db::set(MBR, Members2::MEMBERNUMBERKEY);
      while (db::next(MBR) == db::NoError)
        rows.push_back(std::to_string(MBR.MemberNumber) + " " + MBR.LastName.str() + " " + MBR.FirstName.str());
    });
    return rows;
  }
  // The member number each file holds for its records, in file order.
  template <class R, class F>
  std::vector<int> numbers(F field) {
    std::vector<int> out;
    run([&] {
      auto& f = use<R>(thread());
      FileUses uses(f);
      db::set(f);
      while (db::next(f) == db::NoError) out.push_back(f.*field);
    });
    return out;
  }

  ui::Window& form() { return driver_.window("Update_Members"); }
  bool open() const { return isOpen("Update_Members"); }
  std::string caption() {
    auto b = box();
    // No box gives an empty string, so a caption can be compared without testing for a box first.
    return b ? b->caption : std::string();
  }

  bool returned = false;
  // Stays at -1 until a call has come back.
  int response = -1;
  Members2 after;
};

}  // namespace qv::memberstest
