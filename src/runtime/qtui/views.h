// Inside the Qt backend: the widgets that show one window of the model and
// the pieces that build and refresh them. Not for use outside qtui/.
#pragma once
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/picture/pictures.h"
#include "runtime/ui/control.h"

class QAction;
class QEvent;
class QFont;
class QImage;
class QSize;
class QMdiArea;
class QMenuBar;
class QObject;
class QStatusBar;
class QToolBar;
class QWidget;
class QLabel;

namespace qv::ui {
class Desktop;
class List;
class Window;
}  // namespace qv::ui

namespace qv::qtui {

class Renderer;
class PageModel;

QString qs(const std::string& s);
std::string ss(const QString& s);
QColor colourOf(int colour);

// Dialog units from the font: 4 across to an average character, 8 down to
// a line.
struct DialogUnits {
  explicit DialogUnits(const QFont& f);
  int x(int dlu) const { return (dlu * baseX_ + 2) / 4; }
  int y(int dlu) const { return (dlu * baseY_ + 4) / 8; }
  int toX(int px) const { return baseX_ ? (px * 4 + baseX_ / 2) / baseX_ : 0; }
  int toY(int px) const { return baseY_ ? (px * 8 + baseY_ / 2) / baseY_ : 0; }

 private:
  int baseX_ = 6, baseY_ = 13;
};

// One control's widgets.
struct ControlView {
  ui::Control* control = nullptr;
  QPointer<QWidget> widget;  // the widget that takes the focus and the input
  QPointer<QWidget> outer;   // what the layout holds (a frame round the widget)
  QPointer<QAction> action;  // menu and toolbar items
  PageModel* model = nullptr;    // lists
  QPointer<QWidget> thumbBar;    // lists: the 100-stop scroll thumb
  std::string shownScreen;       // rich text: the screen last put into the editor
  int pageIndex = -1;            // tabs: their page in the sheet
  bool built = false;
};

// One window's widgets.
struct WindowView {
  ui::Window* window = nullptr;
  int serial = 0;
  QPointer<QWidget> top;   // the QMdiSubWindow, top-level widget or frame
  QPointer<QWidget> body;  // the form
  QPointer<QWidget> placed;  // the canvas of a window whose controls are placed
  QPointer<QMenuBar> menuBar;
  QPointer<QToolBar> toolBar;
  QPointer<QStatusBar> statusBar;
  QPointer<QMdiArea> mdi;  // the frame's client area
  std::vector<QLabel*> statusLabels;
  std::map<const ui::Control*, ControlView> controls;
  std::set<const ui::Control*> dirtyLists;  // lists whose rows changed
  std::size_t declared = 0;  // controls built (a window that declares more is rebuilt)
  bool shown = false;
  bool dirty = true;
  std::string appliedBackground;
  int appliedBackgroundMode = -1;
  int arrangement = 0;  // the desktop's arrangements when last shown
  int selected = 0;     // the window's selections() last shown as a whole selection
  pictures::PictureBudget pictureBudget;  // what the window's pictures may take together
};

// A window's size means its client area below the menu bar, toolbar
// included and status bar not, as the windows' designs assume; a child
// window's border and title are not part of it either. chromeOf is what
// lies around that area, clientSize the area itself in pixels.
QSize chromeOf(const WindowView& v);
QSize clientSize(const WindowView& v);

// Selects the whole text of a one-line field's widget (an entry, an
// editable combo or a spin box); other widgets are left as they are.
void selectWhole(QWidget* w);

// The widget of control id in a window view, or null.
ControlView* viewOf(WindowView& v, std::string_view id);

// Shows a widget and what it holds in a font of the model (the faces it
// names mapped to the installed ones, the size in points), or back in the
// program's font when there is none.
void showFont(Renderer& r, QWidget* w, const std::optional<ui::Font>& f);

// Building and refreshing a window's form (form.cpp).
void buildForm(Renderer& r, WindowView& v);
void syncForm(Renderer& r, WindowView& v);

// Lists (pagelist.cpp) and the rich-text editor (richedit.cpp).
QWidget* buildList(Renderer& r, WindowView& v, ControlView& cv);
void syncList(Renderer& r, WindowView& v, ControlView& cv, bool rowsChanged);
void detachList(ControlView& cv);  // the list goes before its view
QWidget* buildRichText(Renderer& r, WindowView& v, ControlView& cv);

// Images by file name, read and decoded by the picture layer; a name with
// no folder is looked up in the working folder, then in the program's
// resources. With a budget (a window's), only while it lasts.
QImage loadImage(const std::string& file, pictures::PictureBudget* budget = nullptr);
// Report pages named by a page reference (runtime/report/pageref.h),
// painted at the given size; a null image when the page has gone.
bool isPageImage(const std::string& file);
QImage pageImage(const std::string& ref, QSize size);

}  // namespace qv::qtui
