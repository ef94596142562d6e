// Lists: a QTableView over the page of rows the procedure loaded. Rows
// have one fixed height and columns the widths the format gives; nothing
// is sized to its contents unless the user double-clicks a divider. The
// scroll thumb is the model's 100 stops.
#include <QAbstractTableModel>
#include <algorithm>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "runtime/qtui/guard.h"
#include "runtime/qtui/renderer.h"
#include "runtime/qtui/views.h"
#include "runtime/ui/input.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"

namespace qv::qtui {

using ui::Align;
using ui::List;
using ui::Window;

class PageModel : public QAbstractTableModel {
 public:
  PageModel(Renderer& r, List& l, QObject* parent) : QAbstractTableModel(parent), r_(r), list_(&l) {}

  // The window closed: the list is gone before its view.
  void detach() { list_ = nullptr; }

  void reload() {
    beginResetModel();
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || !list_ ? 0 : list_->count();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || !list_ ? 0 : static_cast<int>(list_->columns().size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    VirtualGuard g;
    if (!list_) return {};
    const List& l = *list_;
    int row = index.row() + 1, col = index.column() + 1;
    if (row < 1 || row > l.count() || col < 1 || col > columnCount()) return {};
    const ui::Column& column = l.columns()[col - 1];
    const ui::Row& data = l.rows()[row - 1];
    switch (role) {
      case Qt::DisplayRole:
        if (column.icon) return QVariant();
        // A number's picture pads it with blanks to its full width; in a
        // column narrower than that, the blanks would push the number out
        // of sight. Text aligned right or centred is shown without them.
        if (column.align != Align::Left) return QVariant(qs(l.shown(row, col)).trimmed());
        return QVariant(qs(l.shown(row, col)));
      case Qt::DecorationRole: {
        if (!column.icon || col > static_cast<int>(data.cells.size())) return {};
        auto n = ui::Binding::asInteger(data.cells[col - 1].value);
        if (n < 1 || n > static_cast<int>(l.icons().size())) return {};
        QImage img = loadImage(l.icons()[n - 1]);
        return img.isNull() ? QVariant() : QVariant(QPixmap::fromImage(img));
      }
      case Qt::TextAlignmentRole: {
        int a = Qt::AlignVCenter;
        switch (column.align) {
          case Align::Left: a |= Qt::AlignLeft; break;
          case Align::Centre: a |= Qt::AlignHCenter; break;
          default: a |= Qt::AlignRight; break;  // right and decimal
        }
        return a;
      }
      case Qt::ForegroundRole:
      case Qt::BackgroundRole: {
        if (!column.coloured || col > static_cast<int>(data.cells.size())) return {};
        const ui::Colours& c = data.cells[col - 1].colours;
        int colour = role == Qt::ForegroundRole ? c.text : c.background;
        if (colour == ui::kDefaultColour) return {};
        return QBrush(colourOf(colour));
      }
      case Qt::UserRole: {  // colours when selected
        if (!column.coloured || col > static_cast<int>(data.cells.size())) return {};
        const ui::Colours& c = data.cells[col - 1].colours;
        return QVariant::fromValue(QPoint(c.selectedText, c.selectedBackground));
      }
      case Qt::UserRole + 1:
        return data.marked;
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (!list_ || o != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const ui::Column& c = list_->columns()[section];
    if (role == Qt::DisplayRole) return qs(c.header);
    if (role == Qt::TextAlignmentRole) {
      switch (c.headerAlign) {
        case Align::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Align::Centre: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default: return int(Qt::AlignRight | Qt::AlignVCenter);
      }
    }
    return {};
  }

  List* list() const { return list_; }

 private:
  Renderer& r_;
  List* list_;
};

namespace {

// The narrowest a list with wider columns becomes, in dialog units.
constexpr int kLeastWidth = 100;

// Indents, per-cell selected colours, marks and column borders.
class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(Renderer& r, PageModel& m, QObject* parent) : QStyledItemDelegate(parent), r_(r), model_(m) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    VirtualGuard g;
    QStyleOptionViewItem o(option);
    List* list = model_.list();
    int col = index.column();
    if (!list || col < 0 || col >= static_cast<int>(list->columns().size())) return;
    const ui::Column& c = list->columns()[col];
    int indent = r_.units().x(c.indent);
    if (c.align == Align::Left) o.rect.adjust(indent, 0, 0, 0);
    else if (c.align != Align::Centre) o.rect.adjust(0, 0, -indent, 0);
    if (index.data(Qt::UserRole + 1).toBool()) {
      p->fillRect(option.rect, option.palette.color(QPalette::Highlight).lighter(160));
    }
    QStyledItemDelegate::paint(p, o, index);
    if (c.rightBorder) {
      p->save();
      p->setPen(option.palette.color(QPalette::Mid));
      p->drawLine(option.rect.topRight(), option.rect.bottomRight());
      p->restore();
    }
  }

 protected:
  // A selected cell reads whatever its row's colours: the selection's
  // background (or the cell's own selected one) replaces the row's.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    if (!(o->state & QStyle::State_Selected)) return;
    ui::Colours cell;
    if (QVariant sel = index.data(Qt::UserRole); sel.isValid()) {
      cell.selectedText = sel.toPoint().x();
      cell.selectedBackground = sel.toPoint().y();
    }
    const QPalette::ColorGroup group = o->state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const ui::Colours shown = ui::selectedCellColours(cell, colourValue(o->palette.color(group, QPalette::HighlightedText)),
                                                      colourValue(o->palette.color(group, QPalette::Highlight)));
    o->backgroundBrush = QBrush(colourOf(shown.background));
    o->palette.setColor(QPalette::Highlight, colourOf(shown.background));
    o->palette.setColor(QPalette::HighlightedText, colourOf(shown.text));
  }

 private:
  static int colourValue(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }
  Renderer& r_;
  PageModel& model_;
};

// Sets the columns to the model's widths, the last one widened to the
// table's right edge when the others leave room: no empty strip after the
// last column. The widening is the renderer's, not the user's, so it is not
// reported to the model as a dragged divider.
void fitColumns(Renderer& r, QTableView* table, const List& l) {
  const int n = static_cast<int>(l.columns().size());
  if (n == 0) return;
  table->setProperty("qvFitting", true);
  int others = 0;
  for (int i = 0; i < n; ++i) {
    if (l.columns()[i].width == 0) continue;  // a column of width 0 is hidden
    int want = std::max(8, r.units().x(l.columns()[i].width));
    if (i == n - 1) {
      want = std::max(want, table->viewport()->width() - others);
    } else if (r.units().toX(table->columnWidth(i)) == l.columns()[i].width) {
      want = table->columnWidth(i);  // a width the user dragged rounds to the model's units: keep it
    }
    if (table->columnWidth(i) != want) table->setColumnWidth(i, want);
    others += want;
  }
  table->setProperty("qvFitting", false);
}

// The view and the thumb side by side, the scroll buttons below them. It
// asks for its declared size, or the room its columns take, and gives way
// when its window has less: the columns then scroll across.
class ListBox : public QWidget {
 public:
  QTableView* table = nullptr;
  QScrollBar* thumb = nullptr;
  QSize want;  // a dimension of 0: what the box's layout asks for
  QSize sizeHint() const override {
    QSize hint = QWidget::sizeHint();
    if (want.width() > 0) hint.setWidth(std::max(hint.width(), want.width()));
    if (want.height() > 0) hint.setHeight(std::max(hint.height(), want.height()));
    return hint;
  }
};

// Mouse and size events of the table, for the model.
class ListEvents : public QObject {
 public:
  ListEvents(Renderer& r, int serial, std::string id, QTableView* t, QObject* parent)
      : QObject(parent), r_(r), serial_(serial), id_(std::move(id)), table_(t) {}

  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        QModelIndex i = table_->indexAt(m->position().toPoint());
        if (i.isValid()) {
          int row = i.row() + 1;
          bool chosen = r_.input(serial_, [&](Window& w) { return ui::input::chooseRow(w, id_, row); });
          // A click on a multi-mark list marks the row, or unmarks it.
          WindowView* v = r_.view(serial_);
          auto* l = v ? dynamic_cast<List*>(v->window->find(id_)) : nullptr;
          if (chosen && l && l->multiMark() && m->button() == Qt::LeftButton) {
            bool on = !l->rows()[row - 1].marked;
            r_.input(serial_, [&](Window& w) { return ui::input::mark(w, id_, row, on); });
          }
        } else {
          r_.input(serial_, [&](Window& w) { return ui::input::focus(w, id_); });
        }
        if (m->button() == Qt::RightButton)
          r_.input(serial_, [&](Window& w) { return ui::input::key(w, id_, ui::Key::MouseRight); });
        // A single click, once its row is chosen (and only when alerted:
        // the key is otherwise nothing to the model).
        if (m->button() == Qt::LeftButton)
          if (WindowView* v = r_.view(serial_); v && v->window->alerted(id_, ui::Key::MouseLeft)) {
            const int px = m->position().toPoint().x() - table_->columnViewportPosition(i.column());
            if (auto* list = dynamic_cast<List*>(v->window->find(id_)))
              list->clicked(i.column() + 1, r_.units().toX(px));
            r_.input(serial_, [&](Window& w) { return ui::input::key(w, id_, ui::Key::MouseLeft); });
          }
        table_->setFocus(Qt::MouseFocusReason);
        return true;  // the selection is the model's
      }
      case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton)
          r_.input(serial_, [&](Window& w) { return ui::input::key(w, id_, ui::Key::MouseLeft2); });
        return true;
      }
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        return true;
      case QEvent::Wheel: {
        // Rows that all show scroll in the view; otherwise the wheel pages
        // through the procedure's view a row at a time.
        if (table_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) return false;
        int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (delta == 0) return true;
        ui::Scroll how = delta > 0 ? ui::Scroll::Up : ui::Scroll::Down;
        r_.input(serial_, [&](Window& w) { return ui::input::scroll(w, id_, how); });
        return true;
      }
      case QEvent::Resize:
        pageRows();
        if (WindowView* v = r_.view(serial_))
          if (auto* l = dynamic_cast<List*>(v->window->find(id_))) fitColumns(r_, table_, *l);
        return false;
      default:
        return false;
    }
  }

  // Tells the model how many rows the page shows; a different count is a
  // new size for the procedure to fill.
  void pageRows() {
    if (r_.syncing()) {
      // Shown while the model was being brought up to date: count once that is done.
      QTimer::singleShot(0, this, [this] { pageRows(); });
      return;
    }
    WindowView* v = r_.view(serial_);
    if (!v) return;
    auto* l = dynamic_cast<List*>(v->window->find(id_));
    if (!l) return;
    int h = table_->viewport()->height(), rowHeight = table_->verticalHeader()->defaultSectionSize();
    int n = std::max(1, h / std::max(1, rowHeight));
    if (n == l->pageRows()) return;
    l->pageRows(n);
    ui::Placement p = v->window->placement();
    r_.input(serial_, [&](Window& w) { return ui::input::resize(w, p.width, p.height); });
  }

 private:
  Renderer& r_;
  int serial_;
  std::string id_;
  QTableView* table_;
};

}  // namespace

