// The calculator of the receipt windows and browses. The program is the
// station's own choice (entry "Program" of section "Calculator" in
// StationSettingsFile()), else the first calculator installed on the
// system (gnome-calculator, kcalc, galculator, qalculate-gtk, xcalc, on
// PATH or in /usr/bin). A program whose real path lies in the data folder
// is never run, whoever names it.
#pragma once
#include <string>

#include "common/station.h"

namespace qv {

// The real path of the calculator to start; "" when there is none.
std::string CalculatorProgram();
// Starts it without waiting; nothing is said when there is none or it
// cannot be started.
void StartCalculator();

}  // namespace qv
