// All the pictures of one letter, report or window together stay within a
// budget: each is under its own caps, but thirty different pictures just
// under the pixel cap would take gigabytes once decoded. Past the budget
// the rest are left out and named.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/picture/pictures.h"
#include "runtime/picture/richimages.h"
#include "support/layoutcheck.h"

namespace qv::pictures {
namespace {

namespace fs = std::filesystem;

class Budget : public ::testing::Test {
 protected:
  void SetUp() override {
    test::installedFontMetrics();
    dir_ = fs::temp_directory_path() / ("qvbudget" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // `count` different files (copies) of one picture of width x height.
  std::vector<std::string> pictures(int count, int width, int height, const char* stem) {
    const std::string first = (dir_ / (std::string(stem) + "0.png")).string();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    EXPECT_TRUE(img.save(QString::fromStdString(first)));
    std::vector<std::string> out{first};
    for (int i = 1; i < count; ++i) {
      out.push_back((dir_ / (std::string(stem) + std::to_string(i) + ".png")).string());
      fs::copy_file(first, out.back());
    }
    return out;
  }
  static std::string html(const std::vector<std::string>& files) {
    std::string h = "<p>Dear member</p>";
    for (const std::string& f : files) h += "<img src=\"" + f + "\">";
    return h;
  }
  fs::path dir_;
};

TEST_F(Budget, PastTheCountOrTheBytesTheRestAreLeftOutAndNamed) {
  // 4,800 x 4,800 is under the 24,000,000-pixel cap of one picture and
  // takes 92 MB decoded: two fit in 256 MB.
  const std::vector<std::string> large = pictures(30, 4800, 4800, "large");
  std::vector<std::string> out = richImagesLeftOut(html(large));
  ASSERT_EQ(out.size(), 28u);
  EXPECT_EQ(out.front(), large[2] + " (the pictures together would take more than 256 MB)");
  // A picture named again is counted once.
  EXPECT_EQ(richImagesLeftOut(html({large[0], large[1], large[0], large[1]})), std::vector<std::string>{});

  const std::vector<std::string> small = pictures(kBudgetPictures + 3, 8, 8, "small");
  out = richImagesLeftOut(html(small));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out.back(), small.back() + " (more than 64 pictures together)");

  // A report's or window's pictures, read one by one.
  PictureBudget budget;
  int shown = 0;
  for (const std::string& f : large) shown += loadPicture(f, &budget).isNull() ? 0 : 1;
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(budget.leftOut().size(), 28u);
}

// The letter form's text engine lays the letter out in a child process
// whose memory is held to 1.5 GB: only the pictures within the budget are
// decoded, every other is left out (a blank the size of a pixel), and the
// engine never runs out of memory.
TEST_F(Budget, ALettersThirtyLargePicturesAreNotAllDecoded) {
  const std::vector<std::string> large = pictures(30, 4800, 4800, "letter");
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer maps terabytes of shadow beforehand: under it
    // only the count below holds the engine to the budget.)
    const rlimit most{3ul << 29, 3ul << 29};
    ::setrlimit(RLIMIT_AS, &most);
#endif
    GuardedTextDocument doc;
    int decoded = 0;
    for (const std::string& f : large) {
      const QImage img =
          doc.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(f))).value<QImage>();
      if (img.width() == 4800) ++decoded;
    }
    ::_exit(decoded == 2 ? 0 : 10 + decoded);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) - 10) << " pictures decoded";
}

}  // namespace
}  // namespace qv::pictures
