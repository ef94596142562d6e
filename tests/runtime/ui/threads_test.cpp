// Logical threads seen through their windows: blocking points suspend one
// thread only, the input gate, posted events, calls on the same thread,
// timers and the frame's close-down. Runs the demo family.
#include <gtest/gtest.h>

#include "demo.h"
#include "runtime/base/cooperative.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"

namespace qv::ui {
namespace {

// The driver is new for each test, but the demo's things are shared by the process. SetUp puts the
// same two rows back, and the counts of 2 and 3 in the tests rest on that.
struct Threads : ::testing::Test {
  Driver d;
  void SetUp() override {
    demo::registerDemo();
    demo::things() = {{"Apple", 1}, {"Banana", 2}};
  }
};

// A window whose OK asks a question and records the answer.
void asker(const std::string& name, std::vector<std::string>& log) {
  // Keeps its own copy of the name but only a reference to the log, so the log must outlive the
  // running procedure. Registering the name again makes the next start write to the new log.
  fiber::registerProcedure(name, [name, &log](fiber::Thread&) {
    Window w(name, name);
    w.button("?Ask", "Ask");
    w.open();
    while (auto e = w.accept())
      if (e.accepted("?Ask")) {
        Button b = message(name + " asks", name, Icon::Question, Yes | No);
        log.push_back(name + (b == Yes ? " yes" : b == No ? " no" : " closed"));
      }
  });
}

TEST_F(Threads, TwoThreadsEachWaitInTheirOwnMessageBoxAnsweredInEitherOrder) {
  for (bool firstFirst : {true, false}) {
    SCOPED_TRACE(firstFirst);
    std::vector<std::string> log;
    asker("AskerA", log);
    asker("AskerB", log);
    d.start("AskerA");
    d.start("AskerB");
    d.window("AskerA");
    ASSERT_TRUE(d.press("?Ask"));
    d.window("AskerB");
    ASSERT_TRUE(d.press("?Ask"));
    auto& qs = d.desktop().questions();
    ASSERT_EQ(qs.size(), 2u);
    // The order of the questions is not relied on: the caption tells whose is whose. Both pointers
    // are picked before the first answer, since answering changes the list `qs` refers to.
    Question* a = qs[0]->caption == "AskerA" ? qs[0] : qs[1];
    Question* b = a == qs[0] ? qs[1] : qs[0];
    if (firstFirst) {
      // Buttons count from 1 in the order given, so with Yes | No, 1 is Yes and 2 is No. The
      // answer is only handed in here; d.run() lets the thread go on and write its log line.
      input::answer(*a, 1);
      d.run();
      EXPECT_EQ(log, std::vector<std::string>{"AskerA yes"});
      input::answer(*b, 2);
      d.run();
      EXPECT_EQ(log, (std::vector<std::string>{"AskerA yes", "AskerB no"}));
    } else {
      input::answer(*b, 2);
      d.run();
      EXPECT_EQ(log, std::vector<std::string>{"AskerB no"});
      input::answer(*a, 1);
      d.run();
      EXPECT_EQ(log, (std::vector<std::string>{"AskerB no", "AskerA yes"}));
    }
    d.window("AskerA");
    d.close();
    d.window("AskerB");
    d.close();
    // Closing the windows ends both loops and so both procedures; the second pass starts with no
    // thread left over.
    EXPECT_EQ(d.scheduler().count(), 0u);
  }
}

TEST_F(Threads, WhileOneBrowseWaitsInAMessageBoxAnotherStillTakesInsert) {
  d.start("BrowseThings");
  d.start("BrowseThings");
  auto ws = d.windows();
  ASSERT_EQ(ws.size(), 2u);
  Window& first = *ws[0];
  Window& second = *ws[1];
  // Both windows have the same name, so the key goes to a given window through `input` rather than
  // to the driver's current one. It takes effect when d.run() lets the thread handle it.
  ASSERT_TRUE(input::key(first, "?Browse:1", Key::Delete));
  d.run();
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->text, "Delete Apple?");

