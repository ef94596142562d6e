// The security test every protected action makes: the logged-on user's
// level (GLO:AccessLevel, 0 with password protection off) against the
// highest level the action allows; a lower number means more rights.
#pragma once

namespace qv {

// "Option not authorized at your security level".
void ShowNotAuthorised();
// True (after ShowNotAuthorised) when the user's level is above `limit`.
bool RefusedAtLevel(double limit);

// Whether the logged-on user may change the program's tables (member types,
// categories, revenue items ...: level 2.0 or lower); otherwise the security
// message has been shown.
bool MayMaintain();

}  // namespace qv