void detachList(ControlView& cv) {
  if (cv.model) cv.model->detach();
}

QWidget* buildList(Renderer& r, WindowView& v, ControlView& cv) {
  List& l = *static_cast<List*>(cv.control);
  auto* box = new ListBox();
  auto* h = new QGridLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  auto* table = new QTableView();
  auto* model = new PageModel(r, l, table);
  table->setModel(model);
  table->setItemDelegate(new CellDelegate(r, *model, table));
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);
  table->setWordWrap(false);
  table->setShowGrid(false);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->verticalHeader()->hide();
  QFontMetrics fm(r.font());
  int rowHeight = fm.height() + 4;
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
  table->verticalHeader()->setMinimumSectionSize(rowHeight);
  QHeaderView* header = table->horizontalHeader();
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  header->setStretchLastSection(false);
  int total = 0;
  for (int i = 0; i < static_cast<int>(l.columns().size()); ++i) {
    const ui::Column& c = l.columns()[i];
    header->setSectionResizeMode(i, c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    // A column of width 0 carries a value the list does not show.
    if (c.width == 0) {
      table->setColumnHidden(i, true);
      continue;
    }
    int width = std::max(8, r.units().x(c.width));
    table->setColumnWidth(i, width);
    total += width;
  }
  // Columns without headings show no heading row; a slim one stays where
  // a column may be sized, so that its divider can still be dragged.
  bool headings = false, sizable = false;
  for (const ui::Column& c : l.columns()) {
    headings = headings || !c.header.empty();
    sizable = sizable || c.resizable;
  }
  if (l.columns().empty() || (!headings && !sizable)) header->hide();
  else if (!headings) header->setFixedHeight(5);
  // The columns' room is what the list asks for, not what it must have: a
  // list kept to its declared size, or in a window made smaller than it
  // asked, scrolls across its columns.
  table->setMinimumWidth(std::min(total + 4, r.units().x(kLeastWidth)));
  table->setMinimumHeight(header->sizeHint().height() + rowHeight * 3 + 4);
  auto* thumb = new QScrollBar(Qt::Vertical);
  const ui::Rect& at = l.at();
  box->want = QSize(at.width > 0 ? r.units().x(at.width) : std::min(total + 4, r.units().x(400)) + thumb->sizeHint().width(),
                    at.height > 0 ? r.units().y(at.height) : 0);
  thumb->setRange(0, 100);
  thumb->setPageStep(10);
  thumb->setFocusPolicy(Qt::NoFocus);
  h->addWidget(table, 0, 0);
  h->addWidget(thumb, 0, 1);
  h->setColumnStretch(0, 1);
  h->setRowStretch(0, 1);
  box->table = table;
  box->thumb = thumb;
  std::string id = l.id();
  int serial = v.serial;
  Renderer* rp = &r;
  // The scroll buttons of a list that asks for them: each is the scroll
  // the model already knows from the keys and the thumb.
  if (l.vcr()) {
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    struct Vcr {
      const char* text;
      const char* tip;
      ui::Scroll how;
    };
    static constexpr Vcr kVcr[] = {{"|\u25B2", "First", ui::Scroll::Top},
                                   {"\u25B2\u25B2", "Page up", ui::Scroll::PageUp},
                                   {"\u25B2", "Up", ui::Scroll::Up},
                                   {"\u25BC", "Down", ui::Scroll::Down},
                                   {"\u25BC\u25BC", "Page down", ui::Scroll::PageDown},
                                   {"\u25BC|", "Last", ui::Scroll::Bottom}};
    bar->addStretch(1);
    for (const Vcr& b : kVcr) {
      auto* button = new QToolButton();
      button->setObjectName(QStringLiteral("qvVcr"));
      button->setText(QString::fromUtf8(b.text));
      button->setToolTip(QString::fromUtf8(b.tip));
      button->setFocusPolicy(Qt::NoFocus);
      button->setAutoRaise(false);
      const ui::Scroll how = b.how;
      QObject::connect(button, &QToolButton::clicked, button, [rp, serial, id, how] {
        if (rp->syncing()) return;
        rp->input(serial, [&](Window& w) { return ui::input::scroll(w, id, how); });
      });
      bar->addWidget(button);
    }
    h->addLayout(bar, 1, 0, 1, 2);
  }
  auto* events = new ListEvents(r, serial, id, table, table);
  table->viewport()->installEventFilter(events);
  QObject::connect(thumb, &QScrollBar::actionTriggered, thumb, [rp, serial, id, thumb](int action) {
    if (rp->syncing()) return;
    ui::Scroll how;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: how = ui::Scroll::Down; break;
      case QAbstractSlider::SliderSingleStepSub: how = ui::Scroll::Up; break;
      case QAbstractSlider::SliderPageStepAdd: how = ui::Scroll::PageDown; break;
      case QAbstractSlider::SliderPageStepSub: how = ui::Scroll::PageUp; break;
      case QAbstractSlider::SliderToMinimum: how = ui::Scroll::Top; break;
      case QAbstractSlider::SliderToMaximum: how = ui::Scroll::Bottom; break;
      default: return;
    }
    rp->input(serial, [&](Window& w) { return ui::input::scroll(w, id, how); });
  });
  QObject::connect(thumb, &QScrollBar::sliderReleased, thumb, [rp, serial, id, thumb] {
    int stop = thumb->value();
    rp->input(serial, [&](Window& w) { return ui::input::scroll(w, id, ui::Scroll::Drag, stop); });
  });
  // A divider dragged, or double-clicked to fit the contents: the model
  // keeps the column's new width.
  QObject::connect(header, &QHeaderView::sectionResized, table, [rp, serial, id, table](int column, int, int width) {
    if (rp->syncing() || table->property("qvFitting").toBool()) return;
    int dlu = std::max(1, rp->units().toX(width));
    rp->input(serial, [&](Window& w) { return ui::input::resizeColumn(w, id, column + 1, dlu); });
  });
  // The model decides what a double click on a divider does (it fits the
  // column only where the list asks for automatic column width).
  QObject::disconnect(header, SIGNAL(sectionHandleDoubleClicked(int)), table, nullptr);
  QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, table, [rp, serial, id](int column) {
    if (rp->syncing()) return;
    rp->input(serial, [&](Window& w) { return ui::input::fitColumn(w, id, column + 1); });
  });
  cv.widget = table;
  cv.model = model;
  cv.thumbBar = thumb;
  return box;
}