  ASSERT_TRUE(input::key(second, "?Browse:1", Key::Insert));
  d.run();
  Window* form = d.find("UpdateThing");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->thread(), second.thread()) << "the form runs on its caller's thread";
  EXPECT_EQ(form->title(), "Adding a Thing");
  EXPECT_EQ(d.question()->text, "Delete Apple?") << "still waiting, untouched";
}

TEST_F(Threads, InputToABusyThreadsWindowIsRefusedWithABeep) {
  d.start("BrowseThings");
  Window& browse = d.window("BrowseThings");
  ASSERT_TRUE(d.press("?Delete"));
  ASSERT_NE(d.question(), nullptr);
  int beeps = d.beeps();
  EXPECT_FALSE(d.press("?Insert")) << "its thread waits in the message box";
  EXPECT_FALSE(input::chooseRow(browse, "?Browse:1", 2));
  // One beep for the refused press and one for the refused row choice.
  EXPECT_EQ(d.beeps(), beeps + 2);
  EXPECT_EQ(d.find("UpdateThing"), nullptr) << "nothing was queued";
  ASSERT_TRUE(d.answer("No"));
  EXPECT_EQ(demo::things().size(), 2u);
  EXPECT_EQ(d.find("UpdateThing"), nullptr);
  // The answer sent the thread back to waiting in its window, so the press refused before is now
  // taken.
  EXPECT_TRUE(d.press("?Insert"));
  EXPECT_NE(d.find("UpdateThing"), nullptr);
  // The browse's own window now waits for its form: refused too.
  EXPECT_FALSE(input::press(browse, "?Close"));
}

TEST_F(Threads, ACloseRequestWaitsUntilTheThreadWaitsInItsWindowAgain) {
  d.start("BrowseThings");
  Window& browse = d.window("BrowseThings");
  ASSERT_TRUE(d.press("?Delete"));
  // Unlike a press, a close request to a busy thread is accepted and kept. The window stays
  // through d.run() and goes only when the No below brings the thread back to its accept loop.
  EXPECT_TRUE(input::close(browse));
  d.run();
  EXPECT_NE(d.find("BrowseThings"), nullptr);
  ASSERT_TRUE(d.answer("No"));
  EXPECT_EQ(d.find("BrowseThings"), nullptr);
}

TEST_F(Threads, APostedEventReachesTheOtherThreadsWindow) {
  int browse = d.start("BrowseThings");
  demo::things().push_back({"Cherry", 3});
  // The list still shows the two rows it read on opening; changing the data alone does not reach
  // it before a Refresh is handled.
  EXPECT_EQ(d.window("BrowseThings").list("?Browse:1").count(), 2);
  // The number returned by d.start is the address for the post. The browse has handled the event
  // by the time this start returns, so the new count can be checked at once.
  d.start([browse](fiber::Thread&) { fiber::post(browse, posted::Refresh); }, "Poster");
  EXPECT_EQ(d.window("BrowseThings").list("?Browse:1").count(), 3);
}

TEST_F(Threads, PostsBringAWindowForwardRestoredAndCloseIt) {
  int first = d.start("BrowseThings");
  d.start("BrowseThings");
  // Index 1 picks the window of the browse started first, the one whose thread number is in
  // `first`.
  Window& browse = d.window("BrowseThings", 1);
  Placement p = browse.placement();
  p.minimized = true;
  browse.placement(p);
  // The browse started second is in front, so the GainFocus post has two things to change: which
  // window is active, and the minimized state.
  ASSERT_NE(d.desktop().active(), &browse);
  d.start([first](fiber::Thread&) { fiber::post(first, posted::GainFocus); }, "Poster");
  EXPECT_EQ(d.desktop().active(), &browse);
  EXPECT_FALSE(browse.placement().minimized);
  d.start([first](fiber::Thread&) { fiber::post(first, posted::CloseWindow); }, "Poster");
  EXPECT_EQ(d.windows().size(), 1u);
  EXPECT_EQ(d.scheduler().thread(first), nullptr) << "the browse ran to its end";
}

