/*
 * Turns each kind of question the model asks into a non-modal Qt widget and sends the user's
 * choice back as a number, with text where a value was picked. showQuestion picks a builder by
 * kind; the builder sets the widget up from the question, connects its signals, shows it and
 * returns at once. Renderer's sync records the returned widget under its question, and a later
 * signal goes through answerQuestion, which accepts it only while that record still matches. The
 * handlers therefore hold bare Question pointers and leave that check to answerQuestion.
 */
#include "runtime/qtui/questions.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "runtime/base/date.h"
#include "runtime/qtui/renderer.h"
#include "runtime/qtui/views.h"
#include "runtime/ui/desktop.h"

namespace qv::qtui {

using ui::Question;

namespace {

// Drops a single leading tilde, so "~Cancel" is compared as "Cancel".
QString plain(const std::string& s) {
  QString t = qs(s);
  if (t.startsWith('~')) t.remove(0, 1);
  return t;
}

// Matching ignores the mnemonic mark and case, so "&Yes" gets YesRole. The role guides Qt's
// placement of the button and has no part in the answer number; other captions become ActionRole.
QMessageBox::ButtonRole roleOf(const std::string& label) {
  QString t = plain(label).remove('&').toLower();
  if (t == "ok") return QMessageBox::AcceptRole;
  if (t == "yes") return QMessageBox::YesRole;
  if (t == "no") return QMessageBox::NoRole;
  if (t == "cancel") return QMessageBox::RejectRole;
  if (t == "help") return QMessageBox::HelpRole;
  return QMessageBox::ActionRole;
}

QWidget* messageBox(Renderer& r, Question& q, QWidget* owner) {
  auto* box = new QMessageBox(owner);
  box->setWindowModality(Qt::NonModal);
  box->setWindowTitle(qs(q.caption));
  // A bar in the text is a line break: "Saved|Continue?" shows on two lines.
  box->setText(qs(q.text).replace('|', '\n'));
  switch (q.icon) {
    case ui::Icon::Information: case ui::Icon::Tick: box->setIcon(QMessageBox::Information); break;
    case ui::Icon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case ui::Icon::Question: box->setIcon(QMessageBox::Question); break;
    case ui::Icon::Stop: case ui::Icon::Cross: box->setIcon(QMessageBox::Critical); break;
    default: box->setIcon(QMessageBox::NoIcon);
  }
  // Kept in the question's order, because Qt may lay the buttons out differently by role while the
  // answer is the position in q.buttons.
  std::vector<QAbstractButton*> buttons;
  for (std::size_t i = 0; i < q.buttons.size(); ++i) {
    QPushButton* b = box->addButton(qs(q.buttons[i]), roleOf(q.buttons[i]));
    buttons.push_back(b);
    // defaultButton counts from 1: a value of 2 marks buttons[1], and 0 matches no button.
    if (static_cast<int>(i) + 1 == q.defaultButton) box->setDefaultButton(b);
  }
  Question* qp = &q;
  Renderer* rp = &r;
  // The handler outlives this call, so it takes the button list by copy. The second button answers
  // 2; n stays 0 if the clicked button is not in the list.
  QObject::connect(box, &QMessageBox::buttonClicked, box, [rp, qp, box, buttons](QAbstractButton* b) {
    int n = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == b) n = static_cast<int>(i) + 1;
    answerQuestion(*rp, qp, box, n);
  });
  box->show();
  return box;
}

// A common dialog answers 1 with its value when chosen, 0 when cancelled.
template <class D, class Value>
void answerOnFinish(Renderer& r, Question& q, D* dialog, Value value) {
  Question* qp = &q;
  Renderer* rp = &r;
  // QDialog emits finished for accepting and rejecting alike, so one connection covers both ends.
  // The value is read inside that signal, while the dialog still exists, and only after
  // acceptance.
  QObject::connect(dialog, &QDialog::finished, dialog, [rp, qp, dialog, value](int result) {
    if (result == QDialog::Accepted) answerQuestion(*rp, qp, dialog, 1, value());
    else answerQuestion(*rp, qp, dialog, 0);
  });
}

// "Text files|*.txt|All files|*.*" as Qt writes it.
QString qtFilters(const std::string& filters) {
  QStringList parts = qs(filters).split('|');
  QStringList out;
  // Parts are taken in pairs, and a last part without a partner is dropped.
  // "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)", since Qt separates
  // patterns by spaces.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
  return out.join(QStringLiteral(";;"));
}

// Qt's own file dialog asks its follow-up questions (overwrite? not
// found?) in message boxes that run a loop of their own; this one answers
// them itself: a folder is opened, a missing file to open is refused.
class FileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    QString f = selectedFiles().value(0);
    // With nothing selected the dialog simply stays open.
    if (f.isEmpty()) return;
    QFileInfo info(f);
    // When a file is wanted, naming a folder moves into it; in Directory mode the folder is itself
    // the answer and falls through.
    if (info.isDir() && fileMode() != QFileDialog::Directory) {
      setDirectory(f);
      return;
    }
    // Saving uses AnyFile, so a name that does not exist yet passes this test.
    if (fileMode() == QFileDialog::ExistingFile && !info.exists()) {
      QApplication::beep();
      return;
    }
    // Calls QDialog directly, skipping QFileDialog::accept and the message boxes it may open;
    // finished is still emitted for answerOnFinish.
    QDialog::accept();
  }
};

