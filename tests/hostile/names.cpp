#include "hostile/names.h"

#include <unistd.h>

#include "data/club.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "runtime/base/infolder.h"
#include "runtime/base/ini.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/picture/pictures.h"

namespace qv::test {

namespace {

// What the program would show: the file, the layer's text and the system's.
std::string lastText() {
  const db::FileError& e = db::lastError();
  return e.file + ": " + e.text + " " + e.systemText;
}

// A data file opened (made when missing) and written as every procedure
// does, through the record layer.
template <class R>
std::string useDataFile(TempDataFolder&) {
  db::File<R> f;
  int rc = db::open(f);
  if (rc == db::FileNotFound && (rc = db::create(f)) == 0) rc = db::open(f);
  if (rc == 0) {
    rc = db::add(f);
    db::close(f);
  }
  return rc ? lastText() : std::string();
}

template <class R>
void madeBefore(TempDataFolder&) {
  db::File<R> f;
  db::create(f);
  db::releaseIdleConnections();
}

// The data file, its journal and its lock file.
template <class R>
void addDataFile(std::vector<HostileName>& out) {
  const std::string name = db::File<R>().name();
  out.push_back({name, "the record layer", {}, useDataFile<R>});
  out.push_back({name + "-journal", "the record layer", madeBefore<R>, useDataFile<R>});
  out.push_back({name + "-lock", "the record layer", madeBefore<R>, useDataFile<R>});
}

// A settings file read and written back as the programs do.
void addSettings(std::vector<HostileName>& out, const std::string& name) {
  out.push_back({name, "the settings", {}, [name](TempDataFolder& d) {
                   base::readIni(d.file(name), "Club", "Name");
                   const base::FileError e = base::writeIni(d.file(name), "Club", "Name", "Tessmere");
                   return e ? (e.systemText.empty() ? e.describe() : e.systemText) : std::string();
                 }});
}

// The safety copies a clean close takes into the copies' folder.
std::string copyIntoDataCopy(TempDataFolder& d) {
  int folder = -1;
  if (const base::FileError e = base::openOrMakeFolderIn(d.file("datacopy"), folder)) return e.systemText;
  const int rc = db::copyInto("members2.tps", folder, "members2.tps", "datacopy/members2.tps");
  ::close(folder);
  return rc ? lastText() : std::string();
}

void addPicture(std::vector<HostileName>& out, const std::string& name) {
  out.push_back({name, "a picture", {}, [name](TempDataFolder& d) {
                   pictures::PictureFile file;
                   return pictures::readPictureFile(d.file(name), file);
                 }});
}

std::vector<HostileName> qvaleNames() {
  std::vector<HostileName> out;
  addDataFile<Members2>(out);
  addDataFile<MPhones>(out);
  addDataFile<Cats>(out);
  addDataFile<LOG>(out);
  addDataFile<ClubData>(out);
  for (const char* ini : {"tessmere.ini", "QVal.ini", "Numfind.ini"}) addSettings(out, ini);
  out.push_back({"datacopy", "the safety copies", madeBefore<Members2>, copyIntoDataCopy});
  out.push_back({"datacopy/members2.tps", "the safety copies", madeBefore<Members2>, copyIntoDataCopy});
  addPicture(out, "background.png");
  addPicture(out, "Images/photo.jpg");
  return out;
}

}  // namespace

const std::vector<HostileName>& hostileNames() {
  static const std::vector<HostileName> names = qvaleNames();
  return names;
}

}  // namespace qv::test
