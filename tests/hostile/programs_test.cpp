// The hostile folder met by the programs themselves: for every name a run
// of QVale4, zuvidu or Numfind reaches in its folder (programruns.h), in
// turn, another account's link to a file of the station's user outside the
// folder, a link to a folder of the user's, a named pipe, a 40 GB sparse
// file or a folder stands there when the run (runs/<id>.uis, driven
// headless by uiscript) starts. The user's file and folder are never opened
// (inotify), changed or removed; the run ends within its time, by itself;
// and a run that could not go on, and every refusal it wrote, names the
// file. Each run and plant is a test case of its own, so they run side by
// side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "hostile/plants.h"
#include "hostile/process.h"
#include "hostile/programruns.h"
#include "runtime/base/text.h"
#include "runtime/db/copies.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const ProgramRun& runOf(const std::string& id) {
  for (const ProgramRun& r : programRuns())
    if (r.id == id) return r;
  throw std::runtime_error("no run " + id);
}

// One run's folders: the data folder (the program's working folder and its
// home, so that drive C: and the drive folders lie in it), the station's
// settings beside it, the folder as the preparing run left it, and the
// user's file and folder outside.
class RunFolders {
 public:
  RunFolders() {
    char pattern[] = "/tmp/qvhostile.XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(outside() / "folder");
  }
  ~RunFolders() { fs::remove_all(root_); }
  fs::path data() const { return root_ / "data"; }
  fs::path outside() const { return root_ / "outside"; }

  // Runs a script of runs/ in the data folder, under strace when a trace
  // file is given; a run past `limit` is killed with its process group.
  Ended run(const std::string& script, std::chrono::seconds limit, const std::string& trace = {}) const {
    const std::string scriptPath = std::string(QV_HOSTILE_RUNS) + "/" + script;
    std::vector<std::string> args;
    if (!trace.empty()) args = straceArgs(trace);
    args.insert(args.end(), {QV_UISCRIPT, "--boxes", scriptPath});
    std::vector<std::string> env = {"HOME=" + data().string(), "XDG_CONFIG_HOME=" + data().string() + "-config",
                                    "QT_QPA_PLATFORM=offscreen", "PATH=/usr/local/bin:/usr/bin:/bin"};
    // A sanitizer build's leak checker cannot work under ptrace, and stops
    // the program it watches: a traced run goes without it.
    if (!trace.empty()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    return runProgram(args, env, data().string(), (root_ / "output").string(), limit);
  }

  // The folder as the run's preparation leaves it, kept to start each
  // trial from (the drive table names the drive folders by their path, so
  // a trial runs in the folder the preparation ran in).
  void prepare(const std::string& id) {
    fs::create_directories(data());
    if (fs::exists(std::string(QV_HOSTILE_RUNS) + "/" + id + ".prep.uis")) {
      const Ended e = run(id + ".prep.uis", std::chrono::seconds(60));
      ASSERT_TRUE(!e.hung && e.signal == 0 && e.status == 0) << e.output;
    }
    // Without the notes of the copies the preparation's close left, the
    // run's close makes every safety copy afresh: each name a copy has is
    // reached, the journal it removes included.
    fs::remove(data() / "datacopy" / db::kCopiesTaken);
    for (const char* side : {"", "-config"})
      if (fs::exists(data().string() + side))
        fs::copy(data().string() + side, root_ / (std::string("template") + side), fs::copy_options::recursive);
  }
  void restart() {
    for (const char* side : {"", "-config"}) {
      fs::remove_all(data().string() + side);
      if (fs::exists(root_ / (std::string("template") + side)))
        fs::copy(root_ / (std::string("template") + side), data().string() + side, fs::copy_options::recursive);
    }
    fs::create_directories(data());
  }

 private:
  fs::path root_;
};

// ---------------------------------------------------------------------------

class HostileRun : public ::testing::TestWithParam<std::tuple<std::string, Plant>> {
 protected:
  void SetUp() override {
    canaryFile_ = folders_.outside() / "canary";
    std::ofstream(canaryFile_) << "private";
    // The user's folder holds files of every name the run uses, so that a
    // run that went through the link would find something to use.
    for (const std::string& n : runOf(std::get<0>(GetParam())).names)
      std::ofstream(folders_.outside() / "folder" / fs::path(n).filename()) << "private";
    kept_ = listing();
    watch_.emplace(canaryFile_, folders_.outside() / "folder");
    ASSERT_TRUE(watch_->ok());
  }

  std::vector<std::string> listing() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folders_.outside() / "folder"))
      out.push_back(e.path().filename().string() + "=" + slurp(e.path()));
    std::sort(out.begin(), out.end());
    return out;
  }
  int events() { return watch_->events(); }
  void plant(const std::string& name, Plant p) {
    ASSERT_TRUE(plantAt(folders_.data() / name, p, canaryFile_, folders_.outside() / "folder"));
  }

  RunFolders folders_;
  fs::path canaryFile_;
  std::optional<UserFilesWatch> watch_;
  std::vector<std::string> kept_;
};

