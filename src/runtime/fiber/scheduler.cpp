/*
 * Runs logical threads as cooperative fibers on one main context, each with its own stack and one
 * running at a time. start() builds a fiber and queues it; run() takes fibers off the ready queue
 * in order and switches into each through resume(). A fiber gives control back through suspend(),
 * which sleeping and joining also use, or by ending. A name registry lets procedures be started or
 * called by name on the current scheduler. The ready queue holds bare pointers into the owning
 * fiber list, so both must change together.
 */
#include "runtime/fiber/scheduler.h"

#include <algorithm>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <cassert>
#include <iostream>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/base/cooperative.h"

namespace ctx = boost::context;

namespace qv::fiber {

Thread::~Thread() {
  // Last made, first destroyed: a later local may refer to an earlier one.
  while (!locals_.empty()) locals_.pop_back();
}

namespace {

// Every pass and report runs on a thread of its own, which lives for that
// run alone. Mapping a stack (with its guard page) for each and unmapping it
// at its end costs the unmap a flush of every processor's address cache: a
// few stacks of threads that have ended are kept for the next ones.
class KeptStacks {
 public:
  explicit KeptStacks(std::size_t size) : size_(size) {}
  ctx::stack_context allocate() {
    // The pool belongs to the operating system thread and is shared by all stack sizes. Only an
    // exact match of the asked size is reused, and a full pool sends further stacks straight to
    // unmapping.
    std::vector<Kept>& kept = pool().stacks;
    for (auto it = kept.begin(); it != kept.end(); ++it)
      if (it->asked == size_) {
        const ctx::stack_context sc = it->stack;
        kept.erase(it);
        return sc;
      }
    return ctx::protected_fixedsize_stack(size_).allocate();
  }
  void deallocate(ctx::stack_context& sc) {
    std::vector<Kept>& kept = pool().stacks;
    if (kept.size() < kKept) {
      kept.push_back({size_, sc});
      return;
    }
    ctx::protected_fixedsize_stack(size_).deallocate(sc);
  }

