#include "frame/preferences_rules.h"

#include "runtime/base/text.h"

namespace qv {

std::string statusChoiceOf(std::string_view filter) {
  std::size_t at = filter.find("MBR:Active");
  if (at == std::string_view::npos) return std::string(kBothStatuses);
  return std::string(filter.substr(at, 12));
}

std::string quotedTypeName(std::string_view name) {
  std::string quoted;
  for (char c : base::clip(name)) {
    quoted += c;
    if (c == '\'') quoted += c;
  }
  return quoted;
}

bool typeNamedIn(std::string_view filter, std::string_view name) {
  return filter.find(quotedTypeName(name)) != std::string_view::npos;
}

std::string memberTypesCondition(const std::vector<MarkedType>& types) {
  std::string condition;
  std::size_t marked = 0;
  for (const MarkedType& type : types) {
    if (!type.marked) continue;
    ++marked;
    condition += condition.empty() ? "(MBR:MemberType='" : " OR MBR:MemberType='";
    condition += quotedTypeName(type.name);
    condition += '\'';
  }
  if (marked == types.size()) return {};  // every type is the same as no restriction
  return condition;
}

std::string reportFilter(std::string_view status, const std::vector<MarkedType>& types) {
  std::string filter = status == kBothStatuses ? std::string() : std::string(base::clip(status));
  std::string condition = memberTypesCondition(types);
  if (condition.empty()) return filter;
  if (!filter.empty()) filter += " AND ";
  return filter + condition + ")";
}

base::Decimal gstRate(std::uint8_t code, base::Date today, base::Decimal current) {
  switch (code) {
    case 1: return today < kNewZealandRateChange ? base::Decimal::fromUnits(125, 1) : base::Decimal(15);
    case 2: return base::Decimal(10);
    case 3: return base::Decimal(0);
    default: return current;
  }
}

}  // namespace qv
