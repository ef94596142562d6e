/*
 * Maps drive letters to host folders through a table of 26 slots, where an empty folder means the
 * letter is unmapped. load fills the slots from a settings section, and later lookups by letter go
 * through slot and drive, so case doesn't matter. resolve turns a drive text into a host path and
 * locate goes back from path to letter; free space and writability are measured anew on each call.
 */
#include "runtime/base/drives.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "runtime/base/folderlist.h"
#include "runtime/base/infolder.h"
#include "runtime/base/ini.h"

namespace qv::base {

namespace {

int slot(char letter) {
  // toupper is undefined for a negative char, hence the cast.
  const int c = std::toupper(static_cast<unsigned char>(letter));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

}  // namespace

std::string_view belowDrive(std::string_view text) {
  // The first two characters are dropped unchecked; resolve tests for the colon first.
  std::string_view rest = text.size() >= 2 ? text.substr(2) : std::string_view();
  while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
  return rest;
}

DriveTable DriveTable::load(std::string_view iniFile, std::string_view section) {
  DriveTable t;
  const IniSection keys(iniFile, section);
  for (char c = 'A'; c <= 'Z'; ++c) {
    const std::string key(1, c);
    Drive d;
    d.folder = keys.get(key);
    // Without a folder the letter's other keys are ignored.
    if (d.folder.empty()) continue;
    d.removable = keys.getInt(key + ".Removable", 0) != 0;
    // A negative capacity becomes 0, which means no limit.
    d.capacity = std::max(0LL, keys.getInt(key + ".Capacity", 0));
    t.set(c, std::move(d));
  }
  return t;
}

void DriveTable::set(char letter, Drive d) {
  if (const int i = slot(letter); i >= 0) drives_[static_cast<std::size_t>(i)] = std::move(d);
}

const Drive& DriveTable::drive(char letter) const {
  // Static, so the reference returned for a non-letter stays valid.
  static const Drive none;
  const int i = slot(letter);
  return i < 0 ? none : drives_[static_cast<std::size_t>(i)];
}

int DriveTable::GetDriveTypeA(char letter) const {
  const Drive& d = drive(letter);
  if (d.folder.empty()) return DriveUnmapped;
  return d.removable ? DriveRemovable : DriveFixed;
}

long long DriveTable::freeSpace(char letter) const {
  const Drive& d = drive(letter);
  if (d.folder.empty() || !folderExists(d.folder)) return 0;
  long long free = base::freeSpace(d.folder);
  if (free < 0) return 0;
  // With capacity 1457664 and 1000000 bytes in the folder, at most 457664 is free; an overfull
  // folder gives 0.
  if (d.capacity > 0) free = std::min(free, std::max(0LL, d.capacity - folderBytes(d.folder)));
  return free;
}

bool DriveTable::probe(char letter) const {
  const Drive& d = drive(letter);
  return !d.folder.empty() && folderExists(d.folder) && folderWritable(d.folder);
}

bool DriveTable::resolve(std::string_view text, std::string& host) const {
  if (text.size() < 2 || text[1] != ':') return false;
  const Drive& d = drive(text[0]);
  if (d.folder.empty()) return false;
  // Its parts as every name below a folder is taken (infolder.h).
  std::vector<std::string> parts;
  // On every false return host is left untouched.
  if (!partsBelow(belowDrive(text), parts)) return false;
  std::string rest;
  for (const std::string& part : parts) rest += "/" + part;
  std::string root = d.folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  host = rest.empty() ? root : resolveName(root + rest);
  return true;
}

bool DriveTable::locate(std::string_view host, char& letter, std::string& rest) const {
  std::string h(host);
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  std::size_t best = 0;
  for (int i = 0; i < 26; ++i) {
    std::string f = drives_[static_cast<std::size_t>(i)].folder;
    if (f.empty()) continue;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    // The slash test keeps /srv/backups2 out of a drive at /srv/backups.
    const bool inside = h == f || (h.size() > f.size() && h.compare(0, f.size(), f) == 0 && h[f.size()] == '/');
    // On equal lengths the later letter wins.
    if (!inside || f.size() < best) continue;
    best = f.size();
    letter = static_cast<char>('A' + i);
    rest = h.substr(f.size());
  }
  if (best == 0) return false;
  for (char& c : rest)
    if (c == '/') c = '\\';
  // With E at /srv/backups, /srv/backups/BACKUP gives E and \BACKUP\.
  if (rest.empty() || rest.back() != '\\') rest += '\\';
  return true;
}

}  // namespace qv::base
