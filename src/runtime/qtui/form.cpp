// A window's form: Qt layouts built from the control list, and the
// widgets brought up to date with the model after each run of the fibers.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/base/date.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/qtui/guard.h"
#include "runtime/qtui/menuletters.h"
#include "runtime/qtui/renderer.h"
#include "runtime/qtui/views.h"
#include "runtime/report/qfonts.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/input.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/value.h"
#include "runtime/ui/window.h"

namespace qv::qtui {

using ui::Control;
using ui::ControlKind;
using ui::Window;

namespace {

QString withoutMnemonic(const std::string& s) {
  QString t = qs(s);
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == '&') {
      if (i + 1 < t.size() && t[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += t[i];
  }
  return out;
}

// Blanks that pad a caption to a fixed tab width would only widen a tab
// that Qt already sizes to its text.
QString tabCaption(const Control& tab) { return qs(tab.text()).trimmed(); }

QString lines(const std::string& s) { return qs(s).replace('|', '\n'); }

using ui::containerOf;
using ui::isArea;
using ui::isLaid;
using ui::isMenuPart;
using ui::isPlaced;
using ui::onToolbar;

// A date entry declared with a "..." button of its own right after it opens
// its calendar from that button: the renderer adds no second one.
bool ownCalendar(const Window& w, const Control& entry) {
  const auto& cs = w.controls();
  for (std::size_t i = 0; i + 1 < cs.size(); ++i)
    if (cs[i].get() == &entry) return cs[i + 1]->kind() == ControlKind::Button && cs[i + 1]->text() == "...";
  return false;
}

// The canvas of a placed container: it asks for the room its controls take.
class PlacedCanvas : public QWidget {
 public:
  QSize want;
  QSize sizeHint() const override { return want; }
  QSize minimumSizeHint() const override { return {0, 0}; }
};

// An image drawn as its mode says; a click presses it. A report page
// (a page reference) is painted to fill the control.
class ImageView : public QWidget {
 public:
  QImage image;
  std::string page;  // a page reference, or empty
  ui::ImageMode mode = ui::ImageMode::Plain;
  std::function<void()> onClick;
  QSize sizeHint() const override { return image.isNull() ? QSize(32, 32) : image.size().boundedTo(QSize(640, 480)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    VirtualGuard g;
    if (!page.empty()) {
      // At the screen's own resolution, so that text stays sharp.
      qreal ratio = devicePixelRatioF();
      QImage shown = pageImage(page, (QSizeF(size()) * ratio).toSize());
      if (shown.isNull()) return;
      if (ratio != 1) shown.setDevicePixelRatio(ratio);
      QPainter(this).drawImage(0, 0, shown);
      return;
    }
    if (image.isNull()) return;
    QPainter p(this);
    switch (mode) {
      case ui::ImageMode::Stretched: p.drawImage(rect(), image); break;
      case ui::ImageMode::Tiled: p.fillRect(rect(), QBrush(QPixmap::fromImage(image))); break;
      case ui::ImageMode::Centred: {
        QRect r = image.rect();
        r.moveCenter(rect().center());
        p.drawImage(r.topLeft(), image);
        break;
      }
      default: {
        // Plain: as large as fits, keeping its shape.
        QSize s = image.size().scaled(size(), Qt::KeepAspectRatio);
        if (image.width() <= width() && image.height() <= height()) s = image.size();
        QRect r(QPoint(0, 0), s);
        r.moveCenter(rect().center());
        p.drawImage(r, image);
      }
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && onClick) onClick();
  }
};

// A spin box whose text is the model's, as an entry's is: every key stands
// as typed (no validator of Qt's own drops a minus, a point or a digit past
// the range's width, nor puts the value before back as the field is left),
// and whether the text is a value in the range is the model's to say when
// the field is accepted. The buttons, arrow keys and the wheel step through
// the model.
class SpinBox : public QAbstractSpinBox {
 public:
  std::function<void(int)> onStep;
  QString widest;  // the longest value of the range, for the box's width
  void stepBy(int steps) override {
    if (onStep) onStep(steps);
  }
  QSize sizeHint() const override {
    QSize s = QAbstractSpinBox::sizeHint();
    ensurePolished();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QSize text(fontMetrics().horizontalAdvance(widest + u' ') + 2, s.height());
    return s.expandedTo(style()->sizeFromContents(QStyle::CT_SpinBox, &opt, text, this));
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  StepEnabled stepEnabled() const override { return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled); }
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
};

// A hot area: a click presses it. With colours it is a box, filled with
// its background and bordered in its text colour.
class RegionView : public QWidget {
 public:
  std::function<void()> onClick;
  QColor border;

 protected:
  void paintEvent(QPaintEvent*) override {
    VirtualGuard g;
    if (!border.isValid()) return;
    QPainter p(this);
    p.setPen(border);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && onClick) onClick();
  }
};

// The canvas of an area: its children lie where the model puts them.
class AreaView : public QScrollArea {
 public:
  AreaView() {
    setWidget(new QWidget());
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
  }
  QSize sizeHint() const override { return {160, 120}; }
  // Contents fitted to the width are placed again when the width changes.
  std::function<void()> onResize;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    if (onResize) onResize();
  }
};

// A toolbar button whose text marks a letter ("Back&up Data") shows it
// underlined and answers Alt with it, as a button on a form does: a tool
// button shows its action's icon text, which Qt otherwise makes from the
// text without the mark.
void showMarkedLetter(QAction* a, const QString& text) {
  const qsizetype at = text.indexOf('&');
  const bool marks = at >= 0 && at + 1 < text.size() && text[at + 1] != '&';
  a->setIconText(marks ? text : QString());
}

// A toolbar button shows its hint in the status bar while the pointer is
// on it (as a highlighted menu item does); the hint goes when it leaves.
class PointerLeaves : public QObject {
 public:
  PointerLeaves(Renderer& r, int serial, QWidget* button) : QObject(button), r_(r), serial_(serial) {
    button->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Leave) r_.input(serial_, [](Window& x) { return ui::input::highlight(x, ""); });
    return false;
  }

