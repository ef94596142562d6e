// The QVale4 program: every subsystem it delivers registers its procedures
// here, so the program's main and the script driver start the same program.
#pragma once

namespace qv {

// Registers the subsystems' procedures and the program's start procedure
// "QVale4", which sets up the desktop and runs the frame.
void registerQVale4();

}  // namespace qv
