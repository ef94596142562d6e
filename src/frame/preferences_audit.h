// The two conventions the defaults window reports through: the "Stop" box
// for a file error no standard warning covers, and one audit entry in LOG.
#pragma once
#include <string_view>

namespace qv {

// The error text in a box with a stop sign, Abort and Ignore: Abort ends
// the program, Ignore returns and the caller goes on.
void ShowStop(std::string_view text);

// Adds one entry to the audit log LOG, opened for this add alone: the user,
// today, the log-on time, the time now and the difference, `closeOk` and
// `what`. A file error shows its text in the Stop box. True when added.
bool AddAuditEntry(std::string_view what, std::string_view closeOk);

}  // namespace qv
