// The QFont for a report font, sized in thousandths of an inch per pixel
// (the painters scale from there to the device).
#pragma once
#include <QFont>

#include "runtime/report/layout.h"

namespace qv::report {

QFont toQFont(const Font& f);

}  // namespace qv::report
