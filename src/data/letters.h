// Letter and invoice templates (Letters) and label stock layouts (Labels).
//
// Keys fold letter case. A key is optional (no entry for a record whose key
// parts are all zero or blank) unless declared with db::IncludeBlank.
#pragma once
#include <cstdint>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv {

// Characters the letter body memo holds. The body is kept as the rich text
// (HTML subset) the editor writes, so the memo must hold the markup around
// the 3,600 characters a user may type; the typed limit is checked by the
// letter form. Even with every character formatted differently the markup
// stays well below this.
inline constexpr int kLetterBodyWidth = 1 << 20;

// Letter and invoice templates.
struct Letters {
  QV_DB_RECORD(Letters, "LTR", "letters.tps");
  QV_FIELD(LetterType, base::FixedText<30>);         // the template's description
  QV_FIELD(SPARESTRG1, base::FixedText<30>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<15>);         // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_MEMO(LetterBody, kLetterBodyWidth);
  QV_KEY(LETTERTYPEKEY, db::Primary, "LetterType");
};

// Layouts of label stock (page and pitch in centimetres, margins in millimetres).
struct Labels {
  QV_DB_RECORD(Labels, "LAB", "labels.tps");
  QV_FIELD(LabelType, base::FixedText<60>);
  QV_FIELD(PAGEWIDTH, base::Dec<5, 2>);
  QV_FIELD(PAGEHEIGHT, base::Dec<5, 2>);
  QV_FIELD(LABELWIDTH, base::Dec<5, 2>);             // pitch across
  QV_FIELD(LABELHEIGHT, base::Dec<5, 2>);            // pitch down
  QV_FIELD(TOPMARGIN, base::Dec<5, 2>);
  QV_FIELD(LEFTMARGIN, base::Dec<5, 2>);
  QV_FIELD(FONTSIZE, std::uint8_t);
  QV_FIELD(SPARESTRG, base::FixedText<20>);          // spare
  QV_FIELD(SPAREDEC1, base::Dec<5, 2>);              // spare
  QV_FIELD(SPAREDEC2, base::Dec<5, 2>);              // spare
  QV_FIELD(SPAREBYTE1, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE2, std::uint8_t);                // spare
  QV_KEY(Type, db::Primary, "LabelType");
};

}  // namespace qv