QWidget* fileDialog(Renderer& r, Question& q, QWidget* owner) {
  auto* d = new FileDialog(owner, qs(q.caption));
  d->setOption(QFileDialog::DontConfirmOverwrite);
  // The accept override above works only in Qt's own widget dialog; a native one would bypass it.
  d->setOption(QFileDialog::DontUseNativeDialog);
  d->setWindowModality(Qt::NonModal);
  if (q.kind == Question::Kind::Folder) {
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
    // The question's value is the starting folder here, but the preselected file name in the
    // branch below.
    if (!q.value.empty()) d->setDirectory(qs(q.value));
  } else {
    d->setAcceptMode(q.fileMode == ui::FileMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(q.fileMode == ui::FileMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!q.filters.empty()) d->setNameFilter(qtFilters(q.filters));
    if (!q.value.empty()) d->selectFile(qs(q.value));
  }
  answerOnFinish(r, q, d, [d] { return ss(d->selectedFiles().value(0)); });
  d->show();
  return d;
}

QWidget* fontDialog(Renderer& r, Question& q, QWidget* owner) {
  // "name,size,colour,weight,italic,underline,strikeout"; the colour is
  // kept as it came.
  QStringList f = qs(q.value).split(',');
  // value(i) gives an empty string past the end of the list, so a short or empty value falls back
  // field by field, here to the renderer's own family.
  QFont font(f.value(0).isEmpty() ? r.font().family() : f.value(0));
  if (f.value(1).toInt() > 0) font.setPointSize(f.value(1).toInt());
  // Zero, missing or unreadable leaves the default weight; anything above 1000 is held to the top
  // of QFont's range.
  if (f.value(3).toInt() > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(f.value(3).toInt(), 1, 1000)));
  font.setItalic(f.value(4) == "1");
  font.setUnderline(f.value(5) == "1");
  font.setStrikeOut(f.value(6) == "1");
  // The dialog offers no colour here, so the text is carried through to the answer, with "0"
  // filling a missing field to keep seven fields.
  QString colour = f.value(2).isEmpty() ? QStringLiteral("0") : f.value(2);
  auto* d = new QFontDialog(font, owner);
  d->setOption(QFontDialog::DontUseNativeDialog);
  d->setWindowTitle(qs(q.caption));
  d->setWindowModality(Qt::NonModal);
  answerOnFinish(r, q, d, [d, colour] {
    QFont chosen = d->currentFont();
    return ss(QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                  .arg(chosen.family())
                  .arg(chosen.pointSize())
                  .arg(colour)
                  .arg(static_cast<int>(chosen.weight()))
                  .arg(chosen.italic() ? 1 : 0)
                  .arg(chosen.underline() ? 1 : 0)
                  .arg(chosen.strikeOut() ? 1 : 0));
  });
  d->show();
  return d;
}

