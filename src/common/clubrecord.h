// The club's details record: the one record of ClubData, read by every
// report, invoice and letter that prints the club's address or GST number.
//
//   auto& CLB = use<ClubData>(t);
//   if (ReadClubRecord(CLB) == ClubRead::Failed) ui::message(db::errorText(...));
//
// The file is opened shared for the moment of the read and closed again
// (unless the thread had it open already): a deny-write open would fail
// whenever another station has the file open, and the report would then
// print a blank GST line without a word.
#pragma once

#include "data/club.h"
#include "runtime/db/file.h"

namespace qv {

enum class ClubRead {
  Read,    // the record is in the buffer
  None,    // no file, or an empty one: the buffer is cleared
  Failed,  // the file holds a record that could not be read (the layer's last error says why); buffer cleared
};

// Reads the file's one record (the first there is) into CLB's buffer.
ClubRead ReadClubRecord(db::File<ClubData>& CLB);

}  // namespace qv
