// The mass member-type update's choice as its method window hands it to its
// pass: the method and the FROM and TO types. The window leaves it in the
// shared globals and also gives the pass a copy of its own on the pass's
// thread when Convert starts it, since the globals may change before the
// pass reads them (the member-type browse sets GLO:TESTEXISTMEMBERTYPE for
// its own checks).
#pragma once
#include <string>

namespace qv {

struct MassTypeChoice {
  std::string method;    // "1" FROM to TO, "2" tagged members to TO, "3" every one to TO
  std::string from, to;  // without trailing blanks
  bool given = false;    // set by the window that started the pass
};

// The choice the globals hold now.
MassTypeChoice MassTypeChoiceOfGlobals();

}  // namespace qv
