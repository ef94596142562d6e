// Rpt_AuthorizedUsers: the confidential list of the users, one line each.
// It prints no password: the column shows the same mask as the users list.
#include <string>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/use.h"
#include "frame/security.h"
#include "runtime/db/view.h"
#include "runtime/report/layout.h"

namespace qv {

using fiber::Thread;

namespace {

report::ReportLayout usersLayout(db::File<Receipts>& USE, ReportRun& run) {
  using namespace report;
  ReportLayout l;
  PageFrame frame(l, run, {}, "Confidential");
  const Font bold{.bold = true};
  Band& head = frame.header(1700);
  frame.created(head);
  head.add(textField({5300, 0, 2000, 200}, bound(USE.UserName), "@s15"));
  frame.clubName(head, {0, 300, 7300, 220});
  head.add(fixedText({0, 600, 7300, 400}, "CONFIDENTIAL")
               .withFont({.face = "Times New Roman", .size = 20, .bold = true})
               .aligned(Align::Center));
  head.add(fixedText({0, 1050, 3000, 220}, "Authorized Users ").withFont(bold));
  head.add(fixedText({0, 1400, 1500, 200}, "Users Logon Name").withFont(bold));
  head.add(fixedText({1600, 1400, 2500, 200}, "Users Full Name").withFont(bold));
  head.add(fixedText({4200, 1400, 1800, 200}, "Password").withFont(bold));
  head.add(fixedText({6100, 1400, 1200, 200}, "Security Level").withFont(bold));
  frame.rule(head, 1650);
  frame.body(2200);
  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 240});
  // A long name takes a smaller size, then goes on over further lines.
  detail.fit = Fit::Shrink;
  detail.add(textField({0, 0, 1500, 200}, bound(USE.UserName), "@s14"));
  detail.add(textField({1600, 0, 2500, 200}, bound(USE.USERFULLNAME), "@s25"));
  detail.add(fixedText({4200, 0, 1800, 200}, std::string(kPasswordMask)));
  detail.add(textField({6100, 0, 400, 200}, bound(USE.G_SECLEVEL), "@n02"));
  return l;
}

}  // namespace

void Rpt_AuthorizedUsers(Thread& t) {
  auto& USE = use<Receipts>(t);
  ReportRun run(t, "Rpt_AuthorizedUsers", USE);
  run.recordsPerTick = 25;
  run.nothingToPrint.clear();  // no users: the window closes without a word
  run.alwaysPreview = true;
  run.layout = [&] { return usersLayout(USE, run); };
  run.order = {.key = &Receipts::K_UserName};
  run.run();
}

}  // namespace qv
