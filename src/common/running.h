// Every program of the system holds its data folder while it runs, so that
// the main program's start tells a run that was cut off (nobody holds the
// folder) from one still going on at another station, and takes a place in
// it that proves the folder's file system keeps locks between stations
// (base/presence.h) before anything is written there.
#pragma once
#include <string>
#include <string_view>

#include "runtime/base/presence.h"
#include "runtime/db/file.h"

namespace qv {

inline constexpr std::string_view kRunHoldFile = "running-lock";

// The window a start shows while it waits for another machine's record
// (base::StartWatchShown): for whom it waits, the seconds left, and Cancel.
base::StartWatchShown StartWatchWindow();

// Made at a program's start, kept until it ends.
struct ProgramRunning : base::Presence {
  ProgramRunning() : base::Presence(db::findInFolder(kRunHoldFile), StartWatchWindow()) {}
  // No other program holds the folder: a start that cannot tell counts
  // another there.
  bool alone() { return base::Presence::alone() == Alone::Yes; }
};

inline constexpr std::string_view kLocksNotKeptCaption = "File locks not kept";
// What a program says, and does not do, in a folder whose file system does
// not keep locks between stations (lines parted by '|').
std::string LocksNotKeptText();

// Says so in a box when the folder's file system gave this program a lock
// another station holds: true when the program must end, having written
// nothing in the folder (true too, without a box, when the user gave up the
// start's wait). A start whose place could not be proven is said in a box
// too, and goes on: it reads, and writes once its place is proven.
bool RefusedForLocksNotKept(const ProgramRunning& running);

inline constexpr std::string_view kPlaceNotProvenCaption = "Data folder shared?";
// What a program says when it cannot tell whether another station works in
// the folder (lines parted by '|'): `why` names what it met.
std::string PlaceNotProvenText(const std::string& why);

}  // namespace qv
