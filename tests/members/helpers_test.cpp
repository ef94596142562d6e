/*
 * Checks three helpers of the member form by plain values: fitting a picture into a box, the
 * e-mail pattern and the stored form of a photo path.
 */
#include <gtest/gtest.h>

#include "members/memberform.h"

namespace qv {
namespace {

TEST(FitPicture, FillsTheWidthUnlessTheHeightOverflows) {
  struct Case {
    int w, h, fitW, fitH;
  };
  // In a box of 150 by 100, 400x200 takes the full width and becomes 75 high; 100x400 would become
  // 600 high, so the height of 100 decides and the width is 25.
  for (const Case& c : {Case{400, 200, 150, 75}, Case{100, 400, 25, 100}, Case{150, 100, 150, 100}, Case{0, 0, 0, 0}}) {
    FittedSize f = fitPicture(150, 100, c.w, c.h);
    EXPECT_EQ(f.width, c.fitW) << c.w << "x" << c.h;
    EXPECT_EQ(f.height, c.fitH) << c.w << "x" << c.h;
  }
}

TEST(PlausibleEmail, IsAdvisoryPatternOfTheForm) {
  EXPECT_TRUE(plausibleEmail("mary@example.nz"));
  EXPECT_TRUE(plausibleEmail("mary.smith@mail.example.com  "));
  EXPECT_FALSE(plausibleEmail("mary.example.nz"));
  EXPECT_FALSE(plausibleEmail("mary@example.n"));
  EXPECT_FALSE(plausibleEmail("mary@.nz"));
}

TEST(PhotoPath, IsKeptRelativeBelowTheDataFolder) {
  EXPECT_EQ(photoPathToStore("/data/club/Images/0012.jpg", "/data/club"), ".\\Images\\0012.jpg");
  EXPECT_EQ(photoPathToStore("/home/me/pic.jpg", "/data/club"), "/home/me/pic.jpg");
}

}  // namespace
}  // namespace qv
