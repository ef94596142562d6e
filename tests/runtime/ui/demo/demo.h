// A small procedure family for trying the window runtime: a browse over an
// in-memory list of things that calls a form, which asks a question before
// it saves; and a frame that starts the browse from its menu.
#pragma once
#include <string>
#include <vector>

namespace qv::demo {

struct Thing {
  std::string name;
  int number = 0;
};

// The list the browse shows (process-wide, as a data file would be).
std::vector<Thing>& things();

// Registers BrowseThings, UpdateThing and DemoMain, and the program "Demo".
void registerDemo();

}  // namespace qv::demo
