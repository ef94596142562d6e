// The folder a backup utility script starts from, made by a script step:
//   start ZuviduData E A:30000 members2.tps:60000 export.csv:7000
// maps each drive letter to a folder of its own below the working folder
// (LETTER:CAPACITY makes it a removable disk of that many bytes) in the
// station's drive table (the run's configuration folder, outside the data
// folder), and writes data files of the given sizes.
#pragma once

namespace qv::demo {

void registerZuviduData();

}  // namespace qv::demo
