// Pictures a rich text names are read only when they are plain files of a
// sensible size: a named pipe would hold the program for good, /dev/zero
// would fill its memory.
#include "runtime/ui/richimages.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTextDocument>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/layoutcheck.h"

namespace qv::ui {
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

TEST_F(RichImages, APlainPictureIsReadAndEveryOtherIsNamedWithWhy) {
  const std::string plain = (dir_ / "logo.png").string();
  { std::ofstream(plain) << "picture bytes"; }
  const std::string html = "<p>Dear member</p><img src=\"" + plain + "\"><img src=\"" + pipe_ +
                           "\"><img src=\"/dev/zero\"><img src=\":/icons/none.png\">";
  EXPECT_EQ(richImagesLeftOut(html),
            (std::vector<std::string>{pipe_ + " (not a plain file)", "/dev/zero (not a plain file)"}));
  GuardedTextDocument doc;
  EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(plain)))
                .toByteArray()
                .toStdString(),
            "picture bytes");
}

}  // namespace
}  // namespace qv::ui