TEST_F(Threads, SizingIsCoalescedAndActivationGivesGainFocus) {
  std::vector<std::string> got;
  auto window = [&](const std::string& name) {
    // The name is copied into the procedure, which runs after this call and its argument are gone;
    // `got` is shared by both windows.
    return [&got, name](fiber::Thread&) {
      Window w(name, name);
      w.open();
      while (auto e = w.accept()) {
        if (e.is(EventKind::Sized)) got.push_back(name + " sized");
        if (e.is(EventKind::GainFocus)) got.push_back(name + " gains focus");
      }
    };
  };
  d.start(window("First"), "First");
  d.start(window("Second"), "Second");
  Window& first = d.window("First");
  // No thread runs between the two calls, so one Sized event is left for both, and the placement
  // holds the last size, 320 by 210.
  input::resize(first, 300, 200);
  input::resize(first, 320, 210);
  // Second opened last and is active, so activating First is a real change and brings it a
  // GainFocus event.
  ASSERT_TRUE(input::activate(first));
  d.run();
  EXPECT_EQ(got, (std::vector<std::string>{"First sized", "First gains focus"}));
  EXPECT_EQ(first.placement().width, 320);
  EXPECT_EQ(d.desktop().active(), &first);
}

TEST_F(Threads, AFormCalledOnTheSameThreadHandsBackItsResponse) {
  d.start("BrowseThings");
  ASSERT_TRUE(d.press("?Insert"));
  d.window("UpdateThing");
  ASSERT_TRUE(d.set("?Name", "Damson"));
  ASSERT_TRUE(d.set("?Number", "4"));
  // The press returns with the form still open and its thread waiting in the question. Only the
  // Yes lets the form end and hand its response to the browse that called it.
  ASSERT_TRUE(d.press("?OK"));
  ASSERT_NE(d.question(), nullptr);
  EXPECT_EQ(d.question()->text, "Save this thing?");
  ASSERT_TRUE(d.answer("Yes"));
  EXPECT_EQ(d.find("UpdateThing"), nullptr);
  List& list = d.window("BrowseThings").list("?Browse:1");
  ASSERT_EQ(list.count(), 3);
  // Rows and columns count from 1. The typed 4 is shown as 0004 by the column's format, and the
  // browse selects the row it has just gained.
  EXPECT_EQ(list.shown(3, 1), "Damson");
  EXPECT_EQ(list.shown(3, 2), "0004");
  EXPECT_EQ(list.selected(), 3);

  // Cancelled: response 2, the list stays as it was.
  ASSERT_TRUE(d.press("?Insert"));
  d.window("UpdateThing");
  ASSERT_TRUE(d.press("?OK"));
  EXPECT_EQ(d.question()->text, "A thing needs a name.") << "the accept-all pass checks the name";
  ASSERT_TRUE(d.answer("OK"));
  // Once the message is answered, the form is still open with the focus on the field that failed,
  // so it takes Cancel to leave it.
  EXPECT_EQ(d.window("UpdateThing").focus(), "?Name");
  ASSERT_TRUE(d.press("?Cancel"));
  EXPECT_EQ(d.window("BrowseThings").list("?Browse:1").count(), 3);
}

TEST_F(Threads, PassTimersFireBackToBackUntilTheirWindowCloses) {
  int ticks = 0;
  // The whole pass runs inside d.start. A timer of 1 is ten milliseconds, so 5000 ticks would take
  // 50 seconds if the interval were kept.
  d.start(
      [&](fiber::Thread&) {
        Window w("ProcessThings", "Processing Records");
        w.progress("?Progress");
        w.button("?Cancel", "Cancel");
        w.timer(1);
        w.open();
        while (auto e = w.accept())
          if (e.timer() && ++ticks == 5000) w.close();
      },
      "ProcessThings");
  EXPECT_EQ(ticks, 5000);
  EXPECT_EQ(d.find("ProcessThings"), nullptr);
}

