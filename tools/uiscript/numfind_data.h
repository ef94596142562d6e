// The data a free-number utility script starts from, made by a script step:
//   start NumfindData 2:Brown:Bob 5:Smith:Sue:0
// writes Members2.tps with those members (number:last[:first[:active]])
// and the delivered dummy.tps into the working folder.
#pragma once

namespace qv::demo {

void registerNumfindData();

}  // namespace qv::demo