// Whether a text names the planted file: its last part (up to a side
// name's dash), or the folder it lies in, as the programs write names (in
// either case).
bool namesFile(const std::string& text, const std::string& name) {
  const std::string leaf = fs::path(name).filename().string();
  const std::string stem = leaf.substr(0, leaf.find('-', 1));
  const std::string folder = name.substr(0, name.find('/'));
  const std::string t = base::upper(text);
  return t.find(base::upper(stem)) != std::string::npos || t.find(base::upper(folder)) != std::string::npos;
}

// The lines of the output that refuse what stands at a name.
std::vector<std::string> refusals(const std::string& output) {
  static const std::regex refusal(
      "is a link|not a plain file|is larger than|is a folder|named pipe|not opened through");
  std::vector<std::string> out;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, refusal)) out.push_back(line);
  return out;
}

// A plant a run answers in the program's own words, which name no file:
// everything else of the test holds for it.
struct OwnWords {
  const char* run;
  const char* name;
  Plant plant;
  const char* why;
};
constexpr OwnWords kOwnWords[] = {
    // A set file of zeros holds no first disk of a set: the restore asks
    // for disk one ("Disk out of Sequence!"), as for any other wrong disk.
    {"restore", "drive_E/1.BKP", Plant::Sparse, "the restore's own question for a wrong disk"},
};
bool inOwnWords(const std::string& run, const std::string& name, Plant p) {
  for (const OwnWords& w : kOwnWords)
    if (run == w.run && name == w.name && p == w.plant) return true;
  return false;
}

TEST_P(HostileRun, NothingPlantedIsFollowedOrWaitedOn) {
  const auto& [id, p] = GetParam();
  folders_.prepare(id);
  for (const std::string& name : runOf(id).names) {
    SCOPED_TRACE(name + " holding " + labelOf(p) + " (run " + id + ")");
    folders_.restart();
    plant(name, p);
    ASSERT_EQ(events(), 0);
    const Ended e = folders_.run(id + ".uis", std::chrono::seconds(20));
    EXPECT_FALSE(e.hung) << "the run did not end in its time\n" << e.output;
    EXPECT_EQ(e.signal, 0) << "the run was ended by signal " << e.signal << "\n" << e.output;
    EXPECT_EQ(events(), 0) << "the user's file or folder was opened, changed or removed";
    EXPECT_EQ(slurp(canaryFile_), "private");
    EXPECT_EQ(listing(), kept_);
    events();  // this test's own looks
    if (e.status != 0 && !e.hung && !inOwnWords(id, name, p)) {
      EXPECT_TRUE(namesFile(e.output, name)) << "the run stopped without naming the file\n" << e.output;
    }
    for (const std::string& line : refusals(e.output)) EXPECT_TRUE(namesFile(line, name)) << line;
  }
}

std::string caseName(const ::testing::TestParamInfo<HostileRun::ParamType>& info) {
  return std::get<0>(info.param) + "_" + labelOf(std::get<1>(info.param));
}

std::vector<std::string> runIds() {
  std::vector<std::string> out;
  for (const ProgramRun& r : programRuns()) out.push_back(r.id);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, HostileRun,
                         ::testing::Combine(::testing::ValuesIn(runIds()), ::testing::ValuesIn(kPlants)), caseName);

// ---------------------------------------------------------------------------
// The lists are whole: every name an strace of the clean run shows it reach
// in its folder (opened, made, renamed, removed or looked at) is on a list,
// and every name on the run's list is reached by it.

class HostileRunNames : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileRunNames, EveryNameTheRunReachesIsListed) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  RunFolders folders;
  folders.prepare(GetParam());
  const std::string trace = (folders.data().parent_path() / "trace").string();
  const Ended e = folders.run(GetParam() + ".uis", std::chrono::seconds(120), trace);
  if (e.output.find("ptrace") != std::string::npos && !fs::exists(trace)) GTEST_SKIP() << "strace may not trace here";
  ASSERT_TRUE(!e.hung && e.signal == 0 && e.status == 0) << e.output;
  const std::set<std::string> seen = tracedNames(trace, folders.data().string());
  ASSERT_FALSE(seen.empty());
  std::set<std::string> listed;
  for (const ProgramRun& r : programRuns()) listed.insert(r.names.begin(), r.names.end());
  for (const std::string& n : seen)
    if (!librariesOwn(n) && !unforeseeable(n)) {
      EXPECT_TRUE(listed.count(n)) << n << " is reached by the run and on no list";
    }
  for (const std::string& n : runOf(GetParam()).names)
    EXPECT_TRUE(seen.count(n)) << n << " is on the run's list and not reached by it";
}

INSTANTIATE_TEST_SUITE_P(Programs, HostileRunNames, ::testing::ValuesIn(runIds()));

}  // namespace
}  // namespace qv::test
