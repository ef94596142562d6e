// The data a club records script starts from, made by a script step before
// the program starts:
//   start ClubRecordsData asset:Mower:100.00:80.00:20240601 user:MARY:Secret1:3
// asset:DESCRIPTION:COST:VALUE[:BOUGHT] (BOUGHT as YYYYMMDD, 0 or none for no
// date), user:NAME:PASSWORD:LEVEL (a user who can log on, password protection
// as it stands).
#pragma once

namespace qv::demo {

void registerClubRecordsData();

}  // namespace qv::demo
