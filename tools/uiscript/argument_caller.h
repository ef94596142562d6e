#pragma once

namespace qv::demo {

// `start ArgumentCaller PROCEDURE N`: calls a registered procedure that
// takes one argument with N, on a thread of its own, as a caller the
// program does not have yet would (the mailing list asking for a
// selection of its own).
void registerArgumentCaller();

}  // namespace qv::demo
