// Many look-ups of one file by a key (the member holding each number of a
// list): the file is read once, in its own order and for the key and the
// fields the caller names only, and each look-up is then a search in
// memory, instead of a search of the file's key and a read of its whole
// record every time.
//
//   db::OrderedLookup holder(MBRX, Members2::MEMBERNUMBERKEY, {"LastName", "FirstName", "Active"});
//   MBRX.MemberNumber = n;
//   int rc = holder.get();       // as db::get: 0, 35 when none, or an error
//
// A found record's named fields are read into the buffer as db::get would
// read them, and its key fields as the key holds them; its other fields
// are left as they were. No statement stays open between calls. A write to the file in this
// process makes the next call read the file again; what other stations
// write meanwhile is not seen, so it suits a file nobody else changes (a
// copy the program made for itself).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/db/file.h"

namespace qv::db {

class OrderedLookup {
 public:
  OrderedLookup(FileHandle& f, const KeyDecl& key, std::initializer_list<std::string_view> fields);
  ~OrderedLookup();
  OrderedLookup(const OrderedLookup&) = delete;
  OrderedLookup& operator=(const OrderedLookup&) = delete;

  // The first record, in the key's order, whose key parts equal the buffer's.
  int get();

 private:
  struct Row {
    std::int64_t pos = 0, rowver = 0;
    std::size_t at = 0;  // its place in the file's order: its cells are the at-th
  };
  int load();
  // A key part of a row: a number, or a text's place in texts_.
  std::string_view text(std::int64_t cell) const;
  int compare(const Row& r, const std::vector<KeyValue>& values) const;
  int compare(const Row& a, const Row& b) const;
  void putCell(std::size_t field, std::size_t cell, void* record) const;
  void take(const Row& r);

  FileHandle& f_;
  int key_ = -1;
  std::vector<int> fields_;  // read: the key's parts, then the named fields
  std::vector<Row> rows_;    // in the key's order
  // Of each row its read fields: a number, or a text's place in texts_ (its
  // offset << 24 | its length); the key's parts as the key compares them,
  // the others as the file holds them.
  std::vector<std::int64_t> cells_;
  std::string texts_;
  std::size_t cursor_ = 0;  // the row the last call found or stopped at
  bool loaded_ = false;
  const void* database_ = nullptr;
  std::uint64_t changes_ = 0;
  void* scratch_ = nullptr;  // a record to turn stored values into key values
};

}  // namespace qv::db
