// Pictures named by windows: found without a screen, their natural size
// read from the file, compiled-in ones by "~name", a changed file seen.
#include "runtime/picture/pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qv::pictures {
namespace {

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qvpicXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string save(const std::string& name, int width, int height, const char* format) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(img.save(QString::fromStdString(path), format));
    return path;
  }
  std::string dir_;
};

TEST_F(Pictures, NaturalSizeWithoutAScreen) {
  const std::string png = save("Photo.png", 40, 30, "PNG");
  const std::string jpg = save("member.jpg", 120, 160, "JPG");
  std::ofstream(dir_ + "/notes.jpg") << "not a picture";
  struct Case {
    std::string name;
    PictureSize size;
  } cases[] = {
      {png, {40, 30}},
      {dir_ + "/PHOTO.PNG", {40, 30}},  // whatever the case of the name
      {jpg, {120, 160}},
      {"~exit.ico", {32, 32}},          // compiled in
      {"~EXIT.ICO", {32, 32}},
      {dir_ + "/zoom.ico", {32, 32}},   // no such file: our own picture of that name
      {"", {}},
      {dir_ + "/missing.jpg", {}},
      {dir_ + "/notes.jpg", {}},        // no picture: size zero, nothing shown
      {"~nosuch.ico", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pictureSize(c.name), c.size);
  }
  EXPECT_TRUE(pictureSize("").empty());
}

TEST_F(Pictures, AChangedFileHasANewStamp) {
  const std::string path = save("photo.png", 10, 10, "PNG");
  const PictureStamp before = pictureStamp(path);
  EXPECT_EQ(before.path, path);
  EXPECT_EQ(pictureStamp(path), before);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  save("photo.png", 20, 25, "PNG");
  EXPECT_NE(pictureStamp(path), before);
  EXPECT_EQ(pictureSize(path), (PictureSize{20, 25}));
  EXPECT_EQ(pictureStamp("~exit.ico").path, ":/exit.ico");
  EXPECT_EQ(pictureStamp("~exit.ico").bytes, -1);
}

}  // namespace
}  // namespace qv::pictures