 private:
  Renderer& r_;
  int serial_;
};

struct Builder {
  Renderer& r;
  WindowView& v;
  Window& w;
  QFontMetrics fm;

  Builder(Renderer& rr, WindowView& vv) : r(rr), v(vv), w(*vv.window), fm(rr.font()) {}

  auto sender(std::string id, bool (*act)(Window&, std::string_view)) {
    int serial = v.serial;
    Renderer* rp = &r;
    return [rp, serial, id, act] { rp->input(serial, [&](Window& x) { return act(x, id); }); };
  }
  // A button's click; dropped when the field with the focus refused to let
  // the press take it (the click's focus was refused before its release).
  auto clicker(std::string id, QWidget* button) {
    int serial = v.serial;
    Renderer* rp = &r;
    QPointer<QWidget> at(button);
    return [rp, serial, id, at] {
      if (rp->clickRefused(at)) return;
      rp->input(serial, [&](Window& x) { return ui::input::press(x, id); });
    };
  }
  void send(const std::function<bool(Window&)>& act) { r.input(v.serial, act); }

  ControlView& view(Control& c) {
    ControlView& cv = v.controls[&c];
    cv.control = &c;
    return cv;
  }

  void tag(QWidget* widget, const Control& c) {
    widget->setProperty("qvControl", qs(c.id()));
    widget->setObjectName(qs(c.id()));
  }

  // Width for an entry from its size or its picture's characters.
  int fieldWidth(const Control& c) {
    if (c.at().width > 0) return r.units().x(c.at().width);
    int chars = base::Picture(c.picture()).width();
    if (chars <= 0) chars = 20;
    chars = std::min(chars, 60);
    return fm.averageCharWidth() * chars + fm.averageCharWidth() * 2 + 10;
  }

  void sizeFrom(QWidget* widget, const Control& c, bool fixedWidth) {
    if (c.at().width > 0) {
      if (fixedWidth) widget->setFixedWidth(r.units().x(c.at().width));
      else widget->setMinimumWidth(r.units().x(c.at().width));
    }
    if (c.at().height > 0) widget->setMinimumHeight(r.units().y(c.at().height));
  }

