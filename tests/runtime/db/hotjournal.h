// Hot journals as a station killed mid-transaction leaves them, and the
// commit-journal name a commit over several files writes at a journal's end.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv::dbtest {

// A station killed in the middle of a transaction that ran `change` (an
// UPDATE of every record): its journal is left hot (and with a one-page
// cache, the file holds changed pages).
inline void crashMidTransaction(const std::string& file, const std::string& change) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(raw, ("PRAGMA cache_size=1; BEGIN; " + change).c_str(), nullptr, nullptr, nullptr);
    char c = 1;
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(std::filesystem::exists(file + "-journal"));
}

// Names a commit journal at the end of a rollback journal, as a commit over
// several files does.
inline void nameCommitJournal(const std::string& journal, const std::string& mj) {
  std::ofstream out(journal, std::ios::binary | std::ios::app);
  auto be = [&](std::uint32_t v) {
    char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.write(b, 4);
  };
  be(0x40000000 / 4096 + 1);
  out.write(mj.data(), std::streamsize(mj.size()));
  std::uint32_t sum = 0;
  for (char c : mj) sum += std::uint32_t(static_cast<signed char>(c));
  be(std::uint32_t(mj.size()));
  be(sum);
  const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  out.write(reinterpret_cast<const char*>(magic), 8);
}

}  // namespace qv::dbtest
