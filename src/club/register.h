// The club's own records: handicaps, events, assets, contacts and the club
// details, and the function that puts them into the program's registry.
#pragma once

namespace qv {

// Collected by registerQVale4().
void registerClub();

}  // namespace qv
