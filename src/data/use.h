// The data files as a procedure reaches them:
//
//   auto& MBR = use<Members2>(t);   // this logical thread's Members2
//   auto& CTRL = use<DEFAULTS>(t);  // the one DEFAULTS of the process
//
// Every data file has one instance (record buffer, position, open state and
// use count) per logical thread, made on first use and gone with the thread.
// DEFAULTS is the exception: one instance for the whole process, shared by
// every thread, which the frame opens once and keeps open until it closes;
// use<DEFAULTS>(t) and defaults() both return it. A comma-separated record
// (data/csvfiles.h) gives the thread's db::CsvFile<R>.
#pragma once
#include <type_traits>

#include "runtime/db/csvfile.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"

namespace qv {

struct DEFAULTS;

// The process-wide DEFAULTS instance.
db::File<DEFAULTS>& defaults();

template <class R>
auto& use(fiber::Thread& t) {
  if constexpr (std::is_same_v<R, DEFAULTS>)
    return defaults();
  else if constexpr (db::CsvRecord<R>)
    return t.local<db::CsvFile<R>>();
  else
    return t.local<db::File<R>>();
}

}  // namespace qv
