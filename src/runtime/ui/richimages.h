// Pictures a rich text names (<img src> in a letter body, which anyone who
// may change the letters writes). The text engine would read such a file
// whatever it is: a named pipe holds the program for good, /dev/zero fills
// the memory. So every rich text is held in a GuardedTextDocument, which
// reads the files its text names (pictures, style sheets) only through
// base::readPlainFile: a plain file of at most kMaxRichImageBytes, else the
// picture is left out.
#pragma once
#include <QTextDocument>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::ui {

inline constexpr std::size_t kMaxRichImageBytes = std::size_t(16) << 20;

class GuardedTextDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// The pictures the rich text html names that are left out, each with why:
// "name (why)".
std::vector<std::string> richImagesLeftOut(std::string_view html);

}  // namespace qv::ui
