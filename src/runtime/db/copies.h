// Copies of data files that are made again only when their file changed:
// the safety copies a clean close leaves in .\datacopy.
//
// A copy is its file's bytes as last committed (copyInto). Made again from
// a file nobody changed since, into a copy nobody touched since, it would
// hold the same bytes; so a note is kept of what each copy was taken from
// and what the copy was once made, and a copy both still match is left as
// it is. Each side is known by its device, inode, size and modification and
// change times (the change time moves with every write, a copy over it, a
// change of its mode or times, and no program can set it back), the file
// by its header's change counter besides, read under its read lock. A note
// is taken only when the copy's change time lies after the file's last
// change by the clock that stamped both (a change within the same tick of
// a coarse clock would not move it); when anything cannot be told, the copy
// is made.
//
//   std::map<std::string, db::CopyTaken> notes = db::readCopiesTaken(folder);
//   db::refreshCopyInto("members2.tps", folder, "members2.tps", "datacopy/members2.tps", notes["members2.tps"]);
//   db::writeCopiesTaken(folder, notes, base::newFileMode("datacopy/copied-from"));
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qv::db {

struct CopyTaken {
  struct Stamp {
    std::uint64_t dev = 0, ino = 0;
    std::int64_t size = -1, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp source, copy;
  std::int64_t counter = -1;  // the source's header change counter
  bool known() const { return copy.size >= 0 && source.size >= 0 && counter >= 0; }
};

// copyInto (file.h), unless `taken`, the note of the copy made there last,
// says the copy still holds the file as it stands (0, *kept set, nothing
// written). `taken` then notes the copy now there, or nothing where that
// cannot be told (the next refresh makes the copy).
int refreshCopyInto(std::string_view source, int folder, std::string_view leaf, std::string_view target,
                    CopyTaken& taken, bool* kept = nullptr);

// The name of the notes' file in the copies' folder.
inline constexpr const char* kCopiesTaken = "copied-from";

// The notes of the copies in the folder the descriptor holds (its file
// kCopiesTaken, read only when it is a plain file there); none when it
// cannot be read.
std::map<std::string, CopyTaken> readCopiesTaken(int folder);
// Writes them anew there with the permission bits `mode`, whole or not at
// all (not synced: notes lost only cost copies made again); 0 or errno.
int writeCopiesTaken(int folder, const std::map<std::string, CopyTaken>& notes, unsigned mode);

}  // namespace qv::db
