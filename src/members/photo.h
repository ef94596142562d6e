// Showing a member's photo in a window's picture area.
#pragma once
#include <string>
#include <string_view>

namespace qv {

namespace ui {
class Window;
}

// The file a stored photo path names (relative paths are under the data
// folder); "" for a blank path.
std::string photoFile(std::string_view stored);

// Loads the picture into `image` at its natural proportions fitted to the
// area of `region`, its top-left corner just inside the area's; nothing is
// shown for a blank path or a file that is no readable picture.
void showPhoto(ui::Window& w, std::string_view region, std::string_view image, std::string_view stored);

}  // namespace qv
