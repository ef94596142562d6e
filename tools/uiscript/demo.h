// The demo family of the script tool, standing on the application kit: a
// frame whose menu starts a browse of the things file, whose form adds and
// changes a thing, and a pass that numbers the things without a number.
#pragma once

namespace qv::demo {

// Registers DemoMain, BrowseThings, UpdateThing and ProcessThings, and the
// program "Demo": `start Demo [NAME ...]` fills a new things file with three
// numbered things and the names given, then runs the frame.
void registerDemo();

}  // namespace qv::demo
