// BrowseSubscriptionRC and BrowseSundryRC: every receipt of the file, on
// tabs of orders and payment methods, with the count and sum of what the
// tab shows. The twins share one shape (the Book) and differ in their
// tables. They change nothing: receipts are taken and cancelled from the
// member's transaction windows, and each reset (opening, a tab, coming
// forward, a resize, the calculator) reads the page and the figures again.
#include <algorithm>
#include <string>
#include <vector>

#include "common/browse.h"
#include "common/calculator.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/memberorder.h"
#include "common/warnings.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "subscriptions/receiptbrowses.h"
#include "subscriptions/register.h"

namespace qv {

namespace {

constexpr int kDarkBlue = 10485760;
constexpr int kRed = 255;
constexpr const char* kSheet = "?CurrentTab";
constexpr const char* kList = "?Browse:1";

// One tab: its order, the method it selects (none: every receipt), the
// line shown with its figures and the column its sort shows dark blue.
struct Tab {
  const char* id;
  const char* caption;
  const db::KeyDecl* key;
  const char* method = nullptr;
  const char* text = "Receipts for a Grand Total of:";
  int blue = -1;
  ThumbStops thumb = ThumbStops::None;
  bool locator = true;
};

struct Book {
  const char* procedure;
  const char* title;
  const char* label;  // the file in warning 35
  const char* report;
  const char* printTip;
  const char* helpTopic;
  const char* format;
  int minWidth, maxWidth;
  std::int32_t& marker;
  const char* amountField;
  const char* methodField;
  std::vector<Tab> tabs;
};

constexpr const char* kCancelledText = "Cancelled Receipts ...";
constexpr const char* kDirectHint = "Direct Payment (Electronic)";

// The method tabs after the order tabs; `byName`: the sundry file's method
// key orders by name within a method, so the name is the locator.
std::vector<Tab> methodTabs(const db::KeyDecl* key, int methodColumn, const char* cashText) {
  return {{"?Cash", "C&ash", key, "Cash", cashText, methodColumn},
          {"?Cheque", "Ch&eque", key, "Cheque", "Cheque receipts for a total of:", methodColumn},
          {"?eftpos", "e&ftpos", key, "eftpos", "eftpos receipts for a total of:", methodColumn},
          {"?Cr/Card", "&Cr/Card", key, "Cr/Card", "Credit Card receipts for a total of:", methodColumn},
          {"?D/P", "D/P", key, "DP", "Direct Payment receipts for a total of:", methodColumn},
          {"?Other", "Other", key, "Other", "Other receipts for a total of:"},
          {"?Cancelled", "Cance&lled", key, "n/a", kCancelledText}};
}

Book subscriptionBook() {
  Book b{"BrowseSubscriptionRC",
         "Browse Subscription receipts.",
         "SubsRC",
         "Rpt_SubscriptionALLRC",
         "Print all subscription receipts",
         "Browse Subscription Receipts",
         "20C|M*~RC~L@n04@66L(2)|M*~Name~L@s40@45C|M*~Date~L@d17b@23C|M*~Time~L@t1@19C|M*~No.~L@n04@"
         "43L(2)|M*~Type~L@s15@48L(2)|M*~Description~L@s25@30L(2)|M*~Method~L@s8@44D(12)|M*~Amount~L@n12.2-@",
         362,
         400,
         GLO.BrowseSubscriptionRCThread,
         "REC:Amount",
         "REC:CashCheque",
         {{"?ReceiptNo.", "&Receipt No.", &SubsRC::ReceiptNumberKey, nullptr, "Receipts for a Grand Total of:", 0},
          {"?ByName", "By &Name", &SubsRC::BYMEMNAMEKEY, nullptr, "Receipts for a Grand Total of:", 1},
          {"?Date", "&Date", &SubsRC::DATEPAIDSUB, nullptr, "Receipts for a Grand Total of:", 2},
          {"?MemberNo.", "&Member No.", &SubsRC::MEMBERNUMBERKEY, nullptr, "Receipts for a Grand Total of:", 4}}};
  for (const Tab& m : methodTabs(&SubsRC::CASHORCHEQUEKEY, 7, "Cash receipts for a total  of:")) b.tabs.push_back(m);
  return b;
}

Book sundryBook() {
  const char* all = "Receipts for a Grand Total of:";
  Book b{"BrowseSundryRC",
         "Browse Sundry receipts.",
         "SundryRC",
         "Rpt_SundryALLRC",
         "Print all sundry receipts",
         "Browse sundry receipts",
         "22C|M*~RC~L@n04@83L(2)|M*~Name~L@s40@47C|M*~Date~L@d17b@23C|M*~Time~L@t1@21C|M*~No.~L@n04@"
         "85L(2)|M*~Description~L@s25@37L(2)|M*~Method~L@s8@44D(12)|M*~Amount~R@n12.2-@",
         401,
         435,
         GLO.BrowseSundryRCThread,
         "REC2:AMOUNT2",
         "REC2:CashOrCheque",
         {{"?ReceiptNo.", "&Receipt No.", &SundryRC::RECEIPTNUMBER2KEY, nullptr, all, 0, ThumbStops::Numbers, false},
          {"?ByName", "By &Name", &SundryRC::BYMEMNAME2KEY, nullptr, all, 1},
          {"?Date", "&Date", &SundryRC::DATEPAID2KEY, nullptr, all, 2, ThumbStops::Numbers},
          {"?MemberNo.", "&Member No.", &SundryRC::MEMBERNUMBER2KEY, nullptr, all, 4, ThumbStops::Numbers},
          {"?Description", "De&scription", &SundryRC::DESCRIPTION2KEY, nullptr, all, 5, ThumbStops::Keys}}};
  for (const Tab& m : methodTabs(&SundryRC::CASHORCHEQUE2KEY, 6, "Cash receipts for a total of:")) b.tabs.push_back(m);
  return b;
}

// The figures beside the list.
struct Figures {
  std::string text;
  std::int32_t count = 0;
  base::Decimal sum = base::Decimal::fromUnits(0, 2);
};

// The controls follow the window's size.
void layOut(ui::Window& w, int width, int height) {
  const int buttonsY = height - 18, sheetBottom = buttonsY - 4, figuresY = sheetBottom - 14;
  w[kSheet].at(4, 4, width - 8, sheetBottom - 4);
  w[kList].at(8, 20, width - 16, figuresY - 24);
  w["?TotalsText"].at(width - 262, figuresY, 150, 10);
  w["?Count"].at(width - 108, figuresY, 30, 10);
  w["?Total"].at(width - 74, figuresY, 62, 10);
  w["?Print"].at(4, buttonsY, 44, 14);
  w["?Calculator"].at(52, buttonsY, 40, 14);
  w["?Help"].at(width - 70, buttonsY, 18, 14);
  w["?Close"].at(width - 48, buttonsY, 44, 14);
}

ui::Window bookWindow(const Book& b, Figures& f) {
  ui::Window w(b.procedure, b.title, ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  w.minSize(b.minWidth, 246);
  w.maxSize(b.maxWidth, 400);
  w.helpTopic(b.helpTopic);
  w.sheet(kSheet);
  for (const Tab& tab : b.tabs) {
    ui::Control& c = w.tab(kSheet, tab.id, tab.caption);
    if (std::string_view(tab.caption) == "D/P") c.tip(kDirectHint);
  }
  w.list(kList, b.format).vcr(true).statusText("Browsing Records");
  w.string("?TotalsText", f.text, "@s40").font("", 0, ui::Bold);
  w.string("?Count", f.count, "@n6");
  w.string("?Total", f.sum, "@n14.2-");
  w.button("?Print", "&Print").tip(b.printTip);
  w.button("?Calculator", "").icon("calculator.ico").tip("Calculator");
  helpButton(w, 0, 0);
  w.button("?Close", "Cl&ose");
  layOut(w, b.minWidth, 246);
  w.placement(ui::Placement{0, 0, b.minWidth, 246});
  return w;
}

// The cells of a receipt, whichever file it came from.
struct ReceiptCells {
  std::int32_t number;
  std::string_view name;
  base::Date date;
  base::Time time;
  std::int32_t memberNumber;
  const std::string* type;  // null: the sundry browse has no type column
  std::string_view description, method;
  base::Decimal amount;
};

void fillRow(ui::Row& r, const ReceiptCells& c, int blue) {
  int column = 0;
  auto colours = [&] { return column++ == blue ? ui::Colours{.text = kDarkBlue} : ui::Colours{}; };
  r.cell(c.number, colours()).cell(ui::Value(std::string(c.name)), colours());
  r.cell(std::int64_t(c.date), colours()).cell(std::int64_t(c.time), colours());
  r.cell(c.memberNumber, colours());
  if (c.type) r.cell(ui::Value(*c.type), colours());
  r.cell(ui::Value(std::string(c.description)), colours()).cell(ui::Value(std::string(c.method)), colours());
  const bool zero = c.amount.isZero();
  r.cell(ui::Value(c.amount), zero ? ui::Colours{.text = kRed, .selectedText = kRed} : ui::Colours{});
}

ReceiptCells cellsOf(const SubsRC& R) {
  return {R.ReceiptNumber, R.MemberName.str(), R.DatePaid,          R.TimePaid,        R.MemberNumber,
          &R.MemberType.str(), R.DESCRIPTION.str(), R.CashCheque.str(), R.Amount.value()};
}
ReceiptCells cellsOf(const SundryRC& R) {
  return {R.RCnumber, R.MemName.str(), R.DateProcessed, R.TimePaid2, R.MemNumber, nullptr, R.Description2.str(),
          R.CashOrCheque.str(), R.AMOUNT2.value()};
}

template <class R>
class ReceiptBrowse {
 public:
  ReceiptBrowse(fiber::Thread& t, const Book& b, db::File<R>& file, ui::Window& w, Figures& figures)
      : figures_(figures), t_(t), b_(b), file_(file), w_(w), browse_(t, w, kList, file) {
    browse_.fileLabel = b.label;
    browse_.formProcedure.clear();
    browse_.popupItems.clear();
    browse_.selectButton.clear();
    browse_.closeButton = "?Close";
    browse_.onFocus = BrowseCore::OnFocus::Nothing;  // a reset of its own, with the figures
    browse_.pollHundredths = 0;                      // the figures hold for the last reset only
    browse_.row = [this](ui::Row& r) { fillRow(r, cellsOf(static_cast<const R&>(file_)), tab().blue); };
  }

  void run() {
    browse_.setOrder(orderOf(tab()));
    browse_.start();
    totalsPass();
    w_[kSheet].enable(true);
    w_.select(kList);
    w_["?Print"].enable(fiber::available(b_.report));
    while (auto e = w_.accept()) {
      if (e.is(ui::EventKind::Sized)) {
        fiber::post(t_.number(), ui::posted::Refresh);
        continue;
      }
      if (e.posted(ui::posted::Refresh)) {
        layOut(w_, w_.placement().width, w_.placement().height);
        reset();
        continue;
      }
      if (e.control == kSheet && e.is(ui::EventKind::NewSelection)) {
        reset();
        continue;
      }
      if (e.is(ui::EventKind::GainFocus)) {
        reset();
        continue;
      }
      if (browse_.take(e)) continue;
      if (e.accepted("?Print")) {
        if (fiber::available(b_.report)) fiber::start(b_.report);
      } else if (e.accepted("?Calculator")) {
        StartCalculator();
        reset();
      }
    }
  }

 private:
  const Tab& tab() const {
    const int n = std::clamp(w_[kSheet].choice(), 1, int(b_.tabs.size()));
    return b_.tabs[std::size_t(n - 1)];
  }

  ViewOrder orderOf(const Tab& tab) {
    method_ = tab.method ? tab.method : "";
    ViewOrder o{.key = tab.key, .thumb = tab.thumb, .locator = tab.locator};
    // The member-number tab lists the receipts of a member numbered 0 too.
    o.everyRecord = tab.key && memberNumberKey(*tab.key);
    if (tab.method) {
      o.rangeEquals = {expr::Ref::of(&method_)};
      o.rangeExact = true;
      // The subscription method key has the method alone: its locator is the method.
      o.part = file_.layout().keys[std::size_t(file_.layout().keyIndex(*tab.key))].parts.size() > 1 ? 1 : 0;
    }
    return o;
  }

  // The tab's order and selection again, the page at the highlighted
  // receipt's place in it, and the figures.
  void reset() {
    browse_.setOrder(orderOf(tab()), true);
    if (w_.isOpen()) totalsPass();
  }

  // The tab's range is its method matched exactly, so the range's own count
  // and sum are the tab's figures: one aggregate over what the tab shows.
  void totalsPass() {
    w_.waitCursor(true);
    db::View::Tally all;
    std::vector<db::View::Tally> none;
    int rc = browse_.totals(b_.amountField, "", {}, all, none);
    w_.waitCursor(false);
    if (rc != 0) {
      browse_.sayReadFailed(rc, b_.label);
      w_.close();
      return;
    }
    const Tab& shown = tab();
    MethodFigures mf = figuresFor(shown.method, all);
    figures_.text = shown.text;
    figures_.count = mf.count;
    figures_.sum = mf.sum;
    w_["?Count"].hide(!mf.shown);
    w_["?Total"].hide(!mf.shown);
    w_.display();
  }

  Figures& figures_;
  fiber::Thread& t_;
  const Book& b_;
  db::File<R>& file_;
  ui::Window& w_;
  Browse<R> browse_;
  std::string method_;
};

template <class R>
void runBook(fiber::Thread& t, const Book& b) {
  SingleInstance single(b.marker, t);
  if (!single.first()) return;  // the running one came forward
  auto& file = use<R>(t);
  FileUses uses(file);
  Figures figures;
  ui::Window w = bookWindow(b, figures);
  ReceiptBrowse<R> browse(t, b, file, w, figures);
  if (!w.open()) return;
  browse.run();
}

}  // namespace

const std::vector<std::string>& receiptMethods() {
  static const std::vector<std::string> methods = {"Cash", "Cheque", "eftpos", "Cr/Card", "DP", "Other"};
  return methods;
}

MethodFigures figuresFor(const char* method, const db::View::Tally& shown) {
  if (method) {
    const std::vector<std::string>& methods = receiptMethods();
    if (std::find(methods.begin(), methods.end(), method) == methods.end())
      return {.shown = false};  // the cancelled receipts: their text alone
  }
  MethodFigures f;
  f.count = static_cast<std::int32_t>(std::min<std::int64_t>(shown.count, INT32_MAX));
  f.sum = shown.sum.round(2);
  return f;
}

void BrowseSubscriptionRC(fiber::Thread& t) {
  static const Book book = subscriptionBook();
  runBook<SubsRC>(t, book);
}

void BrowseSundryRC(fiber::Thread& t) {
  static const Book book = sundryBook();
  runBook<SundryRC>(t, book);
}

}  // namespace qv
