// What the door between SQLite and the data folder (writegate.cpp) offers
// outside the record layer: the statement bound and the check of a
// database in another folder held by descriptor.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::db {

// No statement on a data file runs longer than this: past it, it is ended,
// and the verb that ran it answers 90 naming the file. Another account can
// put a query that never ends into a file's schema (a trigger, a view)
// while the file is open anywhere. The longest statement of the layer's own
// (a count, a key's whole-check or an index made over 1,000,000 receipts,
// a file's quick check) takes seconds on a local disk, a minute or so over
// a slow share with nothing cached.
inline constexpr std::int64_t kStatementBoundMs = 120'000;
// For tests: another bound (0: the usual one again).
void setStatementBound(std::int64_t ms);
std::int64_t statementBound();

// SQLite's quick check (db::checkDatabase) of a file of another folder than
// the data folder, held by the descriptor `folder`: the file `path` is
// reached beneath it alone.
int checkDatabaseIn(int folder, const std::string& path, std::string_view name);

}  // namespace qv::db
