// Changes a bulk pass states in SQL, made a stretch of the file at a time.
//
// A pass whose change SQL can state (make every active member inactive,
// zero every fee override) need not read and write its records one by one:
// one statement changes every row of a stretch of `pos` values that meets
// its condition, as part of the open transaction (or a short one of its
// own). Each row changed has its version raised, as a put raises it, so a
// watched put of it at another station is refused; rows an entry form added
// and has not saved are left alone, as a view leaves them out.
//
//   db::StatedChange c{.set = "Active = 0", .where = "Active = 1 AND SPAREBYTE1 <> 1"};
//   std::int64_t last = 0, changed = 0;
//   db::lastPos(MBR, last);
//   for (std::int64_t at = 0; at < last; at += 5000)
//     db::changeStretch(MBR, c, at, std::min(at + 5000, last), changed);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/db/file.h"

namespace qv::db {

// `set` gives the new values of the fields it changes, `where` the rows it
// changes, both over the file's columns (which bear the fields' names),
// with `values` bound as ?1, ?2 ... (a value a user gave is never put in
// the text). It changes no field of a unique key. `counted` are conditions
// counted over every saved row of a stretch before its change (what a pass
// reports besides the rows it changed).
struct StatedChange {
  std::string set = {};
  std::string where = {};
  std::vector<KeyValue> values = {};
  std::vector<std::string> counted = {};
};

// The first and last `pos` of the file's rows (both 0 for none).
int posBounds(FileHandle& f, std::int64_t& first, std::int64_t& last);
// Changes in one statement the saved rows of after < pos <= upTo that meet
// c.where: `changed` receives how many.
int changeStretch(FileHandle& f, const StatedChange& c, std::int64_t after, std::int64_t upTo, std::int64_t& changed);
// Counts in one statement the saved rows of after < pos <= upTo that meet
// each of c.counted, into `counts` (one a condition).
int countStretch(FileHandle& f, const StatedChange& c, std::int64_t after, std::int64_t upTo,
                 std::vector<std::int64_t>& counts);

}  // namespace qv::db
