// The passes that change one flag of every member at once: untag all, tag
// all, swap the tagging, remove all highlighting. They are one design,
// differing in their flag, their rule and their texts.
//
// Each changes nothing but its flag, on the record as the pass has just
// read it, and writes it under watch: a member that another station or
// window edited after the pass read it keeps that edit and is reported
// rather than overwritten. A tick's writes commit together, and only
// writes that reached the file are counted.
#include <cstdint>
#include <string>

#include "common/audit.h"
#include "common/backupquestion.h"
#include "common/passrun.h"
#include "data/use.h"
#include "members/memberslists.h"
#include "runtime/db/view.h"
#include "runtime/ui/dialogs.h"

namespace qv {

using fiber::Thread;

namespace {

enum Tally { Untagged = 0, Tagged = 1 };

struct TagPass {
  const char* procedure;
  const char* question;  // the backup question's title
  const char* line;      // the line under the progress bar
  const char* done;      // the completion message's title
  const char* action;    // the audit record's text
  // The rule for one record: what to write, with the tally it counts in.
  PassStep (*rule)(Members2& m);
  std::string (*message)(const PassCounts& c);
};

// A flag other than 0 or 1 is never changed.
PassStep untag(Members2& m) {
  if (m.TagMember != 1) return PassStep::skip();
  m.TagMember = 0;
  return PassStep::save(Untagged);
}

PassStep tag(Members2& m) {
  if (m.TagMember != 0) return PassStep::skip();
  m.TagMember = 1;
  return PassStep::save(Tagged);
}

// The swap rewrites every record it reads, changed or not.
PassStep swap(Members2& m) {
  if (m.TagMember == 1) {
    m.TagMember = 0;
    return PassStep::save(Untagged);
  }
  if (m.TagMember == 0) {
    m.TagMember = 1;
    return PassStep::save(Tagged);
  }
  return PassStep::save();
}

PassStep unhighlight(Members2& m) {
  if (m.HL != 1) return PassStep::skip();
  m.HL = 0;
  return PassStep::save(Untagged);
}

std::string n(std::int64_t v) { return std::to_string(v); }

const TagPass kUnTagAll{"ProcessUnTagAllMembers", "UN-Tag all members...", "Un-tagging all members...",
                        "Process complete...", "All Members UN-tagged", untag, [](const PassCounts& c) {
                          return n(c.written) + " (All) Tagged members have been UN-tagged.";
                        }};
const TagPass kTagAll{"ProcessTagAllMembers", "Tag all members...", "Tagging all members...",
                      "Process complete...", "All Members tagged", tag, [](const PassCounts& c) {
                        return n(c.written) + " (All) UN-tagged members have been tagged.";
                      }};
const TagPass kSwap{"ProcessSwapTagging", "Reverse tagging...", "Tagged to Un-Tagged and vice versa",
                    "Tagging reversed...", "Swapped Tagging", swap, [](const PassCounts& c) {
                      return n(c.tallies[Untagged]) + " Members have been Un-tagged.||" + n(c.tallies[Tagged]) +
                             " Members have been tagged";
                    }};
const TagPass kUnhighlight{"ProcessRemoveHighlighting", "Remove all Highlighting...",
                           "Un-Highlighting all members...", "Process complete...", "Highlighting Removed",
                           unhighlight, [](const PassCounts& c) {
                             return "All highlighting has been removed.||" + n(c.written) +
                                    " Highlighted members have been UN-Highlighted.";
                           }};

void runTagPass(Thread& t, const TagPass& p) {
  if (!HaveCurrentBackup(p.question)) return;
  ui::message("Once started please do not interrupt until complete.", "About to process...", ui::Icon::Information);

  auto& MBR = use<Members2>(t);
  PassRun pass(t, p.procedure, MBR);
  pass.title = "Please wait...";
  pass.userText = p.line;
  pass.cancel = CancelButton::Hidden;
  pass.transaction = {&MBR};
  pass.order = {.key = &Members2::PRIMARYKEY};
  pass.reads = db::fieldsOf(MBR, MBR.TagMember, MBR.HL);  // all the rules go by
  pass.record = [&] { return p.rule(MBR); };
  pass.end = [&](const PassCounts& c) {
    if (c.complete())
      ui::message(p.message(c), p.done, ui::Icon::Information);
    else
      SayPassNotComplete(c, n(c.written) + " Members were changed.");
    WriteAuditRecord(p.action);
  };
  pass.run();
}

}  // namespace

void ProcessUnTagAllMembers(Thread& t) { runTagPass(t, kUnTagAll); }
void ProcessTagAllMembers(Thread& t) { runTagPass(t, kTagAll); }
void ProcessSwapTagging(Thread& t) { runTagPass(t, kSwap); }
void ProcessRemoveHighlighting(Thread& t) { runTagPass(t, kUnhighlight); }

}  // namespace qv
