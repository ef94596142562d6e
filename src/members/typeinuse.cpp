// Placeholder until the pass runner lands: every type counts as in use.
#include "members/reftables.h"
namespace qv {
bool ProcessTypeInUseReceipts(fiber::Thread&, std::string_view) { return true; }
bool ProcessTypeInUseMembers(fiber::Thread&, std::string_view) { return true; }
}  // namespace qv
