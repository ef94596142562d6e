// A data folder with member types, members and receipts, the receipt
// procedures registered, and a caller that hands a member to them as the
// member browse does, for the receipts subsystem's tests.
#pragma once
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "data/club.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/window.h"
#include "subscriptions/register.h"
#include "support/desktop.h"

namespace qv::receiptstest {

// Drives receipt procedures against real record files and gathers what they leave behind. Tests
// seed records through add, which works on a thread's own buffers inside run, then start a
// procedure with call, which fills the buffers and GLO before handing over. A procedure may stop
// at a window, so call can come back first; the result fields are filled when the procedure ends.
// Afterwards stored and active read the files, while field and shown read an open window. The
// names in this array are those TearDown unregisters.
constexpr const char* kProcedures[] = {"BrowseTrans1",          "BrowseTrans2",           "Update_SubscriptionReceipts",
                                       "Update_SundryReceipts", "Update_MemberStatus",    "Update_CancelSubscriptionRC",
                                       "Update_CancelSundryRC", "Rpt_MembersSubReceipts", "Rpt_MembersSundryReceipts",
                                       "BrowseSubscriptionRC",  "BrowseSundryRC",
                                       "Rpt_Statistics_ValuationOfSubscriptionsFull",
                                       "Rpt_SubscriptionBalancesReport", "Rpt_SubscriptionBalancesRpt_NonZeroOnly"};

// A receipt as a test compares it.
struct Stored {
  int number;
  // Amounts are held as text, so equality is by spelling: "10" and "10.00" differ.
  std::string amount, description, method;
  friend bool operator==(const Stored&, const Stored&) = default;
};
// Found by argument lookup in this namespace, it lets GoogleTest print a readable receipt when a
// comparison fails.
inline std::ostream& operator<<(std::ostream& o, const Stored& s) {
  return o << s.number << " " << s.amount << " " << s.description << " " << s.method;
}

// The revenue items as the sundry form picks one: the item of the first
// record, picked.
inline void PickFirstItem(fiber::Thread& t) {
  TakeRequest(t);
  auto& PTYP = use<PTypes>(t);
  FileUses uses(PTYP);
  db::set(PTYP);
  // The item read stays in this thread's PTYP buffer for the caller to use. With no record to
  // read, next returns nonzero and the pick ends as cancelled.
  t.CallResponse = db::next(PTYP) == 0 ? RequestCompleted : RequestCancelled;
}

class ReceiptsTest : public test::DataFolderTest {
 protected:
  // The base folder comes first, then globals and procedures. The defaults are cleared before GST
  // is set, as clearing later would wipe it.
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    registerSubscriptions();
    fiber::registerProcedure("BrowseRevenueTypes", PickFirstItem);
    db::clear(defaults());
    defaults().GST = 1;
  }
  // Undoes SetUp in roughly reverse order, the base class last, so that faults, globals and
  // registrations don't reach the next test.
  void TearDown() override {
    for (const char* p : kProcedures) fiber::unregisterProcedure(p);
    fiber::unregisterProcedure("BrowseRevenueTypes");
    db::clearFaults();
    db::clear(defaults());
    resetGlobals();
    DataFolderTest::TearDown();
  }

  static fiber::Thread& thread() { return fiber::currentThread(); }

  // Clears the buffer before fill runs, so a field that fill leaves alone doesn't keep a value
  // from an earlier record. A failed assertion leaves only the lambda: the failure is recorded,
  // but the calling test goes on.
  template <class R, class Fill>
  void add(Fill fill) {
    run([&] {
      auto& f = use<R>(thread());
      FileUses uses(f);
      db::clear(f);
      fill(static_cast<R&>(f));
      ASSERT_EQ(db::add(f), 0) << db::lastError().text;
    });
  }
  // The fee is dereferenced straight from parse, so it must be a valid decimal text.
  void addType(const std::string& type, const std::string& fee) {
    add<MTypes>([&](MTypes& r) {
      r.MemberType = type;
      r.SUBSCRIPTIONFEE = *base::Decimal::parse(fee);
    });
  }
  // Each member gets type "Full", so call finds a fee only if the test also adds that type.
  void addMember(int id, int number, int active = 0, const std::string& override = "0") {
    add<Members2>([&](Members2& r) {
      r.MemberID = id;
      r.MemberNumber = number;
      r.LastName = "Adams";
      r.FirstName = "Ann";
      r.SALUTATION = "Ms";
      r.ADDRESS = "12 Harbour Road";
      r.CITY = "Ashby";
      r.ZIPCODE = "9016";
      r.MemberType = "Full";
      r.Active = static_cast<std::uint8_t>(active);
      r.SubOverride = *base::Decimal::parse(override);
    });
  }
  void addSub(int memberId, int memberNumber, int number, const std::string& amount,
              const std::string& description = "Subscription") {
    add<SubsRC>([&](SubsRC& r) {
      r.MemberID = memberId;
      r.MemberNumber = memberNumber;
      r.ReceiptNumber = number;
      r.MemberType = "Full";
      // Higher numbers are paid later: receipt 1 falls 29 days ago, receipt 30 today, and 31 would
      // fall tomorrow.
      r.DatePaid = base::Clock::today() - 30 + number;
      r.TimePaid = 1;
      r.DESCRIPTION = description;
      r.CashCheque = description == "Cancelled" ? "n/a" : "Cash";
      r.Amount = *base::Decimal::parse(amount);
    });
  }
  // Mirrors addSub under the sundry record's own field names, with the same date rule and "n/a" as
  // the method of a cancelled receipt.
  void addSundry(int memberId, int memberNumber, int number, const std::string& amount,
                 const std::string& description = "Raffle") {
    add<SundryRC>([&](SundryRC& r) {
      r.Members2ID = memberId;
      r.MemNumber = memberNumber;
      r.RCnumber = number;
      r.DateProcessed = base::Clock::today() - 30 + number;
      r.TimePaid2 = 1;
      r.Description2 = description;
      r.CashOrCheque = description == "Cancelled" ? "n/a" : "Cash";
      r.AMOUNT2 = *base::Decimal::parse(amount);
    });
  }

