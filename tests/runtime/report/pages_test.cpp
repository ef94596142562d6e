#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "support/datafolder.h"
#include "runtime/report/paint.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"

namespace qv::report::test {
namespace {

// A page of n texts "<page>.<k>", each with its own operation.
Page textPage(int number, int n, std::size_t width = 1) {
  Page p;
  p.number = number;
  for (int k = 0; k < n; ++k) {
    std::string t = std::to_string(number) + "." + std::to_string(k);
    t.resize(std::max(t.size(), width), '-');
    Op op;
    op.y = k;
    op.a = static_cast<std::uint32_t>(p.strings.size());
    op.b = static_cast<std::uint32_t>(t.size());
    p.strings += t;
    p.ops.push_back(op);
  }
  return p;
}

// Every page of q holds what textPage made for its number and size.
void expectPages(const PageQueue& q, const std::vector<std::pair<int, std::pair<int, std::size_t>>>& want) {
  ASSERT_EQ(q.size(), static_cast<int>(want.size()));
  for (int i = 0; i < q.size(); ++i) {
    const auto& [number, shape] = want[static_cast<std::size_t>(i)];
    const Page made = textPage(number, shape.first, shape.second);
    const PageView p = q.page(i);
    EXPECT_EQ(p.number, number);
    ASSERT_EQ(p.ops.size(), made.ops.size()) << "page " << i;
    for (std::size_t k = 0; k < made.ops.size(); ++k) {
      EXPECT_EQ(q.text(p, p.ops[k]), std::string_view(made.strings).substr(made.ops[k].a, made.ops[k].b));
      EXPECT_EQ(p.ops[k].y, static_cast<int>(k));
    }
  }
}

TEST(PageQueue, PagesStayWholeAcrossTheQueuesChunks) {
  // Many small pages, pages of more operations or more text than a chunk
  // holds, and an empty page, mixed so that pages start near a chunk's end.
  const std::vector<std::pair<int, std::pair<int, std::size_t>>> shapes = {
      {1, {3, 1}}, {2, {1500, 1}}, {3, {0, 1}}, {4, {2, 30000}}, {5, {700, 40}}, {6, {700, 40}}, {7, {1, 1}}};
  PageQueue q;
  for (int round = 0; round < 3; ++round)
    for (const auto& [number, shape] : shapes) q.push(textPage(number, shape.first, shape.second));
  std::vector<std::pair<int, std::pair<int, std::size_t>>> all;
  for (int round = 0; round < 3; ++round) all.insert(all.end(), shapes.begin(), shapes.end());
  expectPages(q, all);

  // Chosen sheets, a page named twice.
  PageQueue chosen = q.sheets({4, 1, 4});
  expectPages(chosen, {shapes[4], shapes[1], shapes[4]});
  EXPECT_EQ(chosen.reportPages(), q.size());

  // A copy goes on by itself; the original is left as it was.
  PageQueue copy = q;
  copy.push(textPage(8, 900, 20));
  all.push_back({8, {900, 20}});
  expectPages(copy, all);
  all.pop_back();
  expectPages(q, all);

  // A page written in place, its texts added before and after its operations.
  q.openPage(9);
  Op op;
  op.b = 3;
  op.a = q.addText("abc");
  q.addOp(op);
  const std::string wide(20000, 'w');
  op.b = static_cast<std::uint32_t>(wide.size());
  op.a = q.addText(wide);
  q.addOp(op);
  q.closePage();
  const PageView last = q.page(q.size() - 1);
  ASSERT_EQ(last.ops.size(), 2u);
  EXPECT_EQ(q.text(last, last.ops[0]), "abc");
  EXPECT_EQ(q.text(last, last.ops[1]), wide);

  q.openPage(10);
  q.clear();  // an open page goes with the rest
  EXPECT_TRUE(q.empty());
  EXPECT_FALSE(q.pageOpen());
}

TEST(PageQueueDeathTest, AQueueKeptForTheWholeRunGivesItsPagesBackAtTheEnd) {
  // In a process of its own, so the queue is made before the page pool.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Page page;
        page.ops.resize(4);
        page.strings = "text";
        static PageQueue kept;
        {
          PageQueue done;  // its chunks go to the pool
          done.push(page);
        }
        kept.push(page);  // and come back from it
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The system's temporary folder moved to a folder of the test's own for as
// long as it lives, so that the queue's spool file can be found and seen to
// leave nothing behind.
class SpoolFolder {
 public:
  SpoolFolder() {
    const char* old = std::getenv("TMPDIR");
    if (old) old_ = old;
    ::setenv("TMPDIR", folder_.path().c_str(), 1);
  }
  ~SpoolFolder() {
    if (old_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", old_.c_str(), 1);
  }
  // The descriptors of this process open on a file of the folder.
  std::vector<int> spools() const {
    std::vector<int> fds;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
      if (!ec && target.starts_with(folder_.path() + "/")) fds.push_back(std::stoi(e.path().filename().string()));
    }
    return fds;
  }
  bool empty() const { return std::filesystem::is_empty(folder_.path()); }

 private:
  qv::test::TempDataFolder folder_;
  std::string old_;
};

using Shapes = std::vector<std::pair<int, std::pair<int, std::size_t>>>;

// Pages of every shape, 20 times over: small ones, one of more operations
// and one of more text than a chunk holds, an empty one.
Shapes manyPages(PageQueue& q) {
  q.internBand("detail");  // what the renderers name
  q.internFont(Font{});
  const Shapes shapes = {{1, {3, 1}}, {2, {1500, 1}}, {3, {0, 1}}, {4, {2, 30000}}, {5, {700, 40}}, {6, {90, 20}}};
  Shapes all;
  for (int round = 0; round < 20; ++round)
    for (auto [number, shape] : shapes) {
      number += 10 * round;
      q.push(textPage(number, shape.first, shape.second));
      all.push_back({number, shape});
    }
  return all;
}

constexpr std::size_t kSmallLimit = 64 * 1024;

TEST(PageQueue, PagesBeyondTheLimitGoToASpoolFileAndComeBackWhole) {
  SpoolFolder tmp;
  PageQueue q;
  q.setResidentLimit(kSmallLimit);
  const Shapes all = manyPages(q);
  ASSERT_EQ(tmp.spools().size(), 1u) << "the finished pages went to the spool";
  EXPECT_TRUE(tmp.empty()) << "the spool has no name in the folder";

  expectPages(q, all);
  expectPages(q, all);  // twice, from the cache and read back again
  // Last, first, and in a random order, each view held while many others
  // are read and the cache moves on.
  std::vector<int> order(all.size());
  for (int i = 0; i < q.size(); ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(48));
  order.insert(order.begin(), {q.size() - 1, 0});
  std::vector<PageView> views;
  for (int i : order) views.push_back(q.page(i));
  q.push(textPage(999, 2000, 40));  // and the queue writes on
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto& [number, shape] = all[static_cast<std::size_t>(order[k])];
    const Page made = textPage(number, shape.first, shape.second);
    ASSERT_EQ(views[k].number, number);
    ASSERT_EQ(views[k].ops.size(), made.ops.size());
    EXPECT_EQ(views[k].strings, made.strings);
  }
  EXPECT_FALSE(q.unreadPages());

  // Page by page or whole, the same text.
  std::string pages;
  renderText(q, [&](std::string_view page) { pages += page; });
  EXPECT_EQ(pages, renderText(q));

  views.clear();
  q.clear();
  EXPECT_EQ(tmp.spools().size(), 1u) << "the spool is kept for the next report";
  // Used again for another report, and by another queue: written over, never
  // a second file.
  const Shapes again = manyPages(q);
  expectPages(q, again);
  EXPECT_EQ(tmp.spools().size(), 1u);
  q.clear();
  PageQueue other;
  other.setResidentLimit(kSmallLimit);
  const Shapes third = manyPages(other);
  expectPages(other, third);
  EXPECT_EQ(tmp.spools().size(), 1u);
}

TEST(PageQueue, SheetsAndCopiesOfASpooledQueue) {
  SpoolFolder tmp;
  auto q = std::make_unique<PageQueue>();
  q->setResidentLimit(kSmallLimit);
  Shapes all = manyPages(*q);
  const int last = q->size() - 1;
  PageQueue chosen = q->sheets({last, 0, 1, last, 60});
  expectPages(chosen, {all.back(), all[0], all[1], all.back(), all[60]});
  EXPECT_EQ(chosen.reportPages(), q->size());

  // A copy writes on into the spool they share; the original is unchanged.
  PageQueue copy = *q;
  copy.push(textPage(999, 2000, 40));
  for (int i = 0; i < 30; ++i) copy.push(textPage(1000 + i, 700, 40));
  expectPages(*q, all);
  all.push_back({999, {2000, 40}});
  for (int i = 0; i < 30; ++i) all.push_back({1000 + i, {700, 40}});
  q.reset();
  expectPages(copy, all);
  EXPECT_FALSE(tmp.spools().empty());
}

// A spool file that cannot be written (no folder for it, or a file size
// limit met half way) loses no page: the chunks stay in memory.
TEST(PageQueue, PagesStayInMemoryWhenTheSpoolCannotBeWritten) {
  {
    SpoolFolder tmp;
    ::setenv("TMPDIR", "/nonexistent/pages", 1);
    PageQueue q;
    q.setResidentLimit(kSmallLimit);
    const Shapes all = manyPages(q);
    expectPages(q, all);
  }
  SpoolFolder tmp;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 200 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  PageQueue q;
  q.setResidentLimit(kSmallLimit);
  const Shapes all = manyPages(q);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(tmp.spools().size(), 1u);
  expectPages(q, all);
  EXPECT_FALSE(q.unreadPages());
}

// A chunk that cannot be read back gives an empty page, never another
// page's texts, and the printing fails.
TEST(PageQueue, APageThatCannotBeReadBackFailsThePrinting) {
  SpoolFolder tmp;
  PageQueue q;
  q.setResidentLimit(kSmallLimit);
  manyPages(q);
  const std::vector<int> spools = tmp.spools();
  ASSERT_EQ(spools.size(), 1u);
  ASSERT_EQ(::ftruncate(spools[0], 0), 0);
  const PageView first = q.page(0);
  EXPECT_TRUE(first.ops.empty());
  EXPECT_TRUE(first.strings.empty());
  EXPECT_TRUE(q.unreadPages());
  EXPECT_TRUE(q.sheets({0}).unreadPages());
  const qv::test::TempDataFolder out;
  EXPECT_FALSE(writePdf(q, out.file("pages.pdf")));
}

}  // namespace
}  // namespace qv::report::test