  QWidget* make(Control& c) {
    ControlView& cv = view(c);
    QWidget* widget = nullptr;
    QWidget* outer = nullptr;
    std::string id = c.id();
    switch (c.kind()) {
      case ControlKind::Prompt: {
        auto* l = new QLabel(withoutMnemonic(c.text()));
        widget = l;
        break;
      }
      case ControlKind::String: {
        auto* l = new QLabel();
        l->setTextFormat(Qt::PlainText);
        widget = l;
        break;
      }
      case ControlKind::Entry: case ControlKind::Combo: case ControlKind::DropList: {
        QLineEdit* edit = nullptr;
        if (c.kind() == ControlKind::Entry) {
          edit = new QLineEdit();
          widget = edit;
        } else {
          auto* box = new QComboBox();
          box->setEditable(c.kind() == ControlKind::Combo);
          box->setInsertPolicy(QComboBox::NoInsert);
          box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
          edit = box->lineEdit();
          int serial = v.serial;
          Renderer* rp = &r;
          QObject::connect(box, &QComboBox::activated, box, [rp, serial, id, box](int i) {
            std::string choice = ss(box->itemText(i));
            rp->input(serial, [&](Window& x) { return ui::input::chooseItem(x, id, choice); });
          });
          widget = box;
        }
        if (edit) {
          base::Picture pic(c.picture());
          // No maxLength: a key past the field's width goes to the model,
          // which refuses it aloud (a paste that does not fit, whole).
          // A number field takes every key: what was typed stands as typed,
          // and the model says, as the field is left, when it is no value.
          if (pic.kind() == base::Picture::Kind::Pattern) edit->setInputMask(patternMask(c.picture()));
          int serial = v.serial;
          Renderer* rp = &r;
          bool upper = c.upper();
          if (c.password()) edit->setEchoMode(QLineEdit::Password);
          QObject::connect(edit, &QLineEdit::textEdited, edit, [rp, serial, id, edit, upper](const QString& t) {
            if (upper && t != t.toUpper()) {
              // Capitals as they are typed, the cursor where it was.
              int at = edit->cursorPosition();
              edit->setText(t.toUpper());
              edit->setCursorPosition(at);
            }
            std::string text = ss(upper ? t.toUpper() : t);
            rp->input(serial, [&](Window& x) { return ui::input::type(x, id, text); });
          });
          if (pic.kind() == base::Picture::Kind::Date && c.kind() == ControlKind::Entry && !ownCalendar(w, c))
            outer = dateEntry(c, edit);
        }
        widget->setMaximumWidth(std::max(fieldWidth(c), 40));
        widget->setMinimumWidth(std::min(fieldWidth(c), fm.averageCharWidth() * 12));
        break;
      }
      case ControlKind::Text: {
        auto* edit = new QPlainTextEdit();
        edit->setTabChangesFocus(true);
        int serial = v.serial;
        Renderer* rp = &r;
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [rp, serial, id, edit] {
          if (rp->syncing()) return;
          std::string text = ss(edit->toPlainText());
          rp->input(serial, [&](Window& x) { return ui::input::type(x, id, text); });
        });
        widget = edit;
        sizeFrom(edit, c, false);
        break;
      }
      case ControlKind::RichText:
        outer = buildRichText(r, v, cv);
        widget = cv.widget;
        sizeFrom(outer, c, false);
        break;
      case ControlKind::Check: {
        auto* box = new QCheckBox(qs(c.text()));
        QObject::connect(box, &QCheckBox::clicked, box, clicker(id, box));
        widget = box;
        break;
      }
      case ControlKind::Radio: {
        auto* b = new QRadioButton(qs(c.text()));
        b->setAutoExclusive(false);  // the model says which one is chosen
        QObject::connect(b, &QRadioButton::clicked, b, clicker(id, b));
        widget = b;
        break;
      }
      case ControlKind::Spin: {
        auto* spin = new SpinBox();
        int serial = v.serial;
        Renderer* rp = &r;
        spin->onStep = [rp, serial, id](int steps) {
          rp->input(serial, [&](Window& x) { return ui::input::spin(x, id, steps); });
        };
        const QString low = qs(std::string(base::clip(ui::format(ui::Value(c.low()), c.picture())))).trimmed();
        const QString high = qs(std::string(base::clip(ui::format(ui::Value(c.high()), c.picture())))).trimmed();
        spin->widest = low.size() > high.size() ? low : high;
        spin->setMaximumWidth(std::max(fieldWidth(c) + 24, 60));
        QLineEdit* edit = spin->findChild<QLineEdit*>();
        QObject::connect(edit, &QLineEdit::textEdited, spin, [rp, serial, id](const QString& t) {
          std::string text = ss(t);
          rp->input(serial, [&](Window& x) { return ui::input::type(x, id, text); });
        });
        widget = spin;
        break;
      }
      case ControlKind::Button: {
        QAbstractButton* b;
        if (c.text().empty() && !c.icon().empty()) b = new QToolButton();
        else {
          auto* pb = new QPushButton(qs(c.text()));
          pb->setAutoDefault(false);
          b = pb;
        }
        QObject::connect(b, &QAbstractButton::clicked, b, clicker(id, b));
        if (!c.accelerator().empty()) b->setShortcut(QKeySequence(qs(c.accelerator())));
        widget = b;
        sizeFrom(b, c, true);
        break;
      }
      case ControlKind::Image: {
        auto* img = new ImageView();
        img->onClick = sender(id, &ui::input::press);
        widget = img;
        sizeFrom(img, c, false);
        break;
      }
      case ControlKind::Region: {
        if (isArea(w, c)) {
          auto* area = new AreaView();
          for (auto& cp : w.controls()) {
            if (cp->parent() != c.id()) continue;
            if (QWidget* child = make(*cp)) {
              // Sized by the model alone.
              child->setMinimumSize(0, 0);
              child->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
              child->setParent(area->widget());
            }
          }
          widget = area;
          break;
        }
        auto* reg = new RegionView();
        reg->onClick = sender(id, &ui::input::press);
        widget = reg;
        sizeFrom(reg, c, false);
        break;
      }
      case ControlKind::Progress: {
        auto* bar = new QProgressBar();
        bar->setRange(0, 100);
        widget = bar;
        sizeFrom(bar, c, false);
        break;
      }
      case ControlKind::List:
        // Its declared size is the room it asks for (buildList).
        outer = buildList(r, v, cv);
        widget = cv.widget;
        break;
      case ControlKind::Group: case ControlKind::Option: {
        auto* box = new QGroupBox(qs(c.text()));
        if (isPlaced(w, c.id())) place(box, c.id());
        else lay(new QGridLayout(box), c.id());
        widget = box;
        break;
      }
      case ControlKind::Sheet: {
        auto* tabs = new QTabWidget();
        int index = 0;
        for (Control* t : c.tabs()) {
          ControlView& tv = view(*t);
          auto* page = new QWidget();
          if (isPlaced(w, t->id())) place(page, t->id());
          else lay(new QGridLayout(page), t->id());
          tag(page, *t);
          tabs->addTab(page, tabCaption(*t));
          tv.widget = page;
          tv.outer = page;
          tv.pageIndex = index++;
          tv.built = true;
        }
        int serial = v.serial;
        Renderer* rp = &r;
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [rp, serial, id](int i) {
          if (rp->syncing()) return;
          rp->input(serial, [&](Window& x) { return ui::input::chooseTab(x, id, i + 1); });
        });
        // A long row of tabs keeps them narrow, so that they fit the sheet.
        if (c.tabs().size() > 8) tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 5px; min-width: 0; }"));
        widget = tabs;
        sizeFrom(tabs, c, false);
        break;
      }
      default:
        return nullptr;
    }
    tag(widget, c);
    cv.widget = widget;
    cv.outer = outer ? outer : widget;
    cv.built = true;
    return cv.outer;
  }

  static QString patternMask(const std::string& picture) {
    // "@p(###) ###-####p": '<' and '#' take a digit, the rest stands.
    std::string p = picture;
    if (p.size() >= 3) p = p.substr(2, p.size() - 3);
    QString mask;
    for (char ch : p) {
      if (ch == '#' || ch == '<') mask += '0';
      else {
        mask += '\\';
        mask += QChar(ch);
      }
    }
    return mask;
  }

  // A date entry: the field and a button that opens the calendar.
  QWidget* dateEntry(Control& c, QLineEdit* edit) {
    auto* box = new QWidget();
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    h->addWidget(edit);
    auto* pick = new QToolButton();
    pick->setText(QStringLiteral("..."));
    pick->setFocusPolicy(Qt::NoFocus);
    pick->setToolTip(QStringLiteral("Calendar"));
    h->addWidget(pick);
    std::string id = c.id(), picture = c.picture();
    int serial = v.serial;
    Renderer* rp = &r;
    QObject::connect(pick, &QToolButton::clicked, pick, [rp, serial, id, picture, edit, pick] {
      auto* cal = new QCalendarWidget(pick);
      cal->setWindowFlags(Qt::Popup);
      cal->setAttribute(Qt::WA_DeleteOnClose);
      base::Date d = static_cast<base::Date>(base::deformatNumber(ss(edit->text()), picture).toInteger());
      if (d > 0) cal->setSelectedDate(QDate(base::yearOf(d), base::monthOf(d), base::dayOf(d)));
      QObject::connect(cal, &QCalendarWidget::activated, cal, [rp, serial, id, picture, cal](QDate date) {
        std::int64_t day = base::makeDate(date.month(), date.day(), date.year());
        std::string text = ui::format(ui::Value(day), picture);
        cal->close();
        rp->input(serial, [&](Window& x) { return ui::input::set(x, id, text); });
      });
      cal->move(pick->mapToGlobal(QPoint(0, pick->height())));
      cal->show();
    });
    return box;
  }

  // Makes the controls of a placed container on it; syncPlaced puts them
  // where the model says, now and whenever it moves them.
  void place(QWidget* parent, const std::string& container) {
    for (auto& cp : w.controls()) {
      Control& c = *cp;
      if (!isLaid(c) || containerOf(w, c) != container) continue;
      if (QWidget* child = make(c)) {
        // A text given room for more than one line wraps within it.
        if (auto* l = qobject_cast<QLabel*>(child); l && c.at().height >= 16) l->setWordWrap(true);
        child->setMinimumSize(0, 0);
        child->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        child->setParent(parent);
      }
    }
  }

  // Lays out the controls of one container in rows: a prompt and its
  // field(s), button rows, and wide controls spanning the row.
  void lay(QGridLayout* grid, const std::string& container) {
    std::vector<Control*> items;
    for (auto& cp : w.controls()) {
      Control& c = *cp;
      if (isMenuPart(c) || onToolbar(c) || c.kind() == ControlKind::Tab) continue;
      if (containerOf(w, c) != container) continue;
      items.push_back(&c);
    }
    grid->setColumnStretch(1, 1);
    int row = 0;
    bool stretched = false;
    auto sameLine = [](const Control* a, const Control* b) { return a->at().y > 0 && a->at().y == b->at().y; };
    for (std::size_t i = 0; i < items.size(); ++i) {
      Control& c = *items[i];
      switch (c.kind()) {
        case ControlKind::Prompt: {
          QWidget* label = make(c);
          grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
          auto* h = new QHBoxLayout();
          bool fixed = true;
          std::size_t j = i + 1;
          if (j < items.size() && items[j]->kind() != ControlKind::Prompt && !isWide(*items[j]) &&
              (items[j]->kind() != ControlKind::Button || sameLine(&c, items[j]))) {
            QWidget* field = make(*items[j]);
            if (field) h->addWidget(field);
            auto* l = static_cast<QLabel*>(label);
            if (ControlView* fv = viewOf(v, items[j]->id()); fv && fv->widget) {
              l->setText(qs(c.text()));
              l->setBuddy(fv->widget);
            }
            if (items[j]->kind() == ControlKind::String) fixed = false;
            while (j + 1 < items.size() && sameLine(items[j], items[j + 1]) &&
                   items[j + 1]->kind() != ControlKind::Prompt && !isWide(*items[j + 1])) {
              ++j;
              if (QWidget* more = make(*items[j])) h->addWidget(more);
            }
            i = j;
          }
          if (fixed) h->addStretch(1);
          grid->addLayout(h, row++, 1);
          break;
        }
        case ControlKind::Button: {
          auto* h = new QHBoxLayout();
          h->addStretch(1);
          std::size_t j = i;
          for (; j < items.size() && items[j]->kind() == ControlKind::Button; ++j) {
            if (j > i && items[j]->at().y > 0 && items[j - 1]->at().y > 0 && !sameLine(items[j - 1], items[j])) break;
            if (QWidget* b = make(*items[j])) h->addWidget(b);
          }
          i = j - 1;
          grid->addLayout(h, row++, 0, 1, 2);
          break;
        }
        default: {
          QWidget* widget = make(c);
          if (!widget) break;
          if (isWide(c)) {
            grid->addWidget(widget, row, 0, 1, 2);
            if (stretches(c)) {
              grid->setRowStretch(row, 1);
              stretched = true;
            }
            ++row;
          } else {
            auto* h = new QHBoxLayout();
            h->addWidget(widget);
            while (i + 1 < items.size() && sameLine(items[i], items[i + 1]) && !isWide(*items[i + 1]) &&
                   items[i + 1]->kind() != ControlKind::Prompt) {
              ++i;
              if (QWidget* more = make(*items[i])) h->addWidget(more);
            }
            h->addStretch(1);
            grid->addLayout(h, row++, 1);
          }
        }
      }
    }
    if (!stretched) grid->setRowStretch(row, 1);
  }

  bool isWide(const Control& c) const {
    if (isArea(w, c)) return true;
    switch (c.kind()) {
      case ControlKind::List: case ControlKind::Sheet: case ControlKind::Group: case ControlKind::Option:
      case ControlKind::Text: case ControlKind::RichText: case ControlKind::Progress:
        return true;
      default:
        return false;
    }
  }
  bool stretches(const Control& c) const {
    return isArea(w, c) || c.kind() == ControlKind::List || c.kind() == ControlKind::Sheet || c.kind() == ControlKind::Text ||
           c.kind() == ControlKind::RichText;
  }

  // Menus, their items and the toolbar.
  void menus(QMenuBar* bar, QToolBar* tools) {
    std::map<std::string, QMenu*> menus;
    for (auto& cp : w.controls()) {
      Control& c = *cp;
      if (c.kind() == ControlKind::Menu) {
        QMenu* m;
        auto parent = menus.find(c.parent());
        if (parent != menus.end()) m = parent->second->addMenu(qs(c.text()));
        else if (bar) m = bar->addMenu(qs(c.text()));
        else continue;
        menus[c.id()] = m;
        lettersSkipDisabledItems(m);
        ControlView& cv = view(c);
        cv.action = m->menuAction();
        cv.built = true;
        std::string id = c.id();
        int serial = v.serial;
        Renderer* rp = &r;
        QObject::connect(m, &QMenu::aboutToHide, m, [rp, serial] {
          rp->input(serial, [](Window& x) { return ui::input::highlight(x, ""); });
        });
        (void)id;
      } else if (c.kind() == ControlKind::Item || c.kind() == ControlKind::Separator) {
        auto parent = menus.find(c.parent());
        if (parent == menus.end()) continue;
        ControlView& cv = view(c);
        cv.built = true;
        if (c.kind() == ControlKind::Separator) {
          cv.action = parent->second->addSeparator();
          continue;
        }
        QAction* a = parent->second->addAction(qs(c.text()));
        cv.action = a;
        if (!c.accelerator().empty()) a->setShortcut(QKeySequence(qs(c.accelerator())));
        itemActions(a, c);
      } else if (onToolbar(c) && tools && c.kind() == ControlKind::Button) {
        ControlView& cv = view(c);
        cv.built = true;
        QAction* a = tools->addAction(qs(c.text()));
        cv.action = a;
        QImage icon = c.icon().empty() ? QImage() : loadImage(c.icon(), &v.pictureBudget);
        if (!icon.isNull()) a->setIcon(QIcon(QPixmap::fromImage(icon)));
        else if (c.text().empty()) a->setText(withoutMnemonic(c.tip()).left(12));
        showMarkedLetter(a, a->text());
        itemActions(a, c);
        if (QWidget* button = tools->widgetForAction(a)) {
          new PointerLeaves(r, v.serial, button);
          // A frame's toolbar holds commands no field stands before: Tab
          // walks its buttons, and Space or Enter presses the one it is on.
          if (w.kind() == ui::WindowKind::Frame) button->setFocusPolicy(Qt::TabFocus);
        }
      } else if (onToolbar(c) && tools && c.kind() != ControlKind::Button) {
        if (QWidget* widget = make(c)) tools->addWidget(widget);
      }
    }
  }

  void itemActions(QAction* a, Control& c) {
    std::string id = c.id();
    int serial = v.serial;
    Renderer* rp = &r;
    QObject::connect(a, &QAction::triggered, a, [rp, serial, id] {
      rp->input(serial, [&](Window& x) { return ui::input::press(x, id); });
    });
    QObject::connect(a, &QAction::hovered, a, [rp, serial, id] {
      rp->input(serial, [&](Window& x) { return ui::input::highlight(x, id); });
    });
  }

  void build() {
    v.declared = w.controls().size();
    if (w.kind() == ui::WindowKind::Frame) {
      menus(v.menuBar, v.toolBar);
      return;
    }
    if (!v.body) return;
    auto* root = new QVBoxLayout(v.body);
    bool hasMenu = false, hasTools = false;
    for (auto& cp : w.controls()) {
      if (cp->kind() == ControlKind::Menu) hasMenu = true;
      if (onToolbar(*cp)) hasTools = true;
    }
    if (hasMenu) {
      v.menuBar = new QMenuBar(v.body);
      root->setMenuBar(v.menuBar);
    }
    if (hasTools) {
      v.toolBar = new QToolBar(v.body);
      v.toolBar->setIconSize(QSize(16, 16));
      v.toolBar->setFixedHeight(r.units().y(ui::kToolbarHeight));
      root->addWidget(v.toolBar);
    }
    menus(v.menuBar, v.toolBar);
    // Only a window laid out in rows has the grid (a placed one would leave
    // it with no owner).
    QGridLayout* grid = nullptr;
    if (isPlaced(w, {})) {
      auto* canvas = new PlacedCanvas();
      canvas->setObjectName(QStringLiteral("qvPlaced"));
      place(canvas, {});
      root->setContentsMargins(0, 0, 0, 0);
      root->addWidget(canvas, 1);
      v.placed = canvas;
    } else {
      grid = new QGridLayout();
      root->addLayout(grid, 1);
      lay(grid, {});
    }
    // A window that declares status sections has a bar of its own (the
    // preview's pages and zoom), under everything else.
    if (!w.statusSections().empty()) {
      v.statusBar = new QStatusBar(v.body);
      v.statusBar->setSizeGripEnabled(false);
      root->addWidget(v.statusBar);
    }
    // A window that is one area (a document view) shows it edge to edge.
    std::vector<const Control*> laid;
    for (auto& cp : w.controls())
      if (!isMenuPart(*cp) && !onToolbar(*cp) && containerOf(w, *cp).empty()) laid.push_back(cp.get());
    if (laid.size() == 1 && isArea(w, *laid.front())) {
      root->setContentsMargins(0, 0, 0, 0);
      root->setSpacing(0);
      if (grid) grid->setContentsMargins(0, 0, 0, 0);
    }
  }
};

