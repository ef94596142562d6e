// Pictures a rich text names (<img src> in a letter body, which anyone who
// may change the letters writes). The text engine would read such a file
// whatever it is: a named pipe holds the program for good, /dev/zero fills
// the memory. So every rich text is held in a GuardedTextDocument, which
// reads the files its text names (pictures, style sheets) only through
// base::readPlainFile: a plain file of at most kMaxRichImageBytes, else the
// picture is left out. A picture's size is checked before it is decoded
// (readPictureFile), a file the text names more than once (under several
// names) is decoded once, and all the text's pictures together stay within
// a PictureBudget: past it the rest are left out.
#pragma once
#include <QTextDocument>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "runtime/picture/pictures.h"

namespace qv::pictures {

inline constexpr std::size_t kMaxRichImageBytes = std::size_t(16) << 20;

class GuardedTextDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  std::map<std::pair<std::uint64_t, std::uint64_t>, QImage> decoded_;  // by device and inode
  PictureBudget budget_;  // what the text's pictures may take together
};

// The pictures the rich text html names that are left out, each with why:
// "name (why)".
std::vector<std::string> richImagesLeftOut(std::string_view html);

}  // namespace qv::pictures
