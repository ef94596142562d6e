// Message box, common dialogs, pop-up menus and help. Each is a blocking
// call of the calling logical thread only: other windows keep working.
// While the program closes down every question takes its Cancel (or No)
// answer without being shown.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fiber/thread.h"
#include "runtime/ui/font.h"

namespace qv::ui {

enum class Icon { None, Information, Exclamation, Question, Stop, Cross, Tick };

// Standard buttons, combined with |; message() answers with one of them,
// or None when the box was closed without a button.
enum Button : int {
  None = 0, Ok = 1, Yes = 2, No = 4, Abort = 8, Retry = 16, Ignore = 32, Cancel = 64, Help = 128,
};

// `|` in text is a line break.
Button message(std::string_view text, std::string_view caption = {}, Icon icon = Icon::None,
               int buttons = Ok, Button defaultButton = None);
// Buttons from a text list ("&Run|&Cancel"); answers the 1-based position
// of the button pressed, 0 when closed without one.
int message(std::string_view text, std::string_view caption, Icon icon, std::string_view buttons,
            int defaultButton = 1);

// Common dialogs: true when the user chose, with the choice in the
// reference (which holds the proposal on the way in).
enum class FileMode { Open, Save };
// filters: "Text files|*.txt|All files|*.*"
bool fileDialog(std::string_view title, std::string& file, std::string_view filters = {},
                FileMode mode = FileMode::Open);
bool folderDialog(std::string_view title, std::string& folder);
// The print set-up: where the thread's printing goes (a printer, or a file
// in a format), proposed on the way in.
bool printerDialog(std::string_view caption, fiber::Printer& printer);
// The printer dialog before printing a report of pageCount pages: where it
// goes, the number of copies and the pages to print (none named: every
// page), each proposed on the way in.
struct PageSpan {
  int from = 1, to = 1;
  friend bool operator==(const PageSpan&, const PageSpan&) = default;
};
struct PrintChoice {
  fiber::Printer printer;
  int copies = 1;
  std::vector<PageSpan> pages;
};
bool printerDialog(std::string_view caption, PrintChoice& choice, int pageCount);
// A print choice as a printer dialog's value travels:
// "printer,copies,pages,format,file", the pages as "2-3;5" (blank: every
// page), the format "pdf" or "native", the file last and whole (blank: the
// printer itself). A printer's name holds no comma. Reading takes what it is
// given: an answer that stops before the copies or the pages leaves them as
// they were, and pages outside 1..pageCount are dropped; one that names no
// file is for the printer named.
std::string printChoiceText(const PrintChoice& c);
void readPrintChoice(std::string_view text, PrintChoice& c, int pageCount);
bool fontDialog(std::string_view title, Font& font);
bool colourDialog(std::string_view title, int& colour);
// The calendar "Select a Date"; date is a day number.
bool dateDialog(int& date, std::string_view title = "Select a Date");

// A pop-up menu from text: "&Insert|Ch&ange|-|~Select|+Page &Width" ('-' a
// separator; an item may lead with '~', greyed, and '+', checked, in either
// order). Answers the 1-based number of the chosen item, separators not
// counted, or 0 when none was chosen (a greyed item cannot be chosen).
int popup(std::string_view items);
// One item of a pop-up's text with its marks taken off ("&Insert" keeps its
// '&'), for the renderers and the test driver.
struct PopupItem {
  std::string text;
  bool greyed = false, checked = false;
};
PopupItem popupItem(std::string_view item);

// Opens help at a topic; a topic with no page gives a box captioned
// `caption` saying notFound.
void help(std::string_view topic, std::string_view notFound = "Not Found", std::string_view caption = "Help topic");

}  // namespace qv::ui