QString styleFor(const QWidget* w, const ui::Colours& c, bool frame, int frameColour) {
  if (c == ui::Colours{} && !frame) return {};
  QString type = QString::fromLatin1(w->metaObject()->className());
  QString s;
  auto hex = [](int colour) { return colourOf(colour).name(); };
  if (c.text != ui::kDefaultColour) s += QStringLiteral("color:%1;").arg(hex(c.text));
  if (c.background != ui::kDefaultColour) s += QStringLiteral("background-color:%1;").arg(hex(c.background));
  if (c.selectedText != ui::kDefaultColour) s += QStringLiteral("selection-color:%1;").arg(hex(c.selectedText));
  if (c.selectedBackground != ui::kDefaultColour)
    s += QStringLiteral("selection-background-color:%1;").arg(hex(c.selectedBackground));
  if (frame) s += QStringLiteral("border:2px solid %1;").arg(hex(frameColour));
  return type + "{" + s + "}";
}

// Colours through the palette; back to the inherited one when none is set.
void paint(QWidget* w, const ui::Colours& c) {
  QString key = QStringLiteral("%1,%2").arg(c.text).arg(c.background);
  if (w->property("qvColours").toString() == key) return;
  w->setProperty("qvColours", key);
  if (c == ui::Colours{}) {
    w->setPalette(QPalette());
    w->setAutoFillBackground(false);
    return;
  }
  QPalette pal = w->palette();
  if (c.text != ui::kDefaultColour)
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) pal.setColor(role, colourOf(c.text));
  if (c.background != ui::kDefaultColour) {
    pal.setColor(QPalette::Button, colourOf(c.background));
    pal.setColor(QPalette::Window, colourOf(c.background));
    w->setAutoFillBackground(!qobject_cast<QAbstractButton*>(w) || qobject_cast<QCheckBox*>(w) ||
                             qobject_cast<QRadioButton*>(w));
  }
  w->setPalette(pal);
}

