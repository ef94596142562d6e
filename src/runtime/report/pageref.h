// Page references: a text that names one page of a page queue, so that an
// image control of a window can show a rendered page ("#page:7/3" is page 3
// of the queue registered as 7). A renderer that meets such a text in an
// image control resolves it here and paints the page with PagePainter,
// scaled to the control.
#pragma once
#include <string>
#include <string_view>

namespace qv::report {

class PageQueue;

inline constexpr std::string_view kPageRefPrefix = "#page:";

// Keeps a queue reachable through its references while this object lives;
// the references of a queue that has gone resolve to nothing.
class PageRefs {
 public:
  explicit PageRefs(const PageQueue& queue);
  ~PageRefs();
  PageRefs(const PageRefs&) = delete;
  PageRefs& operator=(const PageRefs&) = delete;

  // The reference of page n, counted from 1.
  std::string operator()(int page) const;
  const PageQueue& queue() const { return queue_; }

 private:
  const PageQueue& queue_;
  int id_;
};

struct ResolvedPage {
  const PageQueue* queue = nullptr;  // null: not a page reference, or gone
  int index = -1;                    // from 0
  explicit operator bool() const { return queue != nullptr; }
};

bool isPageRef(std::string_view text);
// The queue and page a reference names; nothing for a page outside the queue.
ResolvedPage resolvePageRef(std::string_view ref);

}  // namespace qv::report