  // Calls `procedure` on a new thread as the member browse and its receipt
  // windows do: the member (and its type) in the thread's buffers, the
  // globals set, and for a form the receipt: a cleared buffer with the
  // member's id for an insert, the receipt numbered `receipt` for a change.
  void call(const std::string& procedure, int memberId, int request = NoRequest, int receipt = 0) {
    // Only this flag is reset; the other result fields keep an earlier call's values until this
    // one ends.
    returned = false;
    // Arguments are captured by copy because the procedure may still be waiting at a window after
    // call has returned, when references to them would dangle.
    run([=, this] {
      fiber::Thread& t = thread();
      auto& MBR = use<Members2>(t);
      auto& TYP = use<MTypes>(t);
      auto& REC = use<SubsRC>(t);
      auto& REC2 = use<SundryRC>(t);
      FileUses uses(TYP, MBR, REC, REC2);
      db::clear(MBR);
      MBR.MemberID = memberId;
      ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
      TYP.MemberType = MBR.MemberType.str();
      // A member whose type isn't on file goes on with a cleared type record instead of failing.
      if (db::get(TYP, MTypes::MEMBERTYPEKEY) != 0) db::clear(TYP);
      GLO.SelMemberID = MBR.MemberID;
      GLO.SelMemberNumber = MBR.MemberNumber;
      GLO.TYPEFEE = TYP.SUBSCRIPTIONFEE.value();
      GLO.TOTALSUBSPAID = paid(memberId);
      GLO.ProposedActive = 0;
      db::clear(REC);
      db::clear(REC2);
      // The name alone decides which file a receipt number is looked up in:
      // "Update_CancelSundryRC" reads SundryRC, a name without "Sundry" reads SubsRC.
      const bool sundry = procedure.find("Sundry") != std::string::npos;
      // Both buffers get the member's id, so either kind of form finds it; a receipt number passed
      // with an insert is ignored.
      if (request == InsertRecord) {
        REC.MemberID = memberId;
        REC2.Members2ID = memberId;
      } else if (receipt) {
        if (sundry) {
          REC2.RCnumber = receipt;
          db::watch(REC2);
          ASSERT_EQ(db::get(REC2, SundryRC::RECEIPTNUMBER2KEY), 0);
        } else {
          REC.ReceiptNumber = receipt;
          db::watch(REC);
          ASSERT_EQ(db::get(REC, SubsRC::ReceiptNumberKey), 0);
        }
      }
      t.CallRequest = request;
      fiber::call(procedure, t);
      response = t.CallResponse;
      receiptSaved = GLO.ReceiptSaved;
      // Taken from the buffer, not the file, so a test can compare it with active(), which reads
      // the record again.
      activeInBuffer = MBR.Active;
      returned = true;
    });
  }

  // The member's subscription payments, as the member browse counts them.
  static base::Decimal paid(int memberId) {
    base::Decimal sum;
    auto& REC = use<SubsRC>(thread());
    FileUses uses(REC);
    // A separate file object under the same name does the scan, so REC's own buffer and position
    // aren't moved.
    db::File<SubsRC> scan;
    scan.setName(REC.name());
    // A file that can't be opened counts as nothing paid. Otherwise amounts of either sign are
    // summed: 50 and -20 give 30.
    if (db::open(scan) != 0) return sum;
    db::set(scan);
    while (db::next(scan) == 0)
      if (scan.MemberID == memberId) sum += scan.Amount.value();
    db::close(scan);
    return sum;
  }

  template <class R>
  std::vector<Stored> stored() {
    std::vector<Stored> out;
    run([&] {
      auto& f = use<R>(thread());
      FileUses uses(f);
      db::set(f);
      while (db::next(f) == 0) {
        // The two records name their fields differently, so the branch is chosen at compile time;
        // a type other than SubsRC must have the sundry fields.
        if constexpr (std::is_same_v<R, SubsRC>)
          out.push_back({f.ReceiptNumber, f.Amount.value().toString(), f.DESCRIPTION.str(), f.CashCheque.str()});
        else
          out.push_back({f.RCnumber, f.AMOUNT2.value().toString(), f.Description2.str(), f.CashOrCheque.str()});
      }
    });
    return out;
  }
  int active(int memberId) {
    // Stays -1 when the member isn't found, which no stored status can equal.
    int a = -1;
    run([&] {
      auto& MBR = use<Members2>(thread());
      FileUses uses(MBR);
      MBR.MemberID = memberId;
      if (db::get(MBR, Members2::PRIMARYKEY) == 0) a = MBR.Active;
    });
    return a;
  }

  ui::Window& win(const char* procedure) { return driver_.window(procedure); }
  bool isOpen(const char* procedure) const { return driver_.find(procedure) != nullptr; }
  // Formats the bound variable with the control's picture, so it gives the value as the variable
  // now holds it.
  std::string field(const char* procedure, const char* id) {
    ui::Window& w = win(procedure);
    return ui::format(w[id].binding().get(), w[id].picture());
  }

  // The field's text without the blanks around it.
  std::string shown(const char* procedure, const char* id) {
    return std::string(base::clip(base::leftTrim(field(procedure, id))));
  }

  bool returned = false;
  // The -1 values show that no call has finished yet; read these fields only once returned is
  // true.
  int response = 0, receiptSaved = -1, activeInBuffer = -1;
};

}  // namespace qv::receiptstest
