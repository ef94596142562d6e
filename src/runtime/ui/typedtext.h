// What a user typed into a rich-text control: the characters of its text
// without the formatting around them.
#pragma once
#include <string_view>

namespace qv::ui {

// Characters of the text (HTML as the editor writes it, or plain text), a
// line break counting as one; the formatting counts nothing.
int typedLength(std::string_view richText);

}  // namespace qv::ui
