// The restore's fixture: the program started on the headless desktop in a
// fresh working folder, with drives mapped to folders, sets made by the
// backup run or written with the set writer, and the restore driven as the
// user drives it.
#pragma once
#include <algorithm>
#include <cstring>

#include "common/globals.h"
#include "common/runtime_setup.h"
#include "runtime/base/ini.h"
#include "runtime/ui/driver.h"
#include "zuvidu/files.h"
#include "zuvidu/restore.h"
#include "zuvidu/zuvidu.h"
#include "zuvidu_fixture.h"

namespace qv::zuvidu::testing {

using Files = std::map<std::string, std::string>;

class Restoring : public testing::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    InstallRuntimeHooks();
    registerRestore();
    base::Clock::set(base::makeDate(3, 1, 2024), base::makeTime(9, 30));
    for (auto d : {"E", "disk1", "disk2", "disk3", "other"}) std::filesystem::create_directory(d);
    mapDrive("E", (dir() / "E").string());
    insert("disk1");
  }
  void TearDown() override {
    base::Clock::reset();
    WorkFolder::TearDown();
  }
  // A staging folder a restore left in `folder` ("BKP236X7-..."), or "".
  static std::string stageLeft(const std::string& folder = ".") {
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind("BKP236X7-", 0) == 0) return e.path().string();
    return {};
  }
  void insert(const std::string& disk, char drive = 'A') { mapDrive(std::string(1, drive), (dir() / disk).string()); }
  void start() {
    fresh();
    const bool first = !std::filesystem::exists("cfg.tps");
    driver().start([](fiber::Thread& t) { zuviduProgram(t, {}); }, "Main");
    if (first) {
      ASSERT_TRUE(driver().answer("Yes"));
    }
  }
  std::string question() const {
    auto* q = driver_->question();
    return q ? q->caption + ": " + q->text : std::string();
  }
  bool asked(std::string_view what) const {
    const auto& a = driver_->asked();
    return std::any_of(a.begin(), a.end(), [&](const std::string& s) { return s.find(what) != std::string::npos; });
  }
  static Files originals() {
    return {{"MEMBERS2.TPS", bytes(130000, 2)}, {"SMALL.TPS", bytes(5000, 3)}, {"EXPORT.CSV", bytes(3072, 4)}};
  }
  static void putAll(const Files& files, const std::string& folder = ".") {
    for (const auto& [n, d] : files) put(folder + "/" + base::lower(n), d);
  }
  // Names with the size and a hash of their bytes (readable when they differ).
  static Files digest(const Files& files) {
    Files out;
    for (const auto& [n, d] : files)
      out[n] = std::to_string(d.size()) + ":" + std::to_string(std::hash<std::string>{}(d));
    return out;
  }
  static Files getAll(const Files& like, const std::string& folder = ".") {
    Files out;
    for (const auto& [n, d] : like) out[n] = get(base::resolveName(folder + "/" + n));
    return digest(out);
  }
  // The set with the real backup run, to drive E (or another fixed drive).
  void backup(bool compress, const std::string& drive = "E") {
    driver().window("Main");
    ASSERT_TRUE(driver().press("?BackupData"));
    driver().window("backform");
    ASSERT_TRUE(driver().press("?OtherDrive"));
    ASSERT_TRUE(driver().set("?OTHERDRIVE", drive));
    ASSERT_TRUE(driver().set("?GLO:PATH", ""));
    if ((GLO.CompressYN == 1) != compress) {
      ASSERT_TRUE(driver().press("?GLO:CompressYN"));
    }
    ASSERT_TRUE(driver().press("?Start"));
    driver().window("BackupProcess");
    ASSERT_TRUE(driver().press("?Continue"));
    ASSERT_EQ(question(), "Done...: The Backup Process is complete.");
    ASSERT_TRUE(driver().answer("OK"));
    ASSERT_TRUE(driver().answer("Stay")) << question();
  }
  // Restore Data, the form filled in, Disk Info, Start.
  void restore(const std::string& drive, const std::string& other = "") {
    driver().window("Main");
    ASSERT_TRUE(driver().press("?RestoreData")) << question();
    ASSERT_TRUE(driver().answer("OK"));
    driver().window("restform");
    if (drive == "A" || drive == "B") {
      ASSERT_TRUE(driver().press("?Drive" + drive));
    } else {
      ASSERT_TRUE(driver().press("?OtherDrive"));
      ASSERT_TRUE(driver().set("?OTHERDRIVE", drive));
    }
    if (!other.empty()) {
      ASSERT_TRUE(driver().tab("?Sheet1", 2));
      ASSERT_TRUE(driver().press("?OtherLocation"));
      ASSERT_TRUE(driver().set("?GLO:OVERRIDEPATH", other));
    }
    ASSERT_TRUE(driver().press("?DiskInfoContinue"));
    driver().window("Win_InformUser");
    ASSERT_TRUE(driver().press("?LOC:USERCONFIRM"));
    ASSERT_TRUE(driver().press("?Continue"));
    if (driver().find("diskinfo")) {
      driver().window("diskinfo");
      ASSERT_TRUE(driver().press("?Continue"));
    } else {
      ASSERT_TRUE(driver().answer("OK"));  // no backup file found
    }
    driver().window("restform");
    ASSERT_TRUE(driver().press("?Start"));
  }
  // The run's end: "Done...", the log record, the program's end.
  void done() {
    ASSERT_EQ(question().substr(0, 8), "Done...:");
    ASSERT_TRUE(driver().answer("OK"));
    EXPECT_EQ(driver().find("Main"), nullptr);
  }
  std::vector<RESTLOG> restLog() { return records<RESTLOG>(); }

  // ---- sets written here, for the checks and faults ---------------------------
  struct SetOptions {
    std::int32_t set = 1;
    double diskSpace = 1e12;  // of every disk
    bool compressed = false;
  };
  // Writes the set onto disk1, disk2 ... (drive A) and answers the disk files.
  std::vector<std::string> writeSet(const std::vector<std::pair<std::string, std::string>>& files, SetOptions o) {
    std::vector<std::string> disks{"disk1/1.BKP"};
    base::ByteFile out;
    EXPECT_FALSE(out.open(disks[0], kRecordSize, base::ByteFile::Mode::Create));
    SetWriter::Hooks hooks;
    hooks.newDisk = [&](int disk, base::ByteFile& f) {
      std::filesystem::create_directory("disk" + std::to_string(disk));
      disks.push_back("disk" + std::to_string(disk) + "/" + std::to_string(disk) + ".BKP");
      f.open(disks.back(), kRecordSize, base::ByteFile::Mode::Create);
      return o.diskSpace;
    };
    SetWriter w(o.set, o.diskSpace, out, hooks);
    for (const auto& [name, data] : files) {
      put("source.tmp", data);
      std::string from = "source.tmp";
      if (o.compressed) {
        EXPECT_TRUE(compressToBkx("source.tmp", "source.bkx"));
        from = "source.bkx";
      }
      base::ByteFile in;
      EXPECT_FALSE(in.open(from, kRecordSize, base::ByteFile::Mode::ReadOnly));
      BackupHeader h;
      h.FNAME = name;
      h.PATH = name;
      h.FSIZE = static_cast<std::int32_t>(in.size());
      h.LETTERS = o.compressed ? "YES" : "NO ";
      h.BKPID = std::string(kBackupIdentity);
      EXPECT_EQ(w.writeFile(h, in), SetWriter::Outcome::Done);
    }
    EXPECT_EQ(w.writeEnd(), SetWriter::Outcome::Done);
    EXPECT_EQ(w.finish(), SetWriter::Outcome::Done);
    std::filesystem::remove("source.tmp");
    std::filesystem::remove("source.bkx");
    return disks;
  }
  // Changes bytes of a disk file's record (from 1) at a header offset. The
  // disk's seal goes, so that the set reads as one from a writer that does
  // not seal it (a one-disk set only).
  static void patch(const std::string& file, int record, std::size_t offset, const std::string& bytes) {
    std::string s = get(file);
    s.replace(std::size_t(record - 1) * kRecordSize + offset, bytes.size(), bytes);
    for (std::size_t at = 0; at + kRecordSize <= s.size(); at += kRecordSize)
      if (s.compare(at + kSealTag, kSeal.size(), kSeal) == 0) s.replace(at + kSealTag, 14, std::string(14, '\0'));
    put(file, s);
  }
  static std::string le32(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
  }
  static std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  }
  // Starts a restore from drive A when the set counter is `next`.
  void restoreFromA(std::int32_t next = 2, const std::string& drive = "A", bool holdRun = false) {
    db::File<CFG> f;
    if (!std::filesystem::exists("cfg.tps")) {
      ASSERT_EQ(db::create(f), 0);
      ASSERT_EQ(db::open(f), 0);
      db::clear(f);
      f.SYSID = 1;
      f.DRIVE = "1";
      ASSERT_EQ(db::add(f), 0);
      db::close(f);
    }
    ASSERT_EQ(db::open(f), 0);
    db::set(f, CFG::K_SYSID);
    ASSERT_EQ(db::next(f), 0);
    f.SPARE11 = next;
    ASSERT_EQ(db::put(f), 0);
    db::close(f);
    start();
    ASSERT_EQ(question(), "");
    if (holdRun) driver().holdTimers("RestProc");
    restore(drive);
  }

  ui::Driver& driver() { return *driver_; }
  // A new program run (after the restore ended the one before).
  void fresh() {
    driver_.reset();
    driver_ = std::make_unique<ui::Driver>();
  }
  std::unique_ptr<ui::Driver> driver_ = std::make_unique<ui::Driver>();
};

// A data folder that a failed restore must leave byte for byte as it was.
class RestoreFault : public Restoring {
 protected:
  void SetUp() override {
    Restoring::SetUp();
    putAll(before_);
  }
  void expectUnchanged() {
    EXPECT_EQ(getAll(before_), digest(before_));
    EXPECT_EQ(stageLeft(), "");
  }
  const Files before_{{"A.TPS", "the data as it was"}, {"B.TPS", "other data"}, {"MEMBERS2.TPS", "members"}};
};

}  // namespace qv::zuvidu::testing
