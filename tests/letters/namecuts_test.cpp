// Every line of the letters subsystem that cuts a member's name, over
// names whose first letter takes two bytes in UTF-8: the initial and the
// cut are whole characters.
#include <gtest/gtest.h>

#include <string>

#include "data/csvfiles.h"
#include "data/members.h"
#include "letters/csvrecords.h"
#include "letters/labelgeometry.h"
#include "letters/letterlines.h"

namespace qv {
namespace {

Members2 member(const char* first, const char* last) {
  Members2 m;
  m.FirstName = first;
  m.LastName = last;
  m.SALUTATION = "Mr";
  return m;
}

struct Names {
  const char *first, *last, *initialled;  // "É. Ørsted"
};
constexpr Names kNames[] = {
    {"Émile", "Ørsted", "É. Ørsted"}, {"Øyvind", "Ābele", "Ø. Ābele"}, {"Āria", "Émond", "Ā. Émond"}};

TEST(NameCuts, LabelsBadgesLettersAndMergeRecordsTakeTheWholeInitial) {
  for (const Names& n : kNames) {
    SCOPED_TRACE(n.first);
    const Members2 m = member(n.first, n.last);
    const std::string titled = std::string("Mr ") + n.initialled;
    bool untitled = false;
    EXPECT_EQ(badgeNameLine(m, BadgeName::Initial, untitled), n.initialled);
    EXPECT_EQ(badgeNameLine(m, BadgeName::Title, untitled), titled);
    EXPECT_EQ(mailingNameLine(m, 2, false, untitled), titled);
    EXPECT_EQ(mailingNameLine(m, 4, false, untitled), n.initialled);
    EXPECT_EQ(letterRunLines(m, LetterFormat::Title, true, false).name, titled);
    EXPECT_EQ(letterRunLines(m, LetterFormat::Title, false, false).name, n.initialled);
    EXPECT_EQ(csvexport::FormattedName(m, "2"), n.initialled);
    MER rec;
    csvexport::FillMergeRecord(rec, m, std::nullopt);
    EXPECT_EQ(rec.NAMEFORMAT2.str(), titled);
  }
}

TEST(NameCuts, LongNamesAreCutBetweenCharacters) {
  // 39 characters and then É: the 40-character label line ends on it whole.
  Members2 m = member("Ann", "Lee");
  m.AltAddressName = std::string(39, 'x') + "ÉØĀ";
  bool untitled = false;
  EXPECT_EQ(mailingNameLine(m, 4, false, untitled), std::string(39, 'x') + "É");
}

}  // namespace
}  // namespace qv