TEST_F(Threads, IdleRunsPassTicksBackToBackInOneSlice) {
  int ticks = 0;
  // Held before the window exists, so that d.start cannot begin the pass and the ticks stay at 0
  // until the release.
  d.holdTimers("Pass");
  d.start(
      [&](fiber::Thread&) {
        Window w("Pass", "Processing Records");
        w.timer(1);  // ten milliseconds between ticks, were they kept
        w.open();
        while (auto e = w.accept())
          if (e.timer() && ++ticks == 1'000'000) w.close();
      },
      "Pass");
  ASSERT_EQ(ticks, 0);
  d.holdTimers("Pass", false);
  // One call runs many ticks and returns true while the pass has more to do. The limit of a
  // million keeps the window open past this slice; had it closed, fireTimers below would find no
  // timer to fire.
  EXPECT_TRUE(d.desktop().idle()) << "still going: the renderer posts its run event again";
  int before = ticks;
  EXPECT_GT(before, 0);
  // Returns the number of timers fired. The tick is counted only when the scheduler then runs the
  // window's loop.
  EXPECT_EQ(d.desktop().fireTimers(true), 1) << "the next tick does not wait its ten milliseconds";
  d.scheduler().run();
  EXPECT_EQ(ticks, before + 1);
  d.close();
}

TEST_F(Threads, HeldTimersFireOnlyWhenTheTestAsks) {
  int ticks = 0;
  d.holdTimers("Clock");
  d.start(
      [&](fiber::Thread&) {
        Window w("Clock", "Clock");
        w.timer(1);
        w.open();
        while (auto e = w.accept())
          if (e.timer()) ++ticks;
      },
      "Clock");
  EXPECT_EQ(ticks, 0);
  d.window("Clock");
  // Gives back the ticks delivered: all three, since this loop never closes its window on a tick.
  EXPECT_EQ(d.timer(3), 3);
  EXPECT_EQ(ticks, 3);
  d.close();
}

TEST_F(Threads, ATimerCountsForTheNextWakeOnlyWhileItsWindowCanTakeIt) {
  d.start(
      [&](fiber::Thread&) {
        Window w("Clock", "Clock");
        w.button("?Ask", "Ask");
        w.timer(100);
        w.open();
        while (auto e = w.accept())
          if (e.accepted("?Ask")) message("Busy?", "Clock", Icon::Question, Yes | No);
      },
      "Clock");
  d.window("Clock");
  // The timer of 100 is one second, and the wake time is in milliseconds, so it lies between 0 and
  // 1000. A result of -1 means that no timer needs a wake.
  int wake = d.desktop().nextWake();
  EXPECT_GE(wake, 0);
  EXPECT_LE(wake, 1000);
  ASSERT_TRUE(d.press("?Ask"));
  EXPECT_EQ(d.desktop().nextWake(), -1) << "its thread waits in a question: nothing to wake for";
  ASSERT_TRUE(d.answer("No"));
  EXPECT_GE(d.desktop().nextWake(), 0);
  // A held timer gives no wake either, even though its window is waiting and could take the tick.
  d.holdTimers("Clock");
  EXPECT_EQ(d.desktop().nextWake(), -1);
  d.close();
}

