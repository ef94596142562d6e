/*
 * Turns pages into short texts and back through a table of live queues. A PageRefs enters its
 * queue under a fresh id and removes it when destroyed; resolvePageRef() parses a text and looks
 * the id up. The table holds plain pointers, so a queue must outlive its PageRefs and stay in
 * place.
 */
#include "runtime/report/pageref.h"

#include <charconv>
#include <map>

#include "runtime/report/pages.h"

namespace qv::report {

namespace {
// Every logical thread runs on the GUI thread, so one plain table serves
// all of them.
struct Registry {
  std::map<int, const PageQueue*> queues;
  // Only counts up, so a reference to a queue that has gone cannot name a later one.
  int last = 0;
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

PageRefs::PageRefs(const PageQueue& queue) : queue_(queue), id_(++registry().last) {
  registry().queues[id_] = &queue_;
}

PageRefs::~PageRefs() { registry().queues.erase(id_); }

std::string PageRefs::operator()(int page) const {
  return std::string(kPageRefPrefix) + std::to_string(id_) + "/" + std::to_string(page);
}

bool isPageRef(std::string_view text) { return text.starts_with(kPageRefPrefix); }

ResolvedPage resolvePageRef(std::string_view ref) {
  if (!isPageRef(ref)) return {};
  ref.remove_prefix(kPageRefPrefix.size());
  std::size_t slash = ref.find('/');
  if (slash == std::string_view::npos) return {};
  int id = 0, page = 0;
  auto a = std::from_chars(ref.data(), ref.data() + slash, id);
  auto b = std::from_chars(ref.data() + slash + 1, ref.data() + ref.size(), page);
  // Each number must fill its whole part: "#page:7/3x" resolves to nothing.
  if (a.ec != std::errc() || a.ptr != ref.data() + slash || b.ec != std::errc() || b.ptr != ref.data() + ref.size())
    return {};
  auto it = registry().queues.find(id);
  if (it == registry().queues.end() || page < 1 || page > it->second->size()) return {};
  return {it->second, page - 1};
}

}  // namespace qv::report
