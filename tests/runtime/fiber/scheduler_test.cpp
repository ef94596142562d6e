/*
 * Drives fibers from the ordinary thread and checks what they did between runs. Starting a thread
 * only makes it ready; run carries the ready ones forward and returns once all have ended or are
 * waiting. A test then changes what a thread waits for, wakes it and calls run again. The
 * procedure registry is reached through free functions and outlives any one scheduler, so a test
 * that registers a name also takes it out.
 */
#include "runtime/fiber/scheduler.h"

#include <gtest/gtest.h>

#include <csignal>

#include <string>
#include <thread>
#include <vector>

#include "runtime/base/cooperative.h"

namespace qv::fiber {
namespace {

// A wait a test releases by hand, as an event would.
struct Gate {
  bool open = false;
  // Being woken is not enough to pass: the loop suspends again unless open was set first. Tests
  // therefore open the gate, wake the thread, then run.
  void wait(Scheduler& s) {
    while (!open) s.suspend();
  }
};

TEST(Scheduler, StartedThreadRunsAfterItsStarterWaits) {
  Scheduler s;
  std::vector<std::string> log;
  Gate gate;
  s.start(
      [&](Thread& t) {
        log.push_back("starter begins");
        s.start([&](Thread&) { log.push_back("started runs"); }, "Started");
        log.push_back("starter handles the rest of its event");
        gate.wait(s);
        log.push_back("starter resumes");
      },
      "Starter");
  s.run();
  // The starter's last line is absent because run returned while it was still waiting at the gate.
  EXPECT_EQ(log, (std::vector<std::string>{"starter begins", "starter handles the rest of its event", "started runs"}));
  Thread* starter = s.threads().front();
  gate.open = true;
  s.wake(*starter);
  s.run();
  EXPECT_EQ(log.back(), "starter resumes");
  EXPECT_EQ(s.count(), 0u);
}

TEST(Scheduler, AnEscapingExceptionEndsOnlyThatThread) {
  Scheduler s;
  std::string logged;
  s.log = [&](const std::string& text) { logged = text; };
  Gate gate;
  bool otherFinished = false;
  // Started first, so it is already waiting when the other thread throws.
  s.start([&](Thread&) { gate.wait(s); otherFinished = true; }, "Other");
  s.start([](Thread&) { throw std::runtime_error("disk on fire"); }, "Failing");
  s.run();
  EXPECT_NE(logged.find("Failing"), std::string::npos);
  EXPECT_NE(logged.find("disk on fire"), std::string::npos);
  ASSERT_EQ(s.count(), 1u);
  gate.open = true;
  s.wake(*s.threads().front());
  s.run();
  EXPECT_TRUE(otherFinished);
}

TEST(Scheduler, StacksAreAtLeastOneMebibyteWhateverTheCallerAsks) {
  Scheduler s;
  bool done = false;
  s.start(
      [&](Thread&) {
        // 600 * 1024 is 614,400 bytes. Writing the first and last byte reaches across the whole
        // array, and volatile keeps the writes from being dropped.
        volatile char big[600 * 1024];  // far beyond the 25000 bytes asked for
        big[0] = 1;
        big[sizeof big - 1] = 2;
        done = big[0] + big[sizeof big - 1] == 3;
      },
      "Deep", 25000);
  s.run();
  EXPECT_TRUE(done);
}

// Deep enough to run off any fiber stack; each frame touches all of itself,
// so the first touch past the stack lands on its guard page.
int descend(int depth) {
  volatile char frame[512];
  for (auto& c : frame) c = static_cast<char>(depth);
  // The addition after the recursive call leaves work for each frame, so the call is not a plain
  // tail call that could reuse one frame.
  return depth > 1'000'000 ? frame[0] : descend(depth + 1) + frame[depth % 512];
}

TEST(SchedulerDeathTest, RunningOffAFibersStackStopsAtItsGuardPage) {
  // This style runs the death test in a freshly executed copy of the program instead of continuing
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto runaway = [] {
    Scheduler s;
    s.start([](Thread&) { descend(0); }, "Runaway", 25000);
    s.run();
  };
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_DEATH(runaway(), "");  // the sanitizer reports the overflow itself
#else
  EXPECT_EXIT(runaway(), ::testing::KilledBySignal(SIGSEGV), "");
#endif
}

TEST(Scheduler, ThreadNumbersAreSmallAndReused) {
  Scheduler s;
  Gate g1, g2;
  int a = s.start([&](Thread&) { g1.wait(s); }, "A");
  int b = s.start([&](Thread&) { g2.wait(s); }, "B");
  s.run();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  g1.open = true;
  s.wake(*s.thread(1));
  s.run();
  // A has ended and freed 1 while B still holds 2, so C gets 1.
  EXPECT_EQ(s.start([](Thread&) {}, "C"), 1);
  s.run();
  g2.open = true;
  s.wake(*s.thread(2));
  s.run();
}

struct Counted {
  // Shared by all tests in the program, so each one that uses it must bring it back to 0.
  static inline int alive = 0;
  int value = 0;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};

TEST(Scheduler, PerThreadDataIsOwnAndEndsWithTheThread) {
  Scheduler s;
  Gate gate;
  int seenByA = 0, seenByB = 0;
  s.start(
      [&](Thread& t) {
        t.local<Counted>().value = 7;
        t.CallResponse = 1;
        gate.wait(s);
        seenByA = t.local<Counted>().value;
      },
      "A");
  s.start(
      [&](Thread& t) {
        seenByB = t.local<Counted>().value;
        EXPECT_EQ(t.CallResponse, 0);
        EXPECT_EQ(t.CallRequest, 0);
      },
      "B");
  s.run();
  EXPECT_EQ(seenByB, 0);
  // B has ended and its copy is gone; the one left belongs to A, still at the gate.
  EXPECT_EQ(Counted::alive, 1);
  gate.open = true;
  s.wake(*s.thread(1));
  s.run();
  EXPECT_EQ(seenByA, 7);
  EXPECT_EQ(Counted::alive, 0);
}

TEST(Scheduler, PostedEventWakesTheThread) {
  Scheduler s;
  int got = 0, suspends = 0;
  // The comparison adds 1 for the receiver and 0 for any other thread.
  s.onSuspend = [&](Thread& t) { suspends += t.procedure() == "Receiver"; };
  int n = s.start(
      [&](Thread& t) {
        while (t.posted().empty()) s.suspend();
        got = t.posted().front();
      },
      "Receiver");
  s.run();
  EXPECT_FALSE(s.post(99, 1023));
  EXPECT_TRUE(post(n, 1023));
  s.run();
  EXPECT_EQ(got, 1023);
  // One suspend before the post and none after: the first look after waking finds the event.
  EXPECT_EQ(suspends, 1);
}

TEST(Scheduler, CallRunsOnTheCallersThreadAndRegistryGatesAvailability) {
  Scheduler s;
  registerProcedure("Callee", [](Thread& t) { t.CallResponse = t.CallRequest == 1 ? 1 : 2; });
  EXPECT_TRUE(available("Callee"));
  EXPECT_FALSE(available("NotYetWritten"));
  // Both begin at -1 so that a result of 0 must come from the call itself.
  int response = -1, starts = -1;
  s.start(
      [&](Thread& t) {
        t.CallRequest = 1;
        call("Callee", t);
        response = t.CallResponse;
        starts = start("NotYetWritten");
      },
      "Caller");
  s.run();
  EXPECT_EQ(response, 1);
  // Thread numbers begin at 1, so 0 means that nothing was started.
  EXPECT_EQ(starts, 0);
  unregisterProcedure("Callee");
  EXPECT_FALSE(available("Callee"));
}

TEST(Scheduler, CooperativeSleepYieldsToOthers) {
  Scheduler s;
  std::vector<std::string> log;
  s.start(
      [&](Thread&) {
        EXPECT_TRUE(base::cooperativeCanYield());
        log.push_back("sleeper sleeps");
        base::cooperativeSleep(20);
        log.push_back("sleeper wakes");
      },
      "Sleeper");
  s.start([&](Thread&) { log.push_back("other runs"); }, "Other");
  s.run();
  // The run comes back while the sleeper still has time to wait, rather than blocking for it.
  EXPECT_EQ(log, (std::vector<std::string>{"sleeper sleeps", "other runs"}));
  ASSERT_TRUE(s.nextWake().has_value());
  // Only the sleeper is left, so while the count is not zero there is a next wake time to read.
  while (s.count()) {
    std::this_thread::sleep_until(*s.nextWake());
    s.run();
  }
  EXPECT_EQ(log.back(), "sleeper wakes");
  EXPECT_FALSE(base::cooperativeCanYield());
}

TEST(Scheduler, CloseDownWakesEveryOtherThreadAndJoinsThem) {
  Scheduler s;
  std::vector<std::string> log;
  for (const char* name : {"A", "B"})
    s.start(
        [&, name](Thread& t) {
          while (!t.closingDown()) s.suspend();
          log.push_back(std::string(name) + " ends");
        },
        name);
  s.start(
      [&](Thread& t) {
        s.suspend();  // waits for the user to close
        s.closeDown(&t);
        // Waits for A and B to end, which is why "frame ends" comes last in the log.
        s.joinOthers();
        log.push_back("frame ends");
      },
      "Frame");
  s.run();
  EXPECT_TRUE(log.empty());
  // The frame was started third, after A and B, so its number is 3.
  s.wake(*s.thread(3));
  s.run();
  EXPECT_EQ(log, (std::vector<std::string>{"A ends", "B ends", "frame ends"}));
  EXPECT_EQ(s.count(), 0u);
}

#ifdef NDEBUG  // with assertions on, the same check stops the program
TEST(Scheduler, IsNeverEnteredFromAFiber) {
  Scheduler s;
  bool refused = false;
  s.start(
      [&](Thread&) {
        // Caught inside the fiber, since an exception that escaped would end the thread before
        // refused is set.
        try {
          s.run();
        } catch (const std::logic_error&) {
          refused = true;
        }
      },
      "Reentering");
  s.run();
  EXPECT_TRUE(refused);
}
#endif

TEST(Scheduler, UnfinishedThreadsAreUnwoundWithTheScheduler) {
  {
    // The inner block destroys the scheduler before the final count is checked.
    Scheduler s;
    s.start([&](Thread& t) {
      t.local<Counted>();
      s.suspend();
    }, "Forever");
    s.run();
    EXPECT_EQ(Counted::alive, 1);
    // Started after the last run, so its body is never entered and it makes no Counted.
    s.start([](Thread& t) { t.local<Counted>(); }, "NeverRan");
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
}  // namespace qv::fiber