TEST_F(Threads, FrameCloseDownRunsEveryThreadToItsEnd) {
  d.start("DemoMain");
  d.window("DemoMain");
  EXPECT_FALSE(d.window("DemoMain")["?BrowseOther"].enabled()) << "its procedure is not registered";
  ASSERT_TRUE(d.press("?BrowseThings"));
  ASSERT_TRUE(d.press("?BrowseThings"));
  auto browses = d.windows();
  // The main window is at index 0 and the two browses at 1 and 2, so each can be addressed
  // although they share a name.
  ASSERT_EQ(browses.size(), 3u);
  // One browse sits in a form that sits in a question; the other in its own question.
  input::press(*browses[1], "?Insert");
  d.run();
  d.window("UpdateThing");
  ASSERT_TRUE(d.set("?Name", "Elder"));
  ASSERT_TRUE(d.press("?OK"));
  input::press(*browses[2], "?Delete");
  d.run();
  ASSERT_EQ(d.desktop().questions().size(), 2u);

  // Opening windows while closing down is refused; procedures end as cancelled.
  bool opened = true;
  // `opened` starts as true, so finding it false after the close-down proves that this procedure
  // ran and that open() refused.
  fiber::registerProcedure("LateWindow", [&](fiber::Thread&) {
    Window w("LateWindow", "Late");
    opened = w.open();
  });
  // Started on the scheduler itself, this thread has no window to be closed. The next d.run()
  // brings it as far as its suspend, so the close-down finds it waiting there and its late window
  // comes in the midst of it.
  d.scheduler().start(
      [](fiber::Thread&) {
        fiber::Scheduler::current()->suspend();  // until the close-down wakes it
        fiber::start("LateWindow");
      },
      "Late");
  d.run();
  d.window("DemoMain");
  ASSERT_TRUE(d.press("?Exit"));
  EXPECT_TRUE(d.windows().empty());
  // The one press on Exit has ended the questions, the form, both browses, the suspended thread
  // and the main window, each by letting its procedure return.
  EXPECT_EQ(d.scheduler().count(), 0u);
  EXPECT_EQ(demo::things().size(), 2u) << "the form's question took No, the delete's No";
  EXPECT_FALSE(opened);
  // Once every thread has ended, the close-down is over: a program started
  // again opens its windows.
  d.scheduler().start([](fiber::Thread&) { fiber::start("LateWindow"); }, "Late");
  d.run();
  EXPECT_TRUE(opened);
  // The procedure holds a reference to the local `opened`, so its registration must not outlast
  // this test.
  fiber::unregisterProcedure("LateWindow");
}

TEST_F(Threads, AProcedureThatFailsEndsItsThreadAndClosesItsWindows) {
  std::string logged;
  d.scheduler().log = [&](const std::string& s) { logged = s; };
  d.start("BrowseThings");
  d.start(
      [](fiber::Thread&) {
        Window w("Broken", "Broken");
        w.open();
        // The first accept() returns without any input from the test, so the throw happens within
        // d.start. Unwinding destroys the window, and the scheduler logs the exception's text and
        // keeps the other threads going.
        w.accept();
        throw std::runtime_error("bad record");
      },
      "Broken");
  EXPECT_EQ(d.find("Broken"), nullptr);
  EXPECT_NE(logged.find("bad record"), std::string::npos);
  EXPECT_TRUE(d.window("BrowseThings").waiting());
}

TEST_F(Threads, AProgramThatEndsItsProcessEndsEveryThreadAndNamesItself) {
  // The program's first thread starts a browse and a thread that ends the
  // process from a window of its own; the end is the program's, not the
  // thread's, and nothing of it runs on.
  bool unwound = false;
  d.start(
      [&](fiber::Thread&) {
        fiber::start("BrowseThings");
        fiber::Scheduler::current()->start(
            [&](fiber::Thread&) {
              // Its destructor shows that exitProcess unwinds the calling thread's stack, so that
              // objects on it are destroyed, rather than dropping the thread where it stands.
              struct Mark {
                bool& set;
                ~Mark() { set = true; }
              } mark{unwound};
              Window w("Halting", "Halting");
              w.open();
              fiber::Scheduler::current()->exitProcess(3);
            },
            "Halting");
        Window w("Program", "Program");
        w.open();
        while (w.accept()) {
        }
      },
      "Program");
  // The exit carries the name of the thread the program began with, "Program", although "Halting"
  // made the call, and the status 3 given there.
  auto end = d.takeExit();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->program, "Program");
  EXPECT_EQ(end->status, 3);
  EXPECT_TRUE(unwound);
  EXPECT_TRUE(d.windows().empty());
  EXPECT_EQ(d.scheduler().count(), 0u);
  EXPECT_FALSE(d.takeExit()) << "taken once";
  d.start("BrowseThings");
  EXPECT_TRUE(d.find("BrowseThings")) << "a program starts afresh after the end";
}

