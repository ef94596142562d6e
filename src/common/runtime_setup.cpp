#include "common/runtime_setup.h"

#include <stdexcept>
#include <string>
#include <thread>

#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

namespace {

std::thread::id g_home;  // the thread the logical threads run on

db::FileError& threadFileError() {
  // A helper thread (the backup's compression) keeps its errors to itself:
  // the logical thread running meanwhile must not see them, nor race them.
  if (std::this_thread::get_id() != g_home) {
    thread_local db::FileError own;
    return own;
  }
  if (auto* s = fiber::Scheduler::current())
    if (fiber::Thread* t = s->running()) return t->local<db::FileError>();
  static db::FileError mainContext;
  return mainContext;
}

// Another thread runs while this one waits: a transaction left open would
// take its writes into ours, and a stepping statement holds a read lock that
// blocks other stations' writes for as long as the user takes.
void checkNothingInProgress(fiber::Thread& t) {
  if (db::quiescent()) return;
  throw std::logic_error("thread " + t.procedure() +
                         " waits inside a transaction or with a read in progress");
}

// A pass keeps its transaction open between its ticks while nobody needs
// its files; any other thread that runs might read or write them, so the
// pass's work so far is committed first (the pass learns how it went).
void commitOthersKept(fiber::Thread& t) { db::commitKeptUnless(&t); }

}  // namespace

void InstallRuntimeHooks() {
  g_home = std::this_thread::get_id();
  db::setErrorStore(&threadFileError);
  fiber::setSuspendCheck(&checkNothingInProgress);
  fiber::setBeforeRun(&commitOthersKept);
}

}  // namespace qv
