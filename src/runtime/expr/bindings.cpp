/*
 * Keeps references under upper-case names and answers a lookup from its own table first, then from
 * the chained resolvers until one answers.
 */
#include "runtime/expr/bindings.h"

namespace qv::expr {

namespace {

std::string upperKey(std::string_view s) {
  std::string k(s);
  // Only a to z are folded, so keys do not depend on the locale.
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

}  // namespace

void Bindings::bind(std::string_view name, Ref ref) { names_[upperKey(name)] = std::move(ref); }

void Bindings::fallBackTo(const Resolver& other) { others_.push_back(&other); }

std::optional<Ref> Bindings::resolve(std::string_view name) const {
  if (auto it = names_.find(upperKey(name)); it != names_.end()) return it->second;
  for (const Resolver* r : others_)
    if (auto ref = r->resolve(name)) return ref;
  return std::nullopt;
}

}  // namespace qv::expr
