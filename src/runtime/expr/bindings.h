// A Resolver over a table of names, for procedures and tests that bind a
// handful of variables by hand, and for chaining several resolvers (the
// fields of a record, then the globals).
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/expr/expr.h"

namespace qv::expr {

class Bindings : public Resolver {
 public:
  // Binds name (any letter case) to ref; a second bind of the same name
  // replaces the first.
  void bind(std::string_view name, Ref ref);
  // Names not bound here are looked up in `other` (kept by reference: it
  // must outlive this table), in the order the resolvers were added.
  void fallBackTo(const Resolver& other);
  std::optional<Ref> resolve(std::string_view name) const override;

 private:
  std::unordered_map<std::string, Ref> names_;  // keys in upper case
  std::vector<const Resolver*> others_;
};

}  // namespace qv::expr