QWidget* colourDialog(Renderer& r, Question& q, QWidget* owner) {
  // Red is in the low byte: 255 is pure red and 65280 pure green. An empty value reads as 0, which
  // is black.
  auto* d = new QColorDialog(colourOf(qs(q.value).toInt()), owner);
  d->setOption(QColorDialog::DontUseNativeDialog);
  d->setWindowTitle(qs(q.caption));
  d->setWindowModality(Qt::NonModal);
  answerOnFinish(r, q, d, [d] {
    QColor c = d->currentColor();
    // The reverse of colourOf: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
    return std::to_string(c.red() + 256 * c.green() + 65536 * c.blue());
  });
  d->show();
  return d;
}

// The dialog's printer is set up as the choice proposes and its answer is
// the whole set-up again: the printer or the file printed to, with its
// format, and before a report prints (pageCount above 0) the copies and the
// report's pages (1 to its page count) too. The print set-up dialog offers
// no pages.
QWidget* printerDialog(Renderer& r, Question& q, QWidget* owner) {
  // On the heap because the dialog and the answer below use it long after this function returns.
  auto* printer = new QPrinter();
  const int pageCount = q.pageCount;
  ui::PrintChoice choice;
  ui::readPrintChoice(q.value, choice, pageCount);
  if (!choice.printer.name.empty()) printer->setPrinterName(qs(choice.printer.name));
  if (!choice.printer.file.empty()) {
    printer->setOutputFormat(choice.printer.format == fiber::Printer::Format::Pdf ? QPrinter::PdfFormat
                                                                                   : QPrinter::NativeFormat);
    printer->setOutputFileName(qs(choice.printer.file));
  }
  if (pageCount > 0) {
    printer->setCopyCount(choice.copies);
    if (!choice.pages.empty()) {
      QPageRanges ranges;
      for (auto& span : choice.pages) ranges.addRange(span.from, span.to);
      printer->setPageRanges(ranges);
      // The ranges count only in PageRange mode; without any, the printer keeps its default of
      // printing everything.
      printer->setPrintRange(QPrinter::PageRange);
    }
  }
  auto* d = new QPrintDialog(printer, owner);
  if (pageCount > 0) {
    d->setOption(QAbstractPrintDialog::PrintPageRange, true);
    d->setMinMax(1, pageCount);
  }
  d->setWindowTitle(qs(q.caption));
  d->setWindowModality(Qt::NonModal);
  // destroyed comes from the QObject base destructor, after the QPrintDialog part has gone, so the
  // dialog cannot use the printer after this delete.
  QObject::connect(d, &QObject::destroyed, [printer] { delete printer; });
  answerOnFinish(r, q, d, [printer, pageCount, choice] {
    // Starting from the proposed choice keeps what is not overwritten below: with a pageCount of
    // 0, copies and pages go back as they were read.
    ui::PrintChoice c = choice;
    c.printer.name = ss(printer->printerName());
    c.printer.file = ss(printer->outputFileName());
    c.printer.format =
        printer->outputFormat() == QPrinter::PdfFormat ? fiber::Printer::Format::Pdf : fiber::Printer::Format::Native;
    if (pageCount > 0) {
      c.copies = printer->copyCount();
      // Pages are left empty unless the user picked a page range, so a proposed range does not
      // survive a switch to all pages.
      c.pages.clear();
      if (printer->printRange() == QPrinter::PageRange)
        for (const QPageRanges::Range& span : printer->pageRanges().toRangeList())
          c.pages.push_back({span.from, span.to});
    }
    return ui::printChoiceText(c);
  });
  d->show();
  return d;
}

