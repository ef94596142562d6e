/*
 * Counts the characters of a text, taking plain text as it stands and reading rich text through a
 * document first; lengths are in UTF-16 units.
 */
#include "runtime/ui/typedtext.h"

#include <QString>
#include <QTextDocument>

#include "runtime/picture/richimages.h"

namespace qv::ui {

int typedLength(std::string_view richText) {
  QString source = QString::fromUtf8(richText.data(), static_cast<qsizetype>(richText.size()));
  if (!Qt::mightBeRichText(source)) return static_cast<int>(source.size());
  pictures::GuardedTextDocument doc;
  doc.setHtml(source);
  return static_cast<int>(doc.toPlainText().size());
}

}  // namespace qv::ui
