// The demo procedure family on the Qt backend: a frame whose menu opens a
// browse of things, whose form asks before it saves.
//
//   qtui_demo            as a user would start it
//   qtui_demo --tour     opens the browse, changes a thing and stops at
//                        the question, for a screenshot of every kind of window
//   qtui_demo --form     the same, stopping before the question
#include <QTimer>
#include <cstring>

#include "demo.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/qtui/run.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/input.h"
#include "runtime/ui/window.h"

namespace {

qv::ui::Window* find(const char* procedure) {
  for (auto* w : qv::ui::Desktop::current().windows())
    if (w->procedure() == procedure) return w;
  return nullptr;
}

// Each step acts as the user would, once the window it needs shows.
void tour(bool ask) {
  using namespace qv::ui;
  QTimer::singleShot(300, [] {
    if (Window* f = find("DemoMain")) input::press(*f, "?BrowseThings");
  });
  QTimer::singleShot(600, [] {
    if (Window* b = find("BrowseThings")) {
      input::chooseRow(*b, "?Browse:1", 2);
      input::press(*b, "?Change");
    }
  });
  QTimer::singleShot(900, [ask] {
    if (Window* u = find("UpdateThing")) {
      input::type(*u, "?Name", "Blueberry");
      if (ask) input::press(*u, "?OK");
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  qv::demo::registerDemo();
  qv::demo::things() = {{"Apple", 1}, {"Banana", 2}, {"Cherry", 3}, {"Damson", 0}};
  bool touring = argc > 1 && std::strcmp(argv[1], "--tour") == 0;
  bool form = argc > 1 && std::strcmp(argv[1], "--form") == 0;
  return qv::qtui::run(argc, argv, [touring, form](qv::fiber::Thread& t) {
    if (touring || form) tour(touring);
    qv::fiber::call("DemoMain", t);
  }, "DemoMain");
}
