// A transaction for the life of a scope: it rolls back unless committed.
//
//   db::Transaction tx({&MBR, &MPH});
//   if (tx.begun() != 0) return ...;     // 32 when another station held it
//   ... add/put/erase ...
//   if (int rc = tx.commit()) return rc;  // a failed commit has rolled back
//
// A logical thread never yields while one is open (the scheduler asserts it),
// so nothing between begin and commit may show a window; only a transaction
// kept over its owner's waits (db::keepOpen, a pass's) stays open across them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runtime/db/file.h"

namespace qv::db {

class Transaction {
 public:
  Transaction(std::initializer_list<FileHandle*> files, int waitSeconds = 2)
      : Transaction(std::vector<FileHandle*>(files), waitSeconds) {}
  Transaction(const std::vector<FileHandle*>& files, int waitSeconds = 2) : rc_(begin(files, waitSeconds)) {
    open_ = rc_ == 0;
    serial_ = transactionSerial();
  }
  ~Transaction() {
    if (open()) rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // The code of the begin: 0 when the transaction is open.
  int begun() const { return rc_; }
  // Still the open transaction: one kept over its owner's waits may have
  // been committed meanwhile on its behalf (db::commitKeptUnless).
  bool open() const { return open_ && transactionSerial() == serial_; }
  int commit() {
    if (!open()) return rc_ ? rc_ : static_cast<int>(NotOpen);
    open_ = false;
    return db::commit();
  }
  int rollback() {
    if (!open()) return 0;
    open_ = false;
    return db::rollback();
  }

 private:
  int rc_ = 0;
  bool open_ = false;
  std::uint64_t serial_ = 0;
};

// The reads of a stretch of work that does not yield (a tick of a pass)
// on one file under one read lock, taken at the start and dropped at the
// end of the scope: each read on its own would take and drop the file's
// lock, with the system calls that go with it, every time. Nothing in the
// span writes the file. When the file is in the open transaction, or its
// lock cannot be had at once, the span does nothing and each read waits
// for the file on its own as usual.
struct Database;

class ReadSpan {
 public:
  explicit ReadSpan(FileHandle& f);
  ~ReadSpan();
  ReadSpan(const ReadSpan&) = delete;
  ReadSpan& operator=(const ReadSpan&) = delete;
  bool holding() const { return db_ != nullptr; }

 private:
  Database* db_ = nullptr;
};

}  // namespace qv::db
