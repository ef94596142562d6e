// The QFont for a report font, sized in thousandths of an inch per pixel
// (the painters scale from there to the device).
#pragma once
#include <QFont>
#include <QStringList>
#include <string_view>

#include "runtime/report/layout.h"

namespace qv::report {

QFont toQFont(const Font& f);

// The installed families that show a face a layout or a window names
// (Arial, Tahoma, Times New Roman, ...): its stand-in, then DejaVu behind it
// for a machine without the stand-in.
QStringList installedFamilies(std::string_view face);

}  // namespace qv::report
