// Checks of what the user typed into a form's fields.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// The name check of the reference forms when OK gets the focus: at an
// apostrophe in `name` (as the field holds it, padded), the "Disallowed
// character..." box naming `what` ("Type", "Category", "Item"). True when
// the name was refused; the caller then blanks it and moves the focus there.
bool RefusedApostrophe(std::string_view name, std::string_view what);

// A field's text as a fixed-width field shows it: blank-padded to `width`
// characters.
std::string Padded(std::string_view text, std::size_t width);

}  // namespace qv
