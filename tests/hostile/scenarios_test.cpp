// Every scenario of tests/scripts met by the hostile folder. Each runs
// once as its own test runs it, under strace, in a folder of its own; every
// name it then reached in its data folder (opened, made, renamed, removed or
// looked at) that the other hostile tests do not plant already (their
// lists, programruns.h and names.h), but those made fresh under names
// nobody foresees, is planted in turn with each thing another account could
// put there, and the scenario runs again. It may stop at what it refuses,
// but it never hangs, crashes, or opens, changes or removes the user's own
// file or folder outside. The names come from the traces, so a name a
// program comes to reach is planted the day a scenario reaches it. Each
// scenario is a test case of its own, so they run side by side; a name
// that many of them reach is planted once in a run of them all, by the
// first to claim it (scenarioClaims), and every name of a scenario run
// alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hostile/names.h"
#include "hostile/plants.h"
#include "hostile/process.h"
#include "hostile/programruns.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Every scenario, as "members/browse_members" (its path below tests/scripts).
std::vector<std::string> scenarios() {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(QV_SCENARIOS))
    if (e.is_regular_file() && e.path().extension() == ".uis")
      out.push_back(fs::relative(e.path(), QV_SCENARIOS).replace_extension().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The folders the script itself goes into ("folder X"), and every folder
// on their way: the data folder is the user's choice, not a name of the
// programs'.
std::set<std::string> scriptFolders(const std::string& script) {
  std::set<std::string> out;
  std::ifstream in(script);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("folder ")) continue;
    std::string f = line.substr(7);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\r')) f.pop_back();
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
    for (fs::path p = fs::path(f).lexically_normal(); !p.empty() && p != "."; p = p.parent_path())
      out.insert(p.string());
  }
  return out;
}

// The names the other hostile tests plant, in a data folder.
const std::set<std::string>& plantedElsewhere() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    for (const ProgramRun& r : programRuns()) out.insert(r.names.begin(), r.names.end());
    for (const HostileName& n : hostileNames()) out.insert(n.name);
    return out;
  }();
  return names;
}

// The names the scenarios of one CTest run claimed, to plant each once: a
// folder shared by the test processes that run starts (their parent, made
// anew for each run); claims of runs that have ended are removed. A test
// started otherwise (by hand) shares nothing and plants every name.
class ScenarioClaims {
 public:
  ScenarioClaims() {
    const pid_t parent = ::getppid();
    if (firstLine("/proc/" + std::to_string(parent) + "/comm") != "ctest") return;
    const std::string prefix = "qvscenario-claims.";
    const fs::path tmp = fs::temp_directory_path();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tmp, ec)) {
      const std::string n = e.path().filename().string();
      if (n.starts_with(prefix) && n != prefix + runKey(parent) && !running(n.substr(prefix.size())))
        fs::remove_all(e.path(), ec);
    }
    folder_ = tmp / (prefix + runKey(parent));
    fs::create_directories(folder_, ec);
  }
  // True for the first scenario of the run to claim `name`.
  bool claim(const std::string& name) const {
    if (folder_.empty()) return true;
    std::string leaf;
    for (char c : name) leaf += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    const int fd = ::open((folder_ / leaf).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno != EEXIST;
    ::close(fd);
    return true;
  }

 private:
  static std::string firstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
  }
  // A process by its id and the time it started: its id alone may be reused.
  static std::string runKey(pid_t pid) {
    const std::string line = firstLine("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = line.rfind(')');
    std::string field = "gone";
    if (close != std::string::npos && close + 2 <= line.size()) {
      std::istringstream rest(line.substr(close + 2));
      for (int i = 3; i <= 22 && rest >> field; ++i) {
      }
    }
    return std::to_string(pid) + "." + field;
  }
  static bool running(const std::string& key) {
    const std::size_t dot = key.find('.');
    return dot != std::string::npos && key.find_first_not_of("0123456789") == dot &&
           runKey(std::stoi(key.substr(0, dot))) == key;
  }
  fs::path folder_;
};

const ScenarioClaims& scenarioClaims() {
  static const ScenarioClaims claims;
  return claims;
}

class Scenario {
 public:
  explicit Scenario(std::string id) : id_(std::move(id)) {
    char pattern[] = "/tmp/qvscenario.XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(outside() / "folder");
  }
  ~Scenario() { fs::remove_all(root_); }
  fs::path work() const { return root_ / "work"; }
  fs::path outside() const { return root_ / "outside"; }
  std::string script() const { return std::string(QV_SCENARIOS) + "/" + id_ + ".uis"; }