// "Select a Date": the calendar with OK and Cancel.
QWidget* dateDialog(Renderer& r, Question& q, QWidget* owner) {
  auto* d = new QDialog(owner);
  d->setWindowTitle(q.caption.empty() ? QStringLiteral("Select a Date") : qs(q.caption));
  d->setWindowModality(Qt::NonModal);
  auto* layout = new QVBoxLayout(d);
  auto* cal = new QCalendarWidget(d);
  cal->setGridVisible(true);
  base::Date day = qs(q.value).toInt();
  // An empty, unreadable or non-positive value opens the calendar on today.
  if (day <= 0) day = base::Clock::today();
  if (day > 0) cal->setSelectedDate(QDate(base::yearOf(day), base::monthOf(day), base::dayOf(day)));
  layout->addWidget(cal);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  // Activating a day, as by a double click, accepts the dialog just as OK does.
  QObject::connect(cal, &QCalendarWidget::activated, d, &QDialog::accept);
  answerOnFinish(r, q, d, [cal] {
    QDate date = cal->selectedDate();
    // makeDate takes month, day, year in that order.
    return std::to_string(base::makeDate(date.month(), date.day(), date.year()));
  });
  d->show();
  return d;
}

// A pop-up menu: popup(), never a nested loop. Hiding without a choice
// answers 0 once the menu has had its chance to say what was chosen.
QWidget* popupMenu(Renderer& r, Question& q, QWidget* owner) {
  auto* menu = new QMenu(owner);
  Question* qp = &q;
  Renderer* rp = &r;
  // Each separator value is the number of items above the line: 0 puts it before the first item,
  // and q.buttons.size() after the last, which is why there is one more call after the loop.
  auto separatorsAfter = [&q, menu](std::size_t items) {
    for (int after : q.separators)
      if (after == static_cast<int>(items)) menu->addSeparator();
  };
  for (std::size_t i = 0; i < q.buttons.size(); ++i) {
    separatorsAfter(i);
    ui::PopupItem item = ui::popupItem(q.buttons[i]);
    QAction* a = menu->addAction(qs(item.text));
    a->setEnabled(!item.greyed);
    if (item.checked) {
      // Qt shows a tick only on a checkable action, so this goes before setChecked.
      a->setCheckable(true);
      a->setChecked(true);
    }
    // Separators are not counted: the third entry of q.buttons answers 3 wherever the lines fall.
    int n = static_cast<int>(i) + 1;
    QObject::connect(a, &QAction::triggered, menu, [rp, qp, menu, n] { answerQuestion(*rp, qp, menu, n); });
  }
  separatorsAfter(q.buttons.size());
  QObject::connect(menu, &QMenu::aboutToHide, menu, [rp, qp, menu] {
    QPointer<QMenu> m(menu);
    // Qt hides the menu before it emits triggered, so answering 0 right here would beat the real
    // choice. A zero timer lets triggered run first; its context object cancels the call if that
    // object is destroyed meanwhile.
    QTimer::singleShot(0, rp->frame() ? static_cast<QObject*>(rp->frame()) : static_cast<QObject*>(menu),
                       [rp, qp, m] {
                         // The menu may be deleted by now, hence the QPointer. If it still exists
                         // but Renderer::answered has dropped its entry, answerQuestion turns this
                         // 0 away.
                         if (m) answerQuestion(*rp, qp, m, 0);
                       });
  });
  menu->popup(QCursor::pos());
  return menu;
}

}  // namespace

// Called from sync while the renderer's syncing flag is set, so an answer raised during building
// or showing is refused. Signals count only once the event loop runs again and the widget is
// recorded.
QWidget* showQuestion(Renderer& r, Question& q, QWidget* owner) {
  switch (q.kind) {
    case Question::Kind::Message: return messageBox(r, q, owner);
    case Question::Kind::File:
    case Question::Kind::Folder: return fileDialog(r, q, owner);
    case Question::Kind::Font: return fontDialog(r, q, owner);
    case Question::Kind::Colour: return colourDialog(r, q, owner);
    case Question::Kind::Printer: return printerDialog(r, q, owner);
    case Question::Kind::Date: return dateDialog(r, q, owner);
    case Question::Kind::Popup: return popupMenu(r, q, owner);
  }
  // A null result is recorded too, so sync does not ask for this question's widget again.
  return nullptr;
}

}  // namespace qv::qtui
