/*
 * Turns a status choice and marked member types into one filter string, reads both back out of
 * such a string, and gives the rate for a GST code. reportFilter puts the status before the text
 * from memberTypesCondition; statusChoiceOf and typeNamedIn recover the choices when the window
 * opens again. Both directions must agree on the spelling of the conditions and on doubled quotes,
 * or stored marks are not found again. No state is kept between calls.
 */
#include "frame/preferences_rules.h"

#include "runtime/base/text.h"

namespace qv {

std::string statusChoiceOf(std::string_view filter) {
  std::size_t at = filter.find("MBR:Active");
  if (at == std::string_view::npos) return std::string(kBothStatuses);
  // Ten characters for the name and two for "=1" or "=0".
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

namespace {

constexpr std::string_view kTypeField = "MBR:MemberType";

// The colon counts as part of a name, so MBR:MemberType is matched whole and not inside a longer
// name.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

void skipBlanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
}

// The literal starting at the quote s[i], its doubled quotes made single;
// i ends after its closing quote (or at the end of an unclosed one).
std::string readLiteral(std::string_view s, std::size_t& i) {
  std::string text;
  for (++i; i < s.size(); ++i) {
    if (s[i] != '\'') {
      text += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == '\'') {
      text += '\'';
      ++i;
    } else {
      ++i;
      break;
    }
  }
  return text;
}

}  // namespace

bool typeNamedIn(std::string_view filter, std::string_view name) {
  const std::string_view wanted = base::clip(name);
  std::size_t i = 0;
  while (i < filter.size()) {
    if (filter[i] == '\'') {
      readLiteral(filter, i);  // a literal's text is never a condition
      continue;
    }
    const bool atName = (i == 0 || !isNameChar(filter[i - 1])) && filter.size() - i >= kTypeField.size() &&
                        base::equalsNoCase(filter.substr(i, kTypeField.size()), kTypeField) &&
                        (i + kTypeField.size() == filter.size() || !isNameChar(filter[i + kTypeField.size()]));
    if (!atName) {
      ++i;
      continue;
    }
    i += kTypeField.size();
    skipBlanks(filter, i);
    // i is already past the name, so the scan moves on without looping.
    if (i >= filter.size() || filter[i] != '=') continue;
    ++i;
    skipBlanks(filter, i);
    if (i >= filter.size() || filter[i] != '\'') continue;
    if (base::clip(readLiteral(filter, i)) == wanted) return true;
  }
  return false;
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
  // An empty list ends here too, as 0 equals 0. With none marked in a longer list the condition is
  // still empty below.
  if (marked == types.size()) return {};  // every type is the same as no restriction
  return condition;
}

std::string reportFilter(std::string_view status, const std::vector<MarkedType>& types) {
  std::string filter = status == kBothStatuses ? std::string() : std::string(base::clip(status));
  std::string condition = memberTypesCondition(types);
  if (condition.empty()) return filter;
  if (!filter.empty()) filter += " AND ";
  // "MBR:Active=1" with Life marked among several types gives MBR:Active=1 AND
  // (MBR:MemberType='Life'); with "Both" only the bracketed part remains.
  return filter + condition + ")";
}

base::Decimal gstRate(std::uint8_t code, base::Date today, base::Decimal current) {
  switch (code) {
    // Units 125 with one decimal are 12.5; from the day of the change on, the rate is 15.
    case 1: return today < kNewZealandRateChange ? base::Decimal::fromUnits(125, 1) : base::Decimal(15);
    case 2: return base::Decimal(10);
    case 3: return base::Decimal(0);
    default: return current;
  }
}

}  // namespace qv
