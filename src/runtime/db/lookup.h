// Look-ups of one file by a key for values that come in the key's order
// (the member holding each number of a rising list): the file is read once,
// onward in that order, a batch of rows per statement, instead of one
// search per value; and only the fields the caller names are read.
//
//   db::OrderedLookup holder(MBRX, Members2::MEMBERNUMBERKEY, {"LastName", "FirstName", "Active"});
//   MBRX.MemberNumber = n;       // rising from one call to the next
//   int rc = holder.get();       // as db::get: 0, 35 when none, or an error
//
// A found record's key fields and the named fields are read into the
// buffer; its other fields are left as they were. A value lower than the
// last one asked reads again from it. No statement stays open between
// calls, and a write to the file in this process makes the next call read
// afresh.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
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
  struct Row;
  int fetch(const std::vector<KeyValue>& from);
  void take(const Row& r);

  FileHandle& f_;
  int key_ = -1;
  std::vector<int> fields_;  // read: the key's parts and the named fields
  std::vector<Row> rows_;    // the batch (its first count_), from rows_[next_] on not yet passed
  std::size_t count_ = 0, next_ = 0;
  std::vector<KeyValue> asked_;  // the values of the last call
  std::size_t batch_ = 8;    // rows per statement: grows while the walk goes on
  bool ended_ = false;       // the batch holds the last rows of the file
  bool valid_ = false;
  const void* database_ = nullptr;
  std::uint64_t changes_ = 0;
};

}  // namespace qv::db
