// The mailing list a letter run offers after its letters, and the blank
// membership application forms of the reports menu.
#pragma once
#include <string>

namespace qv::fiber {
class Thread;
}

namespace qv {

struct Members2;

void Rpt_MailingList(fiber::Thread& t);
void Rpt_ApplicationForm(fiber::Thread& t);

// The mailing list's line of one member: "Last, First Title".
std::string mailingListName(const Members2& MBR);
// The comment beside a member excluded from letters, by the override
// "include members set as excluded from letters".
std::string mailingListComment(const Members2& MBR, bool includeExcluded);

}  // namespace qv
