// The rich-text editor with its formatting toolbar. The text travels to
// the model as the editor's HTML.
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QFontComboBox>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "runtime/qtui/renderer.h"
#include "runtime/qtui/views.h"
#include "runtime/ui/input.h"
#include "runtime/picture/richimages.h"
#include "runtime/ui/window.h"

namespace qv::qtui {

namespace {

// Builds a rich-text editor: a box with two toolbars above a text edit, wired to the model. The
// toolbar handlers work on the edit or its document and do not speak to the model themselves. Text
// and formatting changes alike raise the edit's textChanged, whose handler offers the whole
// document as HTML to the renderer's input gate and undoes what is refused. In the other
// direction, the edit's current character format sets the bold, italic, underline, family and size
// controls, so they follow the cursor.
struct NamedColour {
  const char* name;
  QColor colour;
};
// The order is the order of the rows in both colour lists, which find an entry again by its row
// number. The last entry holds an invalid QColor, so test isValid() before using a colour.
const NamedColour kColours[] = {
    {"Black", QColor(0, 0, 0)},         {"Maroon", QColor(128, 0, 0)},     {"Green", QColor(0, 128, 0)},
    {"Olive", QColor(128, 128, 0)},     {"Navy", QColor(0, 0, 128)},       {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},      {"Gray", QColor(128, 128, 128)},   {"Silver", QColor(192, 192, 192)},
    {"Red", QColor(255, 0, 0)},         {"Lime", QColor(0, 255, 0)},       {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},        {"Fuchia", QColor(255, 0, 255)},   {"Aqua", QColor(0, 255, 255)},
    {"White", QColor(255, 255, 255)},   {"Automatic", QColor()},
};

// Applies only the properties set in f and leaves the rest of the formatting alone, so making text
// bold keeps its font and colour.
void mergeFormat(QTextEdit* e, const QTextCharFormat& f) {
  QTextCursor c = e->textCursor();
  // textCursor() returns a copy, so selecting the word here moves neither the cursor nor the
  // selection the user sees.
  if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
  c.mergeCharFormat(f);
  // The merge through the copy changes text already there; this one also sets the format that text
  // typed next will take.
  e->mergeCurrentCharFormat(f);
}

// A list of the named colours (a combo box, not a menu: menus here only
// ever pop up without a nested loop).
void colourList(QToolBar* bar, const QString& tip, const std::function<void(const QColor&)>& apply) {
  // Without NoFocus a click here would take the focus away from the text being edited.
  auto* box = new QComboBox(bar);
  box->setFocusPolicy(Qt::NoFocus);
  box->setToolTip(tip);
  // Row 0 is the list's own title, not a colour, which shifts the colours down by one.
  box->addItem(tip);
  for (auto& nc : kColours) {
    QPixmap swatch(12, 12);
    swatch.fill(nc.colour.isValid() ? nc.colour : QColor(Qt::transparent));
    box->addItem(QIcon(swatch), QString::fromLatin1(nc.name));
  }
  // Takes a copy of apply, since the caller's function object is gone by the time the user picks a
  // colour.
  QObject::connect(box, &QComboBox::activated, bar, [box, apply](int i) {
    // Row 2, Maroon, is kColours[1]; picking the title in row 0 does nothing.
    if (i >= 1) apply(kColours[i - 1].colour);
    // Shows the title again, so the same colour can be picked twice running. A change made from
    // code does not emit activated, so this does not call the handler again.
    box->setCurrentIndex(0);
  });
  bar->addWidget(box);
}

// The compiled-in picture of a toolbar command, by the command's text.
QIcon commandIcon(const QString& text) {
  // The keys must match the action texts exactly, case included; a renamed command loses its
  // picture until its key here is renamed too.
  static const std::pair<const char*, const char*> kPictures[] = {
      {"Cut", "edit-cut"},          {"Copy", "edit-copy"},           {"Paste", "edit-paste"},
      {"Undo", "edit-undo"},        {"Redo", "edit-redo"},           {"Tab", "edit-tab"},
      {"Indent+", "edit-indent-more"}, {"Indent-", "edit-indent-less"}, {"L", "edit-align-left"},
      {"C", "edit-align-centre"},   {"R", "edit-align-right"},       {"J", "edit-justify"},
      {"B", "edit-bold"},           {"I", "edit-italic"},            {"U", "edit-underline"},
  };
  for (auto [command, picture] : kPictures)
    if (text == QLatin1String(command)) return QIcon(QStringLiteral(":/%1.png").arg(QLatin1String(picture)));
  // With an empty icon the toolbar button falls back to showing its text.
  return {};
}

}  // namespace

// Returns the outer box, without a parent, for the caller to place; the bars and the editor belong
// to it. v and cv are used only during the call, and the handlers keep values that outlast it.
QWidget* buildRichText(Renderer& r, WindowView& v, ControlView& cv) {
  auto* box = new QWidget();
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  auto* bar = new QToolBar(box);
  bar->setIconSize(QSize(16, 16));
  bar->setFocusPolicy(Qt::NoFocus);
  // The toolbar folds what does not fit instead of widening the form.
  bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* edit = new QTextEdit();
  // Pictures the text names are read only when they are plain files.
  edit->setDocument(new pictures::GuardedTextDocument(edit));
  edit->setAcceptRichText(true);
  // The Tab key goes into the text instead of moving to the next control.
  edit->setTabChangesFocus(false);
  layout->addWidget(bar);
  layout->addWidget(edit, 1);

  // Each command shows its picture (the text stays for tips and for
  // screen readers).
  auto act = [bar](const QString& text, const QString& tip, auto f) {
    QAction* a = bar->addAction(commandIcon(text), text);
    a->setToolTip(tip);
    QObject::connect(a, &QAction::triggered, bar, f);
    return a;
  };
  act(QStringLiteral("Cut"), QStringLiteral("Cut"), [edit] { edit->cut(); });
  act(QStringLiteral("Copy"), QStringLiteral("Copy"), [edit] { edit->copy(); });
  act(QStringLiteral("Paste"), QStringLiteral("Paste"), [edit] { edit->paste(); });
  act(QStringLiteral("Undo"), QStringLiteral("Undo"), [edit] { edit->undo(); });
  act(QStringLiteral("Redo"), QStringLiteral("Redo"), [edit] { edit->redo(); });
  bar->addSeparator();
  act(QStringLiteral("Tab"), QStringLiteral("Tab stops: every half inch"), [edit] {
    QTextOption o = edit->document()->defaultTextOption();
    o.setTabStopDistance(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 8);
    edit->document()->setDefaultTextOption(o);
  });
  act(QStringLiteral("Indent+"), QStringLiteral("Increase paragraph indent"), [edit] {
    QTextCursor c = edit->textCursor();
    QTextBlockFormat f = c.blockFormat();
    // Indent counts whole steps, not a distance.
    f.setIndent(f.indent() + 1);
    c.setBlockFormat(f);
  });
  act(QStringLiteral("Indent-"), QStringLiteral("Decrease paragraph indent"), [edit] {
    QTextCursor c = edit->textCursor();
    QTextBlockFormat f = c.blockFormat();
    // Stops at the margin: 2 becomes 1, and 0 stays 0.
    f.setIndent(std::max(0, f.indent() - 1));
    c.setBlockFormat(f);
  });
  bar->addSeparator();
  act(QStringLiteral("L"), QStringLiteral("Left"), [edit] { edit->setAlignment(Qt::AlignLeft); });
  act(QStringLiteral("C"), QStringLiteral("Center"), [edit] { edit->setAlignment(Qt::AlignHCenter); });
  act(QStringLiteral("R"), QStringLiteral("Right"), [edit] { edit->setAlignment(Qt::AlignRight); });
  act(QStringLiteral("J"), QStringLiteral("Justify"), [edit] { edit->setAlignment(Qt::AlignJustify); });
  bar->addSeparator();
  auto* bullets = new QComboBox(bar);
  bullets->setFocusPolicy(Qt::NoFocus);
  bullets->setToolTip(QStringLiteral("Bullets and numbering"));
  const std::pair<const char*, QTextListFormat::Style> styles[] = {
      {"No list", QTextListFormat::ListStyleUndefined}, {"Bullets", QTextListFormat::ListDisc},
      {"Arabic numbers", QTextListFormat::ListDecimal},  {"Lower letters", QTextListFormat::ListLowerAlpha},
      {"Upper letters", QTextListFormat::ListUpperAlpha}, {"Lower Roman numbers", QTextListFormat::ListLowerRoman},
      {"Upper Roman numbers", QTextListFormat::ListUpperRoman},
  };
  // The style travels as the row's data, so rows can be reordered without touching the handler.
  for (auto& [name, style] : styles) bullets->addItem(QString::fromLatin1(name), static_cast<int>(style));
  QObject::connect(bullets, &QComboBox::activated, bar, [edit, bullets](int i) {
    auto style = static_cast<QTextListFormat::Style>(bullets->itemData(i).toInt());
    QTextCursor c = edit->textCursor();
    if (style == QTextListFormat::ListStyleUndefined) {
      // Leave the list before reading the block format: that format carries the list membership,
      // and writing back an earlier copy would put the paragraph into the list again.
      if (QTextList* list = c.currentList()) list->remove(c.block());
      QTextBlockFormat f = c.blockFormat();
      // QTextList::remove() adds the list's indent to the paragraph, so it is cleared afterwards.
      f.setIndent(0);
      c.setBlockFormat(f);
    } else {
      QTextListFormat f;
      f.setStyle(style);
      // Starts a new list on each pick, so numbering begins again at the first item.
      c.createList(f);
    }
  });
  bar->addWidget(bullets);
  // Fonts on a second row, so the commands fit a form of ordinary width.
  auto* fontBar = new QToolBar(box);
  fontBar->setIconSize(QSize(16, 16));
  fontBar->setFocusPolicy(Qt::NoFocus);
  fontBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // Goes between the command bar at 0 and the editor, which moves from 1 to 2 and keeps its
  // stretch.
  layout->insertWidget(1, fontBar);
  auto fontAct = [fontBar](const QString& text, const QString& tip, auto f) {
    QAction* a = fontBar->addAction(commandIcon(text), text);
    a->setToolTip(tip);
    QObject::connect(a, &QAction::triggered, fontBar, f);
    return a;
  };
  auto* family = new QFontComboBox(fontBar);
  family->setFocusPolicy(Qt::NoFocus);
  family->setToolTip(QStringLiteral("Font name"));
  family->setMaximumWidth(r.units().x(90));
  // textActivated comes from the user's choice only, so showing the cursor's font in this box does
  // not reformat the text.
  QObject::connect(family, &QFontComboBox::textActivated, bar, [edit](const QString& f) {
    QTextCharFormat fmt;
    fmt.setFontFamilies({f});
    mergeFormat(edit, fmt);
  });
  fontBar->addWidget(family);
  auto* size = new QComboBox(fontBar);
  size->setFocusPolicy(Qt::NoFocus);
  size->setToolTip(QStringLiteral("Font size"));
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) size->addItem(QString::number(s));
  size->setCurrentText(QStringLiteral("10"));
  QObject::connect(size, &QComboBox::textActivated, bar, [edit](const QString& s) {
    QTextCharFormat fmt;
    fmt.setFontPointSize(s.toDouble());
    mergeFormat(edit, fmt);
  });
  fontBar->addWidget(size);
  // The text is Unicode throughout: the one character set there is to pick.
  auto* charset = new QComboBox(fontBar);
  charset->setFocusPolicy(Qt::NoFocus);
  charset->setToolTip(QStringLiteral("Font charset"));
  charset->addItem(QStringLiteral("Unicode"));
  fontBar->addWidget(charset);
  QAction* bold = fontAct(QStringLiteral("B"), QStringLiteral("Bold"), [edit](bool on) {
    QTextCharFormat fmt;
    fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(edit, fmt);
  });
  // Needed for the handler's argument: triggered passes the new checked state, which would stay
  // false on an action that is not checkable.
  bold->setCheckable(true);
  QAction* italic = fontAct(QStringLiteral("I"), QStringLiteral("Italic"), [edit](bool on) {
    QTextCharFormat fmt;
    fmt.setFontItalic(on);
    mergeFormat(edit, fmt);
  });
  italic->setCheckable(true);
  QAction* underline = fontAct(QStringLiteral("U"), QStringLiteral("Underline"), [edit](bool on) {
    QTextCharFormat fmt;
    fmt.setFontUnderline(on);
    mergeFormat(edit, fmt);
  });
  underline->setCheckable(true);
  colourList(fontBar, QStringLiteral("Font color"), [edit](const QColor& c) {
    QTextCharFormat fmt;
    if (c.isValid()) fmt.setForeground(c);
    else fmt.clearForeground();
    mergeFormat(edit, fmt);
  });
  colourList(fontBar, QStringLiteral("Highlight"), [edit](const QColor& c) {
    QTextCharFormat fmt;
    if (c.isValid()) fmt.setBackground(c);
    else fmt.clearBackground();
    mergeFormat(edit, fmt);
  });
  // setChecked() emits toggled but not triggered, so following the cursor does not run the
  // formatting handlers above.
  QObject::connect(edit, &QTextEdit::currentCharFormatChanged, bar, [=](const QTextCharFormat& f) {
    // Weights above Bold, such as Black, show as bold too; DemiBold does not.
    bold->setChecked(f.fontWeight() >= QFont::Bold);
    italic->setChecked(f.fontItalic());
    underline->setChecked(f.fontUnderline());
    if (!f.fontFamilies().toStringList().isEmpty()) family->setCurrentFont(QFont(f.fontFamilies().toStringList().first()));
    // The size is 0 when the text sets none, and the box then keeps its last value. It does so too
    // for a size not in its list, such as 13, because the box is not editable.
    if (f.fontPointSize() > 0) size->setCurrentText(QString::number(f.fontPointSize()));
  });

