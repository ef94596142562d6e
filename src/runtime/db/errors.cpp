/*
 * Keeps the last error in a store reached through a replaceable function, and a list of armed
 * faults that make chosen operations fail. Verbs end in fail or succeed, which write through the
 * same function the readers use, so installing another store switches both at once. Faults are
 * tried in the order they were armed.
 */
#include "runtime/db/errors.h"

#include <vector>

#include "runtime/base/text.h"

namespace qv::db {

const char* errorText(int code) {
  switch (code) {
    case 0: return "";
    case FileNotFound: return "File Not Found";
    case AccessDenied: return "Access Denied";
    case IsLocked: return "File Is Already Locked";
    case NoRecord: return "Record Not Available";
    case RecordNotFound: return "Record Not Found";
    case NotOpen: return "File Not Open";
    case DuplicateKey: return "Creates Duplicate Key";
    case BadKeyFile: return "Key File Must Be Rebuilt";
    case BadDeclaration: return "Invalid Record Declaration";
    case AlreadyOpen: return "File Already Open";
    case TransactionActive: return "Logout Already Active";
    case TooManyFiles: return "Too Many Files In Transaction";
    case ChangedByOther: return "Record Changed By Another Station";
    case FileSystemError: return "File System Error";
    case NoTransaction: return "No Logout Active";
    case BadFilter: return "Invalid Filter Expression";
  }
  return "Unknown Error";
}

namespace {

FileError& processError() {
  static auto* e = new FileError;  // never destroyed: files may close at exit
  return *e;
}
FileError& (*g_current)() = &processError;

struct Fault {
  FaultOp op;
  int code;
  std::string file;
  int after;  // matching operations that still go through first
};
std::vector<Fault>& faults() {
  static auto* f = new std::vector<Fault>;
  return *f;
}

bool sameText(std::string_view a, std::string_view b) { return base::upper(a) == base::upper(b); }

}  // namespace

const FileError& lastError() { return g_current(); }
int errorCode() { return g_current().code; }
const std::string& errorFile() { return g_current().file; }
// Null goes back to the process-wide store, so g_current can always be called. An error already
// recorded stays in the store it was written to.
void setErrorStore(FileError& (*current)()) { g_current = current ? current : &processError; }

// Every field is overwritten, so a key or system code from an earlier failure can't linger beside
// the new code.
int fail(int code, std::string_view file, std::string_view key, int systemCode, std::string_view systemText) {
  FileError& e = g_current();
  e.code = code;
  e.text = errorText(code);
  e.file = std::string(file);
  e.key = std::string(key);
  e.systemCode = systemCode;
  e.systemText = std::string(systemText);
  return code;
}

int succeed() {
  FileError& e = g_current();
  // An already clear store is left alone, sparing the string assignments on each successful verb.
  if (e.code != 0 || !e.file.empty()) e = FileError{};
  return 0;
}

void failNext(FaultOp op, int code, std::string_view file, int after) {
  faults().push_back({op, code, std::string(file), after});
  // Must follow the list's size after every change: takeFault skips the search while it is 0.
  detail::armedFaults = faults().size();
}
void clearFaults() {
  faults().clear();
  detail::armedFaults = 0;
}

bool takeArmedFault(FaultOp op, std::string_view label, std::string_view diskName, int* code) {
  auto& list = faults();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->op != op) continue;
    if (!it->file.empty() && !sameText(it->file, label) && !sameText(it->file, diskName)) continue;
    // The first match decides alone, later faults aren't consulted. With after = 2, two matching
    // operations pass and the third fails.
    if (it->after > 0) {
      --it->after;
      return false;
    }
    *code = it->code;
    list.erase(it);
    detail::armedFaults = list.size();
    return true;
  }
  return false;
}

}  // namespace qv::db
