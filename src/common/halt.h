// Ending the program at once ("Halt"): a box captioned "Halt" with the
// reason and an OK button, then the process stops without the frame's close
// routine, so no clean-close log entry and no safety copies are made.
#pragma once
#include <functional>
#include <string_view>

namespace qv {

[[noreturn]] void Halt(std::string_view text);

// Ends the program at once without a box of its own (the user has just
// chosen to, as with Abort in the "Stop" box); `text` goes to the program
// end below.
[[noreturn]] void EndProgram(std::string_view text);

// How the process stops after the box. The default ends it at once
// (std::_Exit). Tests put in one that records the text and throws, so the
// logical thread ends instead of the test program; a replacement that
// returns still ends the process. Null restores the default.
using ProgramEnd = std::function<void(std::string_view text)>;
void setProgramEnd(ProgramEnd end);

}  // namespace qv