  // The handler keeps the id and serial rather than references to the views, and looks the view up
  // again each time.
  std::string id = cv.control->id();
  int serial = v.serial;
  Renderer* rp = &r;
  // Typing the model refuses (past the control's limit of typed characters,
  // or while its thread is busy) is taken back at once, so the editor never
  // shows what the model does not hold.
  auto reverting = std::make_shared<bool>(false);
  QObject::connect(edit, &QTextEdit::textChanged, edit, [rp, serial, id, edit, reverting] {
    // The undo below emits textChanged again while this handler is still running; without the flag
    // the restored text would be offered to the model as fresh input.
    if (rp->syncing() || *reverting) return;
    std::string html = ss(edit->toHtml());
    if (rp->input(serial, [&](ui::Window& x) { return ui::input::type(x, id, html); })) {
      // The view or control may no longer be found once the input has run, hence both checks. An
      // accepted text is noted as what the editor now shows.
      if (WindowView* view = rp->view(serial))
        if (ControlView* shown = viewOf(*view, id)) shown->shownScreen = html;
      return;
    }
    *reverting = true;
    edit->undo();
    *reverting = false;
  });
  // A control without a width of its own gets a minimum that leaves the toolbars room, since their
  // Ignored size policy asks for none.
  if (cv.control->at().width <= 0) box->setMinimumWidth(r.units().x(260));
  // The control's widget is the editor, not the box returned below: the box is for placing, the
  // editor for text and focus.
  cv.widget = edit;
  return box;
}

}  // namespace qv::qtui
