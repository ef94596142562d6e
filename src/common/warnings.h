// The numbered standard warnings that report file and record errors (and a
// few standard questions of the forms), and the saved file error they show.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// Shows standard warning `number` with up to two inserted texts and returns
// the button pressed: 1 OK, 2 Yes, 4 No, 16 Retry, 64 Cancel. A box closed
// without a button answers Cancel when it has one, else its only OK, else No.
// Warnings 1, 3, 4 and 5, and 2 answered No, end the program (Halt) and do
// not return. The error description in the texts is the saved error when
// there is one (which it then clears), else the file layer's last error.
// An unknown number shows nothing and returns 0.
int ShowFileWarning(int number, std::string_view t1 = {}, std::string_view t2 = {});

// Keeps the file layer's last error for the next warning of this logical
// thread. Each logical thread keeps its own saved error, so one thread
// never shows another's failure. It leaves a transaction in progress alone:
// its owner rolls it back (db::Transaction) before any warning shows.
void SaveLastFileError();

// The saved error of the calling logical thread (code 0: nothing saved).
struct SavedFileError {
  int code = 0;
  std::string text;
  int systemCode = 0;
  std::string systemText;
  std::string file;
};
const SavedFileError& savedFileError();

// After another program's copy landed among a commit's own writes to `file`
// (db::kLandedInCommit): says the file may be damaged and offers its check,
// whose outcome it says. ShowFileWarning makes the offer after the warning
// of such an error.
void OfferFileCheck(const std::string& file);

}  // namespace qv
