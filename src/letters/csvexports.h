// The CSV exports, their field selection window, the viewer of the file
// written and its description pages; and what the exports share.
#pragma once
#include <string>
#include <string_view>

#include "common/globals_selectsort.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

void ProcessCreateMembersCSV(fiber::Thread& t);
void ProcessSubReceiptsCSV(fiber::Thread& t);
void WIN_CSVselectFields(fiber::Thread& t);
void Win_ViewCSVFile(fiber::Thread& t);
void RPT_CSV_ExportID(fiber::Thread& t);
void RPT_CSV_MailMergeID(fiber::Thread& t);
void RPT_CSV_SubReceiptsCSV(fiber::Thread& t);

namespace csvexport {

// The file an export of that kind writes in the working folder; empty for
// no kind.
std::string FileOfKind(CsvKind kind);

// Where a file of the working folder is (the folder the data files are in).
std::string WorkingPath(std::string_view name);

// The member export of `kind` (export, mail merge or e-mail) on this
// thread, then its viewer; the caller holds the export guard throughout.
void CreateMembersCsv(fiber::Thread& t, CsvKind kind);

// An export that could not write its file: the file layer's error text
// (when there is one), then "CSV file not created.".
void ShowNotCreated(std::string_view error = {});
// An export that found its file being written by another export just now,
// at this station or another (the file layer's 32).
void ShowBeingWritten(std::string_view file);

// The file an export has just written (a descriptor of it, see
// db::takeWritten), handed to the viewer it calls next on this thread: the
// viewer shows, saves and removes that file, whatever another station's
// export has put under the name since. The viewer hands it on the same way
// to the description page it calls.
void HandToViewer(fiber::Thread& t, int written);
// The viewer's (or the page's) side: the descriptor handed over (its own to
// close), or -1.
int TakeFromExport(fiber::Thread& t);

}  // namespace csvexport

}  // namespace qv