 private:
#if defined(BOOST_USE_ASAN)
  // A stack taken over would keep the poisoned marks its last thread left.
  static constexpr std::size_t kKept = 0;
#else
  static constexpr std::size_t kKept = 8;
#endif
  struct Kept {
    std::size_t asked;  // the size asked for (the stack's own holds its guard page too)
    ctx::stack_context stack;
  };
  struct Pool {
    std::vector<Kept> stacks;
    ~Pool() {
      for (Kept& k : stacks) ctx::protected_fixedsize_stack(k.asked).deallocate(k.stack);
    }
  };
  static Pool& pool() {
    thread_local Pool p;
    return p;
  }
  std::size_t size_;
};

Scheduler* gCurrent = nullptr;
void (*gSuspendCheck)(Thread&) = nullptr;
void (*gBeforeRun)(Thread&) = nullptr;

// The map is built on first use, so a registration made during static initialisation finds it
// ready. The transparent comparison lets a string_view be looked up without building a string.
std::map<std::string, Procedure, std::less<>>& registry() {
  static std::map<std::string, Procedure, std::less<>> r;
  return r;
}

void hookSleep(int ms) {
  if (gCurrent) gCurrent->sleepFor(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
bool hookCanYield() { return gCurrent && gCurrent->running(); }

}  // namespace

// The state decides who may make a suspended fiber ready: Waiting yields to wake() and
// closeDown(), Sleeping to run() once its time has come, Joining to resume() when one fiber is
// left. Exited is made ready by none of them.
enum class State { Ready, Running, Waiting, Sleeping, Joining, Done, Exited };

struct Scheduler::Fiber {
  // Declared first, so destroyed last: code unwinding on the fiber's stack can still use its
  // Thread.
  std::unique_ptr<Thread> thread;
  ctx::fiber context;  // the fiber itself while it is suspended
  ctx::fiber caller;   // the main context while the fiber runs
  State state = State::Ready;
  Clock::time_point wakeAt;
};

Scheduler::Scheduler() : previous_(gCurrent) {
  log = [](const std::string& text) { std::cerr << text << '\n'; };
  gCurrent = this;
  base::setCooperativeHooks({&hookSleep, &hookCanYield});
}

Scheduler::~Scheduler() {
  // Unwinding comes while this scheduler is still the current one, so destructors on the fiber
  // stacks can reach it and their own thread.
  unwindAll();
  gCurrent = previous_;
  if (!gCurrent) base::setCooperativeHooks({});
}

void Scheduler::unwindAll() {
  assert(!running_ && "threads are unwound from the main context");
  // Newest first, so that the windows and files on their stacks are released.
  ready_.clear();
  while (!fibers_.empty()) {
    std::unique_ptr<Fiber> f = std::move(fibers_.back());
    fibers_.pop_back();
    Fiber* saved = running_;
    // Set for the unwind, so that currentThread() answers with the thread whose destructors are
    // running.
    running_ = f.get();
    f->context = ctx::fiber();  // forced unwind of a suspended fiber
    running_ = saved;
  }
  ready_.clear();  // what an unwinding thread made ready has gone with it
  closingDown_ = false;
}

void Scheduler::exitProcess(int status) {
  Fiber* f = running_;
  if (!f) throw std::logic_error("exitProcess outside a fiber");
  // A pending exit makes run() stop before the next fiber; takeExit() hands it over once and
  // clears it, after which run() can go on.
  exit_ = Exit{f->thread->program(), status};
  // Never made ready again: the thread waits here until it is unwound.
  f->state = State::Exited;
  f->caller = std::move(f->caller).resume();
  throw std::logic_error("a thread resumed after its process ended");
}

std::optional<Scheduler::Exit> Scheduler::takeExit() { return std::exchange(exit_, std::nullopt); }

Scheduler* Scheduler::current() { return gCurrent; }

int Scheduler::start(Procedure procedure, std::string name, std::size_t stackSize) {
  // The lowest free number is taken: with threads 1, 2 and 4 alive the new one is 3. Numbers of
  // ended threads are therefore used again.
  int number = 1;
  while (thread(number)) ++number;
  auto f = std::make_unique<Fiber>();
  f->thread.reset(new Thread(number, std::move(name)));
  // A thread started from another belongs to its starter's program; one started from the main
  // context names its own procedure as the program.
  f->thread->program_ = running_ ? running_->thread->program_ : f->thread->procedure_;
  f->thread->closingDown_ = closingDown_;
  Fiber* raw = f.get();
  KeptStacks stack(std::max(stackSize, kMinStackSize));
  raw->context = ctx::fiber(std::allocator_arg, stack,
                            [this, raw, procedure = std::move(procedure)](ctx::fiber&& caller) {
                              raw->caller = std::move(caller);
                              try {
                                procedure(*raw->thread);
                              } catch (const ctx::detail::forced_unwind&) {
                                // The unwind exception must leave the fiber function, since the
                                // context library uses it to tear down the stack.
                                throw;
                              } catch (const std::exception& e) {
                                log("procedure " + raw->thread->procedure() + " ended by an error: " + e.what());
                              } catch (...) {
                                log("procedure " + raw->thread->procedure() + " ended by an unknown error");
                              }
                              raw->state = State::Done;
                              // Returning the caller's context switches back into resume(), which
                              // sees Done and removes the fiber.
                              return std::move(raw->caller);
                            });
  fibers_.push_back(std::move(f));
  makeReady(*raw);
  return number;
}

void Scheduler::makeReady(Fiber& f) {
  f.state = State::Ready;
  ready_.push_back(&f);
  if (onReady) onReady();
}

void Scheduler::resume(Fiber& f) {
  if (gBeforeRun) gBeforeRun(*f.thread);
  running_ = &f;
  f.state = State::Running;
  // Every switch of logical thread ends the turn of the event that ran.
  base::endTurn();
  // Returns when the fiber suspends or ends. The context handed back replaces the old one, which
  // the switch has used up.
  f.context = std::move(f.context).resume();
  base::endTurn();
  running_ = nullptr;
  if (f.state != State::Done) return;
  Thread& t = *f.thread;
  // The hook still finds the thread in the list; its locals are destroyed only after it has been
  // taken out.
  if (onThreadEnd) onThreadEnd(t);
  auto it = std::find_if(fibers_.begin(), fibers_.end(), [&](auto& p) { return p.get() == &f; });
  std::unique_ptr<Fiber> done = std::move(*it);
  fibers_.erase(it);
  done.reset();
  if (fibers_.empty()) closingDown_ = false;
  // A thread joining the others goes on when it is the last one left.
  if (fibers_.size() == 1 && fibers_.front()->state == State::Joining) makeReady(*fibers_.front());
}

void Scheduler::run() {
  assert(!running_ && "the scheduler is never entered from a fiber");
  assert(!inRun_ && "the scheduler is entered from one place only");
  if (running_ || inRun_) throw std::logic_error("scheduler re-entered");
  inRun_ = true;
  for (;;) {
    auto now = Clock::now();
    for (auto& p : fibers_)
      if (p->state == State::Sleeping && p->wakeAt <= now) makeReady(*p);
    // Sleepers not yet due do not keep the loop going; nextWake() tells when the earliest of them
    // is.
    if (ready_.empty() || exit_) break;
    Fiber* f = ready_.front();
    ready_.erase(ready_.begin());
    if (f->state == State::Ready) resume(*f);
  }
  inRun_ = false;
}

bool Scheduler::hasReady() const { return !ready_.empty(); }

std::optional<Scheduler::Clock::time_point> Scheduler::nextWake() const {
  std::optional<Clock::time_point> t;
  for (auto& p : fibers_)
    if (p->state == State::Sleeping && (!t || p->wakeAt < *t)) t = p->wakeAt;
  return t;
}

void Scheduler::suspend() {
  Fiber* f = running_;
  assert(f && "only a fiber can wait");
  if (!f) throw std::logic_error("suspend outside a fiber");
  if (gSuspendCheck) gSuspendCheck(*f->thread);
  if (onSuspend) onSuspend(*f->thread);
  // Only a plain wait becomes Waiting. Sleeping or Joining, set by the caller beforehand, must
  // survive, or wake() could end a sleep early.
  if (f->state == State::Running) f->state = State::Waiting;
  f->caller = std::move(f->caller).resume();
}

void Scheduler::wake(Thread& t) {
  Fiber* f = find(&t);
  if (f && f->state == State::Waiting) makeReady(*f);
}

void Scheduler::sleepFor(int ms) {
  if (!running_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  running_->state = State::Sleeping;
  running_->wakeAt = Clock::now() + std::chrono::milliseconds(ms);
  suspend();
}

void Scheduler::joinOthers() {
  // Checked again after each resumption, because another thread may have been started between
  // being made ready and running.
  while (fibers_.size() > 1) {
    running_->state = State::Joining;
    suspend();
  }
}

// Waiting threads are made ready so they can notice the flag; sleeping and joining ones are only
// flagged. Threads started later inherit the flag from start(), until the last fiber has ended or
// all are unwound.
void Scheduler::closeDown(const Thread* except) {
  closingDown_ = true;
  for (auto& p : fibers_) {
    if (p->thread.get() == except) continue;
    p->thread->closingDown_ = true;
    if (p->state == State::Waiting) makeReady(*p);
  }
}

Thread* Scheduler::running() const { return running_ ? running_->thread.get() : nullptr; }

Thread* Scheduler::thread(int number) const {
  for (auto& p : fibers_)
    if (p->thread->number() == number) return p->thread.get();
  return nullptr;
}

std::vector<Thread*> Scheduler::threads() const {
  std::vector<Thread*> v;
  for (auto& p : fibers_) v.push_back(p->thread.get());
  return v;
}

std::size_t Scheduler::count() const { return fibers_.size(); }

bool Scheduler::post(int number, int event) {
  Thread* t = thread(number);
  if (!t) return false;
  // Queued before the wake, and kept if the thread is not waiting: a sleeper finds the event after
  // its full sleep.
  t->posted_.push_back(event);
  wake(*t);
  return true;
}

Scheduler::Fiber* Scheduler::find(const Thread* t) const {
  for (auto& p : fibers_)
    if (p->thread.get() == t) return p.get();
  return nullptr;
}

void registerProcedure(std::string name, Procedure procedure) { registry()[std::move(name)] = std::move(procedure); }

void unregisterProcedure(std::string_view name) {
  auto it = registry().find(name);
  if (it != registry().end()) registry().erase(it);
}

bool available(std::string_view name) { return registry().find(name) != registry().end(); }

std::vector<std::string> procedureNames() {
  std::vector<std::string> names;
  for (const auto& entry : registry()) names.push_back(entry.first);
  return names;
}

Thread& currentThread() {
  Thread* t = gCurrent ? gCurrent->running() : nullptr;
  if (!t) throw std::logic_error("not on a logical thread");
  return *t;
}

// Returns 0 for an unknown name or without a scheduler; real thread numbers begin at 1.
int start(std::string_view procedure, std::size_t stackSize) {
  auto it = registry().find(procedure);
  if (it == registry().end() || !gCurrent) return 0;
  return gCurrent->start(it->second, std::string(procedure), stackSize);
}

// Runs the procedure at once on the caller's own stack, without a new fiber, so its exceptions
// reach the caller instead of the log.
bool call(std::string_view procedure, Thread& t) {
  auto it = registry().find(procedure);
  if (it == registry().end()) return false;
  Procedure p = it->second;  // a copy: the registry may change meanwhile
  p(t);
  return true;
}

bool post(int thread, int event) { return gCurrent && gCurrent->post(thread, event); }

void setSuspendCheck(void (*check)(Thread&)) { gSuspendCheck = check; }
void setBeforeRun(void (*hook)(Thread&)) { gBeforeRun = hook; }

}  // namespace qv::fiber
