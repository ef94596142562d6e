// The scheduler of logical threads and the procedure registry.
//
// All fibers run on the GUI thread, one at a time. The scheduler is entered
// from one place only: run(), called from the main context (the top of the
// main loop or the test driver), never from a fiber and never re-entered.
// A fiber runs until it waits (suspend, sleepFor, joinOthers) or ends; the
// threads made ready meanwhile run in the order they became ready, so a
// started procedure runs only after its starter has handled its event.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fiber/thread.h"

namespace qv::fiber {

// Stacks are never smaller than this, whatever size a caller names.
inline constexpr std::size_t kMinStackSize = 1 << 20;

class Scheduler {
 public:
  using Clock = std::chrono::steady_clock;

  // The newest live scheduler is the current one.
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  static Scheduler* current();

  // A new logical thread running procedure; it becomes ready at once but
  // runs only when the running one waits. Returns its thread number.
  int start(Procedure procedure, std::string name, std::size_t stackSize = 0);

  // Runs ready threads until every one waits. Main context only.
  void run();
  bool hasReady() const;
  // When the earliest sleeping thread is due (none: nothing sleeps).
  std::optional<Clock::time_point> nextWake() const;

  // From a fiber: waits until another party calls wake() for it.
  void suspend();
  // Makes a waiting thread ready; no effect on a thread that is not waiting
  // (waiters re-check their condition, so an early wake is never lost).
  void wake(Thread& t);
  // From a fiber: sleeps about ms milliseconds while others run; outside a
  // fiber it blocks.
  void sleepFor(int ms);
  // From a fiber: waits until every other thread has ended.
  void joinOthers();

  // Marks every thread but except as closing down and wakes it. The
  // close-down is over once the last thread has ended: a thread started
  // after that starts the program afresh.
  void closeDown(const Thread* except);
  bool closingDown() const { return closingDown_; }

  // From a fiber: the process ends at once with this status (a "Halt"),
  // where the program's end does not stop the real process (a test driver).
  // The calling thread never runs again and run() returns at once; the
  // caller of run() then takes the end and unwinds every thread.
  [[noreturn]] void exitProcess(int status);
  struct Exit {
    std::string program;
    int status = 0;
  };
  // The end of the process, once; nothing when it has not ended (or the
  // end was taken).
  std::optional<Exit> takeExit();
  // Main context only: unwinds every thread, newest first, releasing what
  // lies on their stacks, as if the process had ended.
  void unwindAll();

  Thread* running() const;  // null in the main context
  Thread* thread(int number) const;
  std::vector<Thread*> threads() const;
  std::size_t count() const;

  // Posts event to the thread with that number; false when there is none.
  bool post(int thread, int event);

  // Called when a thread becomes ready (a renderer posts its run event).
  std::function<void()> onReady;
  // Called after a thread's procedure has returned or failed.
  std::function<void(Thread&)> onThreadEnd;
  // Called in the fiber just before it waits (lower layers assert there
  // that no statement is stepping and no transaction is open).
  std::function<void(Thread&)> onSuspend;
  // Where a failing procedure's error goes (default: standard error).
  std::function<void(const std::string&)> log;

 private:
  struct Fiber;
  void resume(Fiber& f);
  Fiber* find(const Thread* t) const;
  void makeReady(Fiber& f);
  std::vector<std::unique_ptr<Fiber>> fibers_;
  std::vector<Fiber*> ready_;
  Fiber* running_ = nullptr;
  bool inRun_ = false;
  bool closingDown_ = false;
  std::optional<Exit> exit_;
  Scheduler* previous_ = nullptr;
};

// Procedures are found by name; one that is not registered is unavailable.
void registerProcedure(std::string name, Procedure procedure);
void unregisterProcedure(std::string_view name);
bool available(std::string_view name);
// The names registered, in order (what a program can start or call).
std::vector<std::string> procedureNames();

// The thread running now (a procedure's own thread).
Thread& currentThread();

// Starts a registered procedure on a new thread; 0 when it is unavailable.
int start(std::string_view procedure, std::size_t stackSize = 0);
// Calls a registered procedure on the caller's thread: it returns when the
// callee is done (its windows closed). False when it is unavailable.
bool call(std::string_view procedure, Thread& t);

// Posts an event to another thread (see the window runtime's event codes).
bool post(int thread, int event);

// A check every fiber passes just before it waits, whatever scheduler runs
// it (the program installs the lower layers' "nothing in progress" check at
// start; it throws to stop a thread that would wait mid-operation). Null:
// no check.
void setSuspendCheck(void (*check)(Thread&));
// Called in the main context just before a thread runs (again), whatever
// scheduler runs it: the program settles there what a waiting thread left
// open for itself alone (a pass's kept transaction). Null: nothing.
void setBeforeRun(void (*hook)(Thread&));

}  // namespace qv::fiber