TEST_F(Threads, ATimerStepThatEndsItsWindowLeavesTheDriverStanding) {
  // The splash closes itself on its timer: the step must not look at the
  // window again once its procedure has ended.
  d.holdTimers("Splash");
  d.start(
      [&](fiber::Thread&) {
        Window w("Splash", "Splash");
        w.timer(300);
        w.open();
        while (auto e = w.accept())
          if (e.timer()) w.close();
      },
      "Splash");
  ASSERT_NE(d.find("Splash"), nullptr);
  // Five ticks are asked for and one is delivered, because the first closes the window and ends
  // its procedure.
  EXPECT_EQ(d.timer(5), 1);
  EXPECT_EQ(d.find("Splash"), nullptr);
}

TEST_F(Threads, TypingIntoAFieldWhoseSelectionEndsTheWindowLeavesTheDriverStanding) {
  // Taking the focus ends the procedure: setting the field must not look at
  // the window again.
  d.start(
      [&](fiber::Thread&) {
        int number = 0;
        Window w("Leaver", "Leaver");
        w.button("?OK", "OK");
        w.entry("?Number", number, "@n4");
        w.open();
        // Puts the focus elsewhere first, so that setting ?Number has to move it there and raises
        // the Selected event on which the loop closes the window.
        w.select("?OK");
        while (auto e = w.accept())
          if (e.selected("?Number")) w.close();
      },
      "Leaver");
  ASSERT_NE(d.find("Leaver"), nullptr);
  d.window("Leaver");
  // The window is gone before the 7 can be entered, so the call reports false instead of going on
  // with the field.
  EXPECT_FALSE(d.set("?Number", "7"));
  EXPECT_EQ(d.find("Leaver"), nullptr);
}

// The events one action queues together (a click on a tab is two) are
// handled in one turn; the next action, after the wait, begins another, and
// a wait inside an event's handling (a message box) ends the turn there.
TEST_F(Threads, EventsQueuedTogetherShareATurnUntilTheThreadWaits) {
  std::vector<std::pair<EventKind, std::uint64_t>> seen;
  // Starts at 1 so that the 0 expected at the end can only have been stored by the procedure after
  // its message box.
  std::uint64_t afterMessage = 1;
  d.start(
      [&](fiber::Thread&) {
        Window w("Turns", "Turns");
        w.sheet("?Sheet");
        w.tab("?Sheet", "?Tab:One", "One");
        w.tab("?Sheet", "?Tab:Two", "Two");
        w.button("?Ask", "Ask");
        w.open();
        while (auto e = w.accept()) {
          // The turn number is read while the event is being handled; a number other than 0 means
          // that a turn is under way.
          if (e.control == "?Sheet") seen.emplace_back(e.kind, base::eventTurn());
          if (e.accepted("?Ask")) {
            seen.emplace_back(e.kind, base::eventTurn());
            message("Asked", "Turns", Icon::Question, Yes | No);
            afterMessage = base::eventTurn();
          }
        }
      },
      "Turns");
  d.window("Turns");
  ASSERT_TRUE(d.tab("?Sheet", 2));
  // The log fills in a fixed order: entries 0 and 1 are the click on tab 2, entry 2 is the Ask
  // button, and entries 3 and 4 are the click back to tab 1.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, EventKind::TabChanging);
  EXPECT_EQ(seen[1].first, EventKind::NewSelection);
  EXPECT_NE(seen[0].second, 0u);
  EXPECT_EQ(seen[1].second, seen[0].second) << "one click, one turn";
  ASSERT_TRUE(d.press("?Ask"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[2].second, 0u);
  EXPECT_NE(seen[2].second, seen[0].second) << "the next click, after the wait";
  ASSERT_EQ(d.desktop().questions().size(), 1u);
  input::answer(*d.desktop().questions()[0], 1);
  d.run();
  EXPECT_EQ(afterMessage, 0u) << "the message box's wait ended the turn";
  ASSERT_TRUE(d.tab("?Sheet", 1));
  ASSERT_EQ(seen.size(), 5u);
  // The message box left the turn number at 0, so this shows that the next click begins a new
  // turn, with a number other than Ask's, which both of its events share.
  EXPECT_NE(seen[3].second, 0u);
  EXPECT_NE(seen[3].second, seen[2].second);
  EXPECT_EQ(seen[4].second, seen[3].second);
}

}  // namespace
}  // namespace qv::ui