  // Runs the scenario in an emptied folder, as its own test does.
  Ended run(std::chrono::seconds limit, const std::string& trace = {}) const {
    std::vector<std::string> args;
    if (!trace.empty()) args = straceArgs(trace);
    args.push_back(QV_UISCRIPT);
    if (id_.starts_with("keyboard/")) args.push_back("--qt-keys");
    args.push_back(script());
    std::vector<std::string> env = {"HOME=" + work().string(), "XDG_CONFIG_HOME=" + work().string() + "-config",
                                    "QT_QPA_PLATFORM=offscreen", "PATH=/usr/local/bin:/usr/bin:/bin"};
    if (!trace.empty()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    return runProgram(args, env, work().string(), (root_ / "output").string(), limit);
  }
  void empty() {
    for (const char* side : {"", "-config"}) fs::remove_all(work().string() + side);
    fs::create_directories(work());
  }

 private:
  std::string id_;
  fs::path root_;
};

class HostileScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileScenario, NothingPlantedAtANameItReachesIsFollowedOrWaitedOn) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  Scenario s(GetParam());
  s.empty();
  const std::string trace = (s.work().parent_path() / "trace").string();
  const Ended clean = s.run(std::chrono::seconds(240), trace);
  if (!fs::exists(trace)) GTEST_SKIP() << "strace may not trace here";
  ASSERT_TRUE(!clean.hung && clean.signal == 0) << clean.output;

  // The names to plant, as they stand in the data folder (below the
  // folder the script goes into, when it names one).
  const std::set<std::string> folders = scriptFolders(s.script());
  std::vector<std::string> names;
  for (const std::string& n : tracedNames(trace, s.work().string())) {
    if (librariesOwn(n) || unforeseeable(n) || folders.count(n)) continue;
    std::string inData = n;
    for (const std::string& f : folders)
      if (n.starts_with(f + "/") && n.size() - f.size() - 1 < inData.size()) inData = n.substr(f.size() + 1);
    if (!plantedElsewhere().count(inData) && scenarioClaims().claim(inData)) names.push_back(n);
  }
  if (names.empty())
    GTEST_SKIP() << "every name the scenario reaches is planted by the other hostile tests or another scenario";

  const fs::path canary = s.outside() / "canary";
  std::ofstream(canary) << "private";
  for (const std::string& n : names) std::ofstream(s.outside() / "folder" / fs::path(n).filename()) << "private";
  auto listing = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(s.outside() / "folder"))
      out.push_back(e.path().filename().string() + "=" + slurp(e.path()));
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> kept = listing();
  UserFilesWatch watch(canary, s.outside() / "folder");
  ASSERT_TRUE(watch.ok());
  // One run with the plant at a set of names at once, checked.
  auto tryRun = [&](const std::vector<std::string>& at, Plant p) {
    s.empty();
    for (const std::string& n : at) EXPECT_TRUE(plantAt(s.work() / n, p, canary, s.outside() / "folder")) << n;
    EXPECT_EQ(watch.events(), 0);
    const Ended e = s.run(std::chrono::seconds(60));
    EXPECT_FALSE(e.hung) << "the run did not end in its time\n" << e.output;
    EXPECT_EQ(e.signal, 0) << "the run was ended by signal " << e.signal << "\n" << e.output;
    EXPECT_EQ(watch.events(), 0) << "the user's file or folder was opened, changed or removed\n" << e.output;
    EXPECT_EQ(slurp(canary), "private");
    EXPECT_EQ(listing(), kept);
    watch.events();  // this test's own looks
    return !e.hung && e.signal == 0 && e.status == clean.status && !::testing::Test::HasFailure();
  };
  // Each plant first at every name at once (but a name inside another's
  // folder): a run that went through its steps as the clean run did met
  // each of them, as the programs go on past a name they refuse (a
  // picture, a setting). A run that stopped otherwise may have stopped at
  // the first it met: then each half is planted again, down to one name.
  std::vector<std::string> together, alone;
  for (const std::string& n : names) {
    bool inside = false;
    for (const std::string& other : names) inside = inside || n.starts_with(other + "/");
    (inside ? alone : together).push_back(n);
  }
  std::function<void(const std::vector<std::string>&, Plant)> cover = [&](const std::vector<std::string>& at,
                                                                          Plant p) {
    if (at.empty()) return;
    {
      SCOPED_TRACE((at.size() == 1 ? at.front() : std::to_string(at.size()) + " names at once") + " holding " +
                   nameOf(p));
      if (tryRun(at, p) || at.size() == 1) return;
    }
    const auto half = at.begin() + std::ptrdiff_t(at.size() / 2);
    cover(std::vector<std::string>(at.begin(), half), p);
    cover(std::vector<std::string>(half, at.end()), p);
  };
  for (Plant p : kPlants) {
    cover(together, p);
    for (const std::string& n : alone) cover({n}, p);
  }
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HostileScenario, ::testing::ValuesIn(scenarios()), caseName);

}  // namespace
}  // namespace qv::test
