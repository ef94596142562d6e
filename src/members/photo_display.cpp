// Win_PhotoDisplay, and the picture helpers the member form shares with it.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

#include "common/globals.h"
#include "data/members.h"
#include "data/use.h"
#include "members/memberform.h"
#include "members/photo.h"
#include "runtime/db/file.h"
#include "runtime/picture/pictures.h"
#include "runtime/ui/window.h"

namespace qv {

// Turns a member's stored photo path into a picture scaled to a window area, and a chosen file
// into the path to store. showPhoto resolves the path with photoFile, measures the file, lets
// fitPicture scale that size and places the image control by the result. Win_PhotoDisplay calls it
// once its window is open and reads no record itself, so the member must already be in the
// thread's record. A check on e-mail addresses stands beside these helpers.
FittedSize fitPicture(int areaWidth, int areaHeight, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // Whole units, rounded to the nearest: the windowing layer places
  // controls in whole dialog units.
  auto scaled = [](long long a, long long b, long long c) {
    return static_cast<int>((a * b + c / 2) / c);
  };
  // Full width is tried first: a 400 by 300 picture in a 150 by 100 area gets height 113, which is
  // too tall, so the height becomes 100 and the width 133.
  int h = scaled(areaWidth, height, width);
  int w = areaWidth;
  if (h > areaHeight) {
    w = scaled(areaHeight, w, h);
    h = areaHeight;
  }
  return {w, h};
}

bool plausibleEmail(std::string_view address) {
  std::string upper(address);
  while (!upper.empty() && upper.back() == ' ') upper.pop_back();
  // The unsigned char parameter keeps toupper defined for characters above 127.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static const std::regex pattern("^[-A-Z0-9._]+@([-A-Z0-9._]+.)+[A-Z][A-Z][A-Z]?[A-Z]?$");
  return std::regex_match(upper, pattern);
}

std::string photoPathToStore(const std::string& chosen, const std::string& dataFolder) {
  namespace fs = std::filesystem;
  if (dataFolder.empty()) return chosen;
  std::error_code ec;
  fs::path folder = fs::weakly_canonical(fs::path(dataFolder), ec);
  fs::path file = fs::weakly_canonical(fs::path(chosen), ec);
  if (ec) return chosen;
  fs::path rel = file.lexically_relative(folder);
  // An empty result means the two paths share no root, and a leading ".." that the file lies
  // outside the folder. With data folder /club, /club/photos/a.jpg becomes .\photos\a.jpg.
  if (rel.empty() || *rel.begin() == "..") return chosen;
  std::string out = ".";
  for (const auto& part : rel) out += "\\" + part.string();
  return out;
}

std::string photoFile(std::string_view stored) {
  std::string path(stored);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (path.empty()) return path;
  std::replace(path.begin(), path.end(), '\\', '/');
  // A stored path is relative to the data folder, the program's working
  // folder.
  if (path.front() != '/' && !db::dataFolder().empty()) path = db::dataFolder() + "/" + path;
  return path;
}

void showPhoto(ui::Window& w, std::string_view region, std::string_view image, std::string_view stored) {
  w.waitCursor(true);
  std::string file = photoFile(stored);
  pictures::PictureSize natural = pictures::pictureSize(file);
  const ui::Rect& area = w[region].at();
  ui::Control& img = w[image];
  FittedSize fit = fitPicture(area.width, area.height, natural.width, natural.height);
  img.icon(natural.width > 0 ? file : std::string());
  // Stretching fills the control whatever its shape, so the proportions rest on the fitted size
  // set next.
  img.imageMode(ui::ImageMode::Stretched);
  img.at(area.x + 1, area.y + 1, fit.width, fit.height);
  w.waitCursor(false);
}

void Win_PhotoDisplay(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  ui::Window w("Win_PhotoDisplay", "Image", ui::WindowKind::Window);
  w.resizable(true);
  w.region("?REGION1").at(4, 4, 150, 100);
  w.image("?IMAGE1", "").at(5, 5, 0, 0);
  w.string("?GLO:MULTIUSESTRG", GLO.MULTIUSESTRG, "@s50").at(4, 108, 150, 10);
  w.button("?CLOSE", "Cl&ose").at(120, 122, 34, 14);
  w.role(ui::WindowRole::Form);
  if (!w.open()) return;
  showPhoto(w, "?REGION1", "?IMAGE1", MBR.PHOTOIMAGEPATH.str());
  w.select("?CLOSE");
  while (auto e = w.accept()) {
    if (e.accepted("?CLOSE")) w.close();
  }
  GLO.MULTIUSESTRG = "";
}

}  // namespace qv
