// Error codes of the record layer, their texts, the last error of the
// running logical thread, and the fault-injection seam for tests.
//
// Verbs never throw: each returns its error code (0 for success) and leaves
// it, with its text and the file's name, as the last error.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::db {

enum ErrorCode : int {
  NoError = 0,
  FileNotFound = 2,         // "File Not Found"
  AccessDenied = 5,         // "Access Denied": the file is in use in a way this open excludes
  IsLocked = 32,            // "File Is Already Locked"
  NoRecord = 33,            // "Record Not Available": end or beginning of the file
  RecordNotFound = 35,      // "Record Not Found"
  NotOpen = 37,             // "File Not Open"
  DuplicateKey = 40,        // "Creates Duplicate Key"
  BadKeyFile = 46,          // "Key File Must Be Rebuilt"
  BadDeclaration = 47,      // "Invalid Record Declaration"
  AlreadyOpen = 52,         // "File Already Open"
  TooManyFiles = 80,        // "Too Many Files In Transaction"
  ChangedByOther = 89,      // "Record Changed By Another Station"
  FileSystemError = 90,     // "File System Error" (system code and text in FileError)
  NoTransaction = 91,       // "No Logout Active"
  TransactionActive = 56,   // "Logout Already Active"
  BadFilter = 801,          // "Invalid Filter Expression"
};

// The text of a code ("File Not Found"); "" for 0.
const char* errorText(int code);

struct FileError {
  int code = 0;
  std::string text;        // errorText(code)
  std::string file;        // the file's disk name
  std::string key;         // for 40: the key that would be duplicated, "MBR:MEMBERNUMBERKEY"
  int systemCode = 0;      // for 90: errno or SQLite's code
  std::string systemText;
};

// The last error of the running logical thread. By default one per process;
// the program installs `current` at start so that each logical thread has
// its own.
const FileError& lastError();
int errorCode();
const std::string& errorFile();
void setErrorStore(FileError& (*current)());

// Sets the last error and returns code.
int fail(int code, std::string_view file, std::string_view key = {}, int systemCode = 0,
         std::string_view systemText = {});
int succeed();

// Fault injection for tests: the next operation `op` on a file whose label or
// disk name matches `file` (any file when empty; without regard to case)
// fails with `code` and does nothing; with `after`, that many such operations
// go through first. Each armed fault fires once.
// Read: next and previous, of a file or a view; Put: a put, or a stretch's change (db/stretch.h).
enum class FaultOp { Open, Add, Put, Delete, Commit, Read };
void failNext(FaultOp op, int code, std::string_view file = {}, int after = 0);
void clearFaults();
// Used by the layer: true (and the fault disarmed) when one is armed.
bool takeArmedFault(FaultOp op, std::string_view label, std::string_view diskName, int* code);
namespace detail {
inline std::size_t armedFaults = 0;  // a read asks for every row: nothing more while none is armed
}
inline bool takeFault(FaultOp op, std::string_view label, std::string_view diskName, int* code) {
  return detail::armedFaults != 0 && takeArmedFault(op, label, diskName, code);
}

}  // namespace qv::db