void syncList(Renderer& r, WindowView&, ControlView& cv, bool rowsChanged) {
  auto* table = static_cast<QTableView*>(cv.widget.data());
  if (!cv.model->list()) return;
  List& l = *cv.model->list();
  if (rowsChanged || cv.model->rowCount() != l.count() || cv.model->columnCount() != static_cast<int>(l.columns().size()))
    cv.model->reload();
  fitColumns(r, table, l);
  int sel = l.selected();
  QItemSelectionModel* s = table->selectionModel();
  if (sel >= 1 && sel <= l.count()) {
    QModelIndex want = cv.model->index(sel - 1, 0);
    // Only a new selection scrolls the view, so a sideways scroll stays.
    if (rowsChanged || s->currentIndex().row() != sel - 1 || !s->isRowSelected(sel - 1)) {
      s->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      table->scrollTo(want);
    }
  } else if (s->hasSelection()) {
    s->clearSelection();
  }
  // Rows the page holds beyond what shows scroll in the view; otherwise the
  // thumb pages through the procedure's view.
  int visible = std::max(1, table->viewport()->height() / std::max(1, table->verticalHeader()->defaultSectionSize()));
  bool overflow = l.count() > visible;
  table->setVerticalScrollBarPolicy(overflow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // A page the procedure could not fill, read from the top, holds every
  // row there is: nothing to scroll to, so no bar.
  const bool allShown = l.count() < l.pageRows() && l.thumb() == 0;
  if (cv.thumbBar) {
    auto* thumb = static_cast<QScrollBar*>(cv.thumbBar.data());
    thumb->setVisible(!overflow && !allShown);
    if (thumb->value() != l.thumb() && !thumb->isSliderDown()) thumb->setValue(l.thumb());
  }
}

}  // namespace qv::qtui