// Places an area's children at their positions and sizes the canvas to
// the ones shown, so that the area scrolls over them. An area without a
// horizontal scroll bar shows its contents scaled down to the width it has
// beside its vertical scroll bar.
void syncArea(Renderer& r, WindowView& v, QScrollArea& area, const Control& c) {
  const DialogUnits& u = r.units();
  QRect used;
  for (auto& [child, cv] : v.controls) {
    if (child->parent() != c.id() || !cv.outer || child->hidden()) continue;
    const ui::Rect& at = child->at();
    used = used.united(QRect(u.x(at.x), u.y(at.y), u.x(at.width), u.y(at.height)));
  }
  bool fit = !c.horizontalScroll();
  Qt::ScrollBarPolicy policy = fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  if (area.horizontalScrollBarPolicy() != policy) area.setHorizontalScrollBarPolicy(policy);
  double scale = 1;
  if (fit && !used.isEmpty()) {
    int room = area.width() - area.frameWidth() * 2;
    int bar = area.verticalScrollBar()->sizeHint().width();
    if (used.bottom() + 1 > area.height() - area.frameWidth() * 2) room -= bar;
    if (used.right() + 1 > room && room > 0) scale = static_cast<double>(room) / (used.right() + 1);
  }
  auto scaled = [scale](int px) { return static_cast<int>(px * scale); };
  QRect shown;
  for (auto& [child, cv] : v.controls) {
    if (child->parent() != c.id() || !cv.outer) continue;
    const ui::Rect& at = child->at();
    QRect g(scaled(u.x(at.x)), scaled(u.y(at.y)), scaled(u.x(at.width)), scaled(u.y(at.height)));
    if (cv.outer->geometry() != g) cv.outer->setGeometry(g);
    if (!child->hidden()) shown = shown.united(g);
  }
  QSize want(shown.right() + 1, shown.bottom() + 1);
  if (shown.isEmpty()) want = QSize(0, 0);
  if (area.widget()->size() != want) area.widget()->resize(want);
  if (auto* view = dynamic_cast<AreaView*>(&area)) {
    if (!fit) {
      view->onResize = nullptr;
    } else if (!view->onResize) {
      Renderer* rp = &r;
      int serial = v.serial;
      std::string id = c.id();
      view->onResize = [rp, serial, id, view] {
        WindowView* wv = rp->view(serial);
        ControlView* cv = wv ? viewOf(*wv, id) : nullptr;
        if (cv && cv->widget == view) syncArea(*rp, *wv, *view, *cv->control);
      };
    }
  }
}

