#include "letters/csvexports.h"
#include "runtime/db/file.h"
#include "runtime/ui/dialogs.h"

namespace qv::csvexport {

std::string FileOfKind(CsvKind kind) {
  switch (kind) {
    case CsvKind::Export: return "export.csv";
    case CsvKind::MailMerge: return "merge.csv";
    case CsvKind::SubsReceipts: return "subcsv.csv";
    case CsvKind::Email: return "exprtm.csv";
    default: return {};
  }
}

std::string WorkingPath(std::string_view name) { return db::findInFolder(name); }

void ShowNotCreated(std::string_view error) {
  if (!error.empty()) ui::message(error, "Cancel selected...", ui::Icon::Exclamation);
  ui::message("CSV file not created.", "Cancel selected...", ui::Icon::Information);
}

}  // namespace qv::csvexport
