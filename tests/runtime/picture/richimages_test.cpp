// Pictures a rich text names are read only when they are plain files of a
// sensible size: a named pipe would hold the program for good, /dev/zero
// would fill its memory.
#include "runtime/picture/richimages.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/layoutcheck.h"

namespace qv::pictures {
namespace {

namespace fs = std::filesystem;

class RichImages : public ::testing::Test {
 protected:
  void SetUp() override {
    test::installedFontMetrics();  // the text engine needs the program's fonts
    dir_ = fs::temp_directory_path() / ("qvrich" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    pipe_ = (dir_ / "photo.png").string();
    ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string pipe_;
};

// Asked by the text engine itself, as it lays a text out, in a child
// process that a hang (20 s) or a runaway read (1 GB) ends.
TEST_F(RichImages, TheTextEngineLeavesOutAPipeAndAnEndlessFile) {
  for (const std::string& name : {pipe_, std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(20);
      const rlimit most{1ul << 30, 1ul << 30};
      ::setrlimit(RLIMIT_AS, &most);
      GuardedTextDocument doc;
      const QVariant got =
          doc.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(name)));
      ::_exit(got.toByteArray().isEmpty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by signal " << WTERMSIG(status);
  }
}

// A picture is decoded only when its header shows a size the program can
// hold (a small file can decode to gigabytes), and one file named under
// several names in a letter is decoded once.
TEST_F(RichImages, APlainPictureIsReadOnceAndEveryOtherIsNamedWithWhy) {
  const std::string plain = (dir_ / "logo.png").string(), huge = (dir_ / "huge.png").string();
  QImage small(4, 3, QImage::Format_RGB32);
  small.fill(Qt::red);
  ASSERT_TRUE(small.save(QString::fromStdString(plain)));
  QImage big(5500, 5500, QImage::Format_Mono);
  big.fill(0);
  ASSERT_TRUE(big.save(QString::fromStdString(huge)));
  fs::create_directories(dir_ / "again");
  const std::string again = (dir_ / "again" / ".." / "logo.png").string();
  const std::string html = "<p>Dear member</p><img src=\"" + plain + "\"><img src=\"" + pipe_ +
                           "\"><img src=\"/dev/zero\"><img src=\":/icons/none.png\"><img src=\"" + huge + "\">";
  EXPECT_EQ(richImagesLeftOut(html),
            (std::vector<std::string>{pipe_ + " (not a plain file)", "/dev/zero (not a plain file)",
                                      huge + " (larger than 24000000 pixels)"}));
  GuardedTextDocument doc;
  const auto image = [&](const std::string& name) {
    return doc.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(name))).value<QImage>();
  };
  const QImage first = image(plain), second = image(again);
  EXPECT_EQ(first.size(), QSize(4, 3));
  EXPECT_EQ(first.cacheKey(), second.cacheKey()) << "decoded twice";
  EXPECT_EQ(image(huge).size(), QSize(1, 1));
}

}  // namespace
}  // namespace qv::pictures