void syncControl(Renderer& r, WindowView& v, ControlView& cv) {
  if (!cv.action) {
    QWidget* shown = cv.outer ? cv.outer.data() : cv.widget.data();
    if (shown) showFont(r, shown, cv.control->shownFont());
  }
  Control& c = *cv.control;
  ui::Desktop& desk = r.desktop();
  if (cv.action) {
    QAction* a = cv.action;
    if (c.kind() != ControlKind::Separator) {
      QString text = c.kind() == ControlKind::Button && c.text().empty() && !a->icon().isNull() ? QString()
                     : c.kind() == ControlKind::Button && c.text().empty()                      ? a->text()
                                                                                                 : qs(c.text());
      if (a->text() != text) {
        a->setText(text);
        if (onToolbar(c)) showMarkedLetter(a, text);
      }
      a->setEnabled(c.enabled());
      QString tip = r.toolTips() ? lines(c.tip()) : QString();
      if (a->toolTip() != tip && !tip.isEmpty()) a->setToolTip(tip);
      if (c.kind() == ControlKind::Item && c.binding()) {
        a->setCheckable(true);
        a->setChecked(c.checked());
      }
    }
    a->setVisible(!c.hidden());
    return;
  }
  QWidget* w = cv.widget;
  if (!w) return;
  if (c.kind() == ControlKind::Tab) {
    auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
    if (tabs && cv.pageIndex >= 0) {
      tabs->setTabText(cv.pageIndex, tabCaption(c));
      tabs->setTabEnabled(cv.pageIndex, c.enabled());
      tabs->setTabVisible(cv.pageIndex, !c.hidden());
    }
    return;
  }
  QWidget* outer = cv.outer ? cv.outer.data() : w;
  if (outer->isHidden() != c.hidden()) outer->setVisible(!c.hidden());
  if (w->isEnabled() != c.enabled()) w->setEnabled(c.enabled());
  QString tip = r.toolTips() ? lines(c.tip()) : QString();
  if (w->toolTip() != tip) w->setToolTip(tip);
  // Containers keep their own colours: a focus colour on a sheet would
  // paint every field on its page.
  bool container = c.kind() == ControlKind::Sheet || c.kind() == ControlKind::Group || c.kind() == ControlKind::Option;
  // Fields take their colours and the focus frame from a style sheet;
  // buttons, boxes and texts from their palette, so they keep their look.
  bool field = c.kind() == ControlKind::Entry || c.kind() == ControlKind::Text || c.kind() == ControlKind::RichText ||
               c.kind() == ControlKind::Spin || c.kind() == ControlKind::Combo || c.kind() == ControlKind::DropList;
  if (field) {
    QString style = styleFor(w, desk.shownColours(c), desk.focusFrame(c), desk.focusHighlight.colour);
    if (w->styleSheet() != style) w->setStyleSheet(style);
  } else if (container) {
    QString style = styleFor(w, c.colours(), false, 0);
    if (!style.isEmpty()) style.replace('{', "#" + w->objectName() + "{");
    if (w->styleSheet() != style) w->setStyleSheet(style);
  } else if (auto* area = qobject_cast<QScrollArea*>(w); area && c.kind() == ControlKind::Region) {
    paint(area->viewport(), c.colours());
  } else {
    paint(w, desk.shownColours(c));
  }
  QString screen = qs(c.screen());
  switch (c.kind()) {
    case ControlKind::Prompt: {
      auto* l = static_cast<QLabel*>(w);
      QString text = l->buddy() ? qs(c.text()) : withoutMnemonic(c.text());
      if (l->text() != text) l->setText(text);
      break;
    }
    case ControlKind::String: {
      // A string bound to nothing is a fixed text.
      QString shown = c.binding() ? screen : qs(c.text());
      if (static_cast<QLabel*>(w)->text() != shown) static_cast<QLabel*>(w)->setText(shown);
      break;
    }
    case ControlKind::Entry: {
      auto* e = static_cast<QLineEdit*>(w);
      if (e->text() != screen) {
        // Keys or a paste the model refused go again; the cursor stays
        // where it stood before them.
        const qsizetype grew = e->text().size() - screen.size();
        const int at = e->cursorPosition();
        e->setText(screen);
        if (e->hasFocus() && grew > 0) e->setCursorPosition(std::max(0, at - static_cast<int>(grew)));
        // The program showed another value in the field whose text the
        // model holds selected: the new text is selected as the old was.
        if (e->hasFocus() && v.window->focus() == c.id() && v.window->wholeSelected()) e->selectAll();
      }
      e->setReadOnly(c.readOnly());
      break;
    }
    case ControlKind::DropList: case ControlKind::Combo: {
      auto* box = static_cast<QComboBox*>(w);
      QStringList want;
      for (auto& ch : c.choices()) want << qs(ch);
      QStringList have;
      for (int i = 0; i < box->count(); ++i) have << box->itemText(i);
      if (want != have) {
        box->clear();
        box->addItems(want);
      }
      int at = box->findText(screen, Qt::MatchFixedString);
      if (c.kind() == ControlKind::Combo) {
        if (box->currentText() != screen) {
          box->setEditText(screen);
          if (box->hasFocus() && v.window->focus() == c.id() && v.window->wholeSelected()) selectWhole(box);
        }
      } else if (box->currentIndex() != at) {
        box->setCurrentIndex(at);
      }
      break;
    }
    case ControlKind::Text: {
      auto* e = static_cast<QPlainTextEdit*>(w);
      if (e->toPlainText() != screen) e->setPlainText(screen);
      e->setReadOnly(c.readOnly());
      break;
    }
    case ControlKind::RichText: {
      auto* e = static_cast<QTextEdit*>(w);
      if (cv.shownScreen != c.screen()) {
        cv.shownScreen = c.screen();
        if (ss(e->toHtml()) != c.screen()) {
          if (Qt::mightBeRichText(screen)) e->setHtml(screen);
          else e->setPlainText(screen);
        }
      }
      e->setReadOnly(c.readOnly());
      break;
    }
    case ControlKind::Check: {
      auto* b = static_cast<QCheckBox*>(w);
      if (b->text() != qs(c.text())) b->setText(qs(c.text()));
      if (b->isChecked() != c.checked()) b->setChecked(c.checked());
      break;
    }
    case ControlKind::Radio: {
      auto* b = static_cast<QRadioButton*>(w);
      if (b->text() != qs(c.text())) b->setText(qs(c.text()));
      if (b->isChecked() != c.checked()) b->setChecked(c.checked());
      break;
    }
    case ControlKind::Option: case ControlKind::Group: {
      auto* g = static_cast<QGroupBox*>(w);
      if (g->title() != qs(c.text())) g->setTitle(qs(c.text()));
      break;
    }
    case ControlKind::Spin: {
      // The model's text, without the picture's padding; what the user is
      // typing (the same text, maybe with its blanks) is left as it stands.
      auto* e = w->findChild<QLineEdit*>();
      const QString shown = screen.trimmed();
      if (e->text().trimmed() != shown) {
        e->setText(shown);
        if (w->hasFocus() && v.window->focus() == c.id() && v.window->wholeSelected()) e->selectAll();
      }
      static_cast<QAbstractSpinBox*>(w)->setReadOnly(c.readOnly());
      break;
    }
    case ControlKind::Button: {
      auto* b = static_cast<QAbstractButton*>(w);
      if (!c.text().empty() && b->text() != qs(c.text())) b->setText(qs(c.text()));
      if (!c.icon().empty() && b->icon().isNull()) {
        QImage icon = loadImage(c.icon(), &v.pictureBudget);
        if (!icon.isNull()) b->setIcon(QIcon(QPixmap::fromImage(icon)));
        else if (c.text().empty()) b->setText(withoutMnemonic(c.tip()).left(12));
      }
      if (auto* pb = qobject_cast<QPushButton*>(b); pb && pb->isDefault() != c.isDefault()) pb->setDefault(c.isDefault());
      break;
    }
    case ControlKind::Image: {
      auto* img = static_cast<ImageView*>(w);
      QString file = qs(c.icon());
      if (img->property("qvFile").toString() != file) {
        img->setProperty("qvFile", file);
        bool page = isPageImage(c.icon());
        img->page = page ? c.icon() : std::string();
        img->image = c.icon().empty() || page ? QImage() : loadImage(c.icon(), &v.pictureBudget);
        img->updateGeometry();
      }
      if (!c.cursor().empty()) w->setCursor(Qt::PointingHandCursor);
      if (img->mode != c.imageMode()) img->mode = c.imageMode();
      img->update();
      break;
    }
    case ControlKind::Region:
      if (auto* area = dynamic_cast<AreaView*>(w)) {
        syncArea(r, v, *area, c);
        break;
      }
      if (!c.cursor().empty()) w->setCursor(Qt::PointingHandCursor);
      static_cast<RegionView*>(w)->border =
          c.colours().text != ui::kDefaultColour ? colourOf(c.colours().text) : QColor();
      break;
    case ControlKind::Progress:
      if (static_cast<QProgressBar*>(w)->value() != c.progress()) static_cast<QProgressBar*>(w)->setValue(c.progress());
      break;
    case ControlKind::Sheet: {
      auto* tabs = static_cast<QTabWidget*>(w);
      if (tabs->currentIndex() != c.choice() - 1) tabs->setCurrentIndex(c.choice() - 1);
      tabs->tabBar()->setVisible(!c.tabsHidden());
      break;
    }
    case ControlKind::List:
      syncList(r, v, cv, v.dirtyLists.count(&c) > 0);
      break;
    default:
      break;
  }
}

}  // namespace

void showFont(Renderer& r, QWidget* w, const std::optional<ui::Font>& f) {
  QString key = f ? qs(ui::describe(*f)) : QString();
  if (w->property("qvFont").toString() == key) return;
  w->setProperty("qvFont", key);
  if (!f) {
    w->setFont(QFont());
  } else {
    QFont q = r.font();
    if (!f->name.empty()) q.setFamilies(report::installedFamilies(f->name));
    if (f->size > 0) q.setPointSize(f->size);
    q.setWeight(static_cast<QFont::Weight>(std::clamp(f->weight, 100, 900)));
    q.setItalic(f->italic);
    q.setUnderline(f->underline);
    q.setStrikeOut(f->strikeOut);
    w->setFont(q);
  }
  // A list keeps one row height: the height of a line of its font.
  QList<QTableView*> tables = w->findChildren<QTableView*>();
  if (auto* own = qobject_cast<QTableView*>(w)) tables << own;
  for (QTableView* table : tables) {
    int rowHeight = QFontMetrics(table->font()).height() + 4;
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->verticalHeader()->setMinimumSectionSize(rowHeight);
  }
}

void buildForm(Renderer& r, WindowView& v) {
  Builder b(r, v);
  b.build();
}

// Puts the controls of placed containers where the model says. A control
// on a group or a tab is counted from the window's corner like the rest,
// so its container's own place (and a sheet's row of tabs) is taken off.
void syncPlaced(Renderer& r, WindowView& v) {
  const DialogUnits& u = r.units();
  Window& w = *v.window;
  auto rectOf = [&u](const ui::Rect& at) { return QRect(u.x(at.x), u.y(at.y), u.x(at.width), u.y(at.height)); };
  QRect used, widest;
  for (auto& [c, cv] : v.controls) {
    if (!cv.outer || !isLaid(*c)) continue;
    std::string container = containerOf(w, *c);
    if (!isPlaced(w, container)) continue;
    QRect g = rectOf(c->at());
    if (container.empty()) {
      if (!c->hidden()) used = used.united(g);
      if (!c->hidden() && g.width() * g.height() > widest.width() * widest.height()) widest = g;
    } else if (const Control* holder = w.find(container)) {
      QPoint origin = rectOf(holder->at()).topLeft();
      if (holder->kind() == ControlKind::Tab) {
        const Control* sheet = w.find(holder->parent());
        origin = sheet ? rectOf(sheet->at()).topLeft() : QPoint();
        if (ControlView* sv = sheet ? viewOf(v, sheet->id()) : nullptr)
          if (auto* tabs = qobject_cast<QTabWidget*>(sv->widget.data())) origin.ry() += tabs->tabBar()->sizeHint().height();
      }
      g.translate(-origin);
    }
    if (cv.outer->geometry() != g) cv.outer->setGeometry(g);
  }
  if (auto* canvas = dynamic_cast<PlacedCanvas*>(v.placed.data())) {
    // A margin round the controls, unless one of them (a picture) covers
    // them all from the window's corner: the window is then that picture.
    const bool covered = widest == used && used.topLeft() == QPoint(0, 0);
    QSize want = covered ? used.size() : QSize(used.right() + u.x(4), used.bottom() + u.y(4));
    if (canvas->want != want) {
      canvas->want = want;
      canvas->updateGeometry();
    }
  }
}

void syncForm(Renderer& r, WindowView& v) {
  syncPlaced(r, v);
  // Tabs before their sheet, so that the sheet chooses among visible tabs.
  for (auto& [c, cv] : v.controls)
    if (c->kind() == ControlKind::Tab) syncControl(r, v, cv);
  for (auto& [c, cv] : v.controls)
    if (c->kind() != ControlKind::Tab) syncControl(r, v, cv);
  v.dirtyLists.clear();
  // Status bar sections (the frame's, or a window's own).
  Window& w = *v.window;
  if (v.statusBar) {
    const auto& widths = w.statusSections();
    while (v.statusLabels.size() < widths.size()) {
      auto* l = new QLabel();
      int width = widths[v.statusLabels.size()];
      if (width > 0) {
        l->setFixedWidth(r.units().x(width));
        v.statusBar->addPermanentWidget(l);
      } else {
        v.statusBar->addWidget(l, 1);
      }
      v.statusLabels.push_back(l);
    }
    for (std::size_t i = 0; i < v.statusLabels.size(); ++i) {
      QString text = i < widths.size() ? qs(w.status(static_cast<int>(i) + 1)) : QString();
      if (v.statusLabels[i]->text() != text) v.statusLabels[i]->setText(text);
    }
  }
}

}  // namespace qv::qtui
