// Compiles a filter into a tree of nodes whose names are already bound to
// their variables, so that evaluating a record only reads memory and
// compares: a view may test every record of a 100,000-record file.
#include "runtime/expr/expr.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "runtime/base/date.h"
#include "runtime/base/text.h"

namespace qv::expr {

using base::Decimal;
using base::equalsNoCase;

namespace {

// The value of a node during one evaluation. A text is a view into the
// variable itself or into a buffer of the node that produced it; it stays
// valid until that node is evaluated again.
struct Scalar {
  // Tells which of the two members below counts. An eval may leave the other as it was, so read a
  // Scalar through asNumber, asText or truthy unless isText was looked at first.
  bool isText = false;
  Decimal num;
  std::string_view text;
};

Decimal textToNumber(std::string_view s) {
  // A text that is not a number counts as 0.
  const auto d = Decimal::parse(s);
  return d ? *d : Decimal();
}

Decimal asNumber(const Scalar& s) { return s.isText ? textToNumber(s.text) : s.num; }

// A text comes back as the view it already is; a number is written into the caller's buffer, which
// must live as long as the returned view is used. Two arguments converted in one evaluation
// therefore need two buffers.
std::string_view asText(const Scalar& s, std::string& buffer) {
  if (s.isText) return s.text;
  buffer = s.num.toString();
  return buffer;
}

int clampToInt(std::int64_t v) {
  // Without the clamp a large argument would wrap when narrowed: 5,000,000,000 becomes INT_MAX
  // here, not some smaller or negative number.
  if (v < INT_MIN) return INT_MIN;
  if (v > INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

// Decides a bare value used as a condition. A number passes unless it is zero, while a text passes
// when it holds more than blanks, so the text '0' passes and the number 0 does not.
bool truthy(const Scalar& s) { return s.isText ? !base::clip(s.text).empty() : !s.num.isZero(); }

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Reads c as the sign of left minus right, so every comparison path reduces its operands to one
// number before the operator is looked at.
inline bool holds(Op op, int c) {
  switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
  }
  return false;
}

template <class T>
inline int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

inline int compareNumbers(const Decimal& a, const Decimal& b) {
  // With equal scales the stored units order the same way as the values: 12.50 and 12.75 at scale
  // 2 are just 1250 against 1275. Different scales need Decimal's own comparison.
  if (a.scale() == b.scale()) return threeWay(a.units(), b.units());
  const auto c = a <=> b;
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Where a node writes itself as SQL (Filter::sql).
struct SqlOut {
  // Maps a variable's address to the column that stores it, or null when it has none; a node that
  // gets null must refuse to write itself.
  const std::function<const Filter::SqlColumn*(const void*)>& column;
  std::vector<std::int64_t>& params;
  int firstParam;
  // A bound literal: its placeholder.
  std::string bound(std::int64_t v) {
    // Placeholders are numbered by place in params, firstParam being the number of params[0]. With
    // firstParam 3 and one value already there, the next one pushed is the second and gets ?4.
    // Values already in params when the call starts are counted too.
    params.push_back(v);
    return "?" + std::to_string(firstParam + int(params.size()) - 1);
  }
};

const char* sqlOp(Op op) {
  switch (op) {
    case Op::Eq: return " = ";
    case Op::Ne: return " <> ";
    case Op::Lt: return " < ";
    case Op::Gt: return " > ";
    case Op::Le: return " <= ";
    case Op::Ge: return " >= ";
  }
  return " = ";
}

// A text held in a column against a blank literal: the comparison of the
// clipped text with nothing, which only tells whether it holds more than
// blanks (the column's nonBlank condition).
bool textVsBlankSql(const Filter::SqlColumn* c, Op op, std::string& out) {
  if (!c || c->stored != Filter::SqlColumn::Stored::Text || c->nonBlank.empty()) return false;
  // The comparison is of 1 (more than blanks) or 0 against 0.
  const bool passesBlank = holds(op, 0), passesText = holds(op, 1);
  out = passesBlank == passesText ? (passesBlank ? "1" : "0")
                                  : passesText ? "(" + c->nonBlank + ")" : "NOT (" + c->nonBlank + ")";
  return true;
}

class Node {
 public:
  virtual ~Node() = default;
  // Writes the node as an SQL condition that passes exactly the records
  // test() passes; false when it cannot.
  virtual bool sql(SqlOut&, std::string&) const { return false; }
  virtual void eval(Scalar& out) const = 0;
  // This default goes through eval, and BoolNode's eval goes through test. A node must override at
  // least one of the two itself, or they would call each other without end.
  virtual bool test() const {
    Scalar s;
    eval(s);
    return truthy(s);
  }
  // True when the node tests false whenever the variable at p is zero (a
  // text: blank), whatever the others hold. False when unsure.
  virtual bool needsSet(const void*) const { return false; }
};
using NodePtr = std::unique_ptr<Node>;

// ---- leaves ---------------------------------------------------------------

class NumberNode final : public Node {
 public:
  explicit NumberNode(Decimal v) : v_(v) {}
  void eval(Scalar& out) const override {
    out.isText = false;
    out.num = v_;
  }
  const Decimal& value() const { return v_; }

 private:
  Decimal v_;
};

class TextNode final : public Node {
 public:
  explicit TextNode(std::string v) : v_(std::move(v)) {}
  void eval(Scalar& out) const override {
    out.isText = true;
    out.text = v_;
  }
  const std::string& value() const { return v_; }

 private:
  std::string v_;
};

class RefNode final : public Node {
 public:
  explicit RefNode(Ref ref) : ref_(std::move(ref)) {}
  const Ref& ref() const { return ref_; }
  bool needsSet(const void* p) const override { return refersTo(p); }
  // Variables are told apart by address alone. A getter has no address to compare, so it never
  // counts as referring to p, and needsSet stays on the unsure side for it.
  bool refersTo(const void* p) const { return ref_.kind != Ref::Kind::Getter && ref_.ptr == p; }
  // The value the variable holds when zero or blank.
  void evalBlank(Scalar& out) const {
    out.isText = ref_.kind == Ref::Kind::String;
    out.num = Decimal();
    out.text = {};
  }
  void eval(Scalar& out) const override {
    // The address is read afresh at each evaluation, which is how one compiled filter serves
    // record after record. The variable must therefore outlive the filter and stay where it was
    // when the name was resolved.
    out.isText = false;
    switch (ref_.kind) {
      case Ref::Kind::UInt8: out.num = Decimal(*static_cast<const std::uint8_t*>(ref_.ptr)); return;
      case Ref::Kind::Int16: out.num = Decimal(*static_cast<const std::int16_t*>(ref_.ptr)); return;
      case Ref::Kind::Int32: out.num = Decimal(*static_cast<const std::int32_t*>(ref_.ptr)); return;
      case Ref::Kind::Int64: out.num = Decimal(*static_cast<const std::int64_t*>(ref_.ptr)); return;
      case Ref::Kind::Decimal: out.num = *static_cast<const Decimal*>(ref_.ptr); return;
      case Ref::Kind::String:
        out.isText = true;
        out.text = *static_cast<const std::string*>(ref_.ptr);
        return;
      case Ref::Kind::Getter:
        try {
          // The value is kept in the node because a text result is handed out as a view, which
          // would dangle if it pointed into a local. This write makes evaluation change the tree,
          // so two threads must not evaluate the same filter at once.
          cache_ = ref_.getter();
        } catch (...) {
          cache_ = Decimal();  // a failing computed value reads as 0
        }
        if (const auto* s = std::get_if<std::string>(&cache_)) {
          out.isText = true;
          out.text = *s;
        } else {
          out.num = std::get<Decimal>(cache_);
        }
        return;
    }
    out.num = Decimal();
  }

 private:
  Ref ref_;
  mutable Value cache_;
};

// ---- comparisons ----------------------------------------------------------

class BoolNode : public Node {
 public:
  // Final, so that a condition used as a value, say as a function's argument, is always 1 or 0 and
  // agrees with test().
  void eval(Scalar& out) const final {
    out.isText = false;
    out.num = Decimal(test() ? 1 : 0);
  }
};

class CompareNode final : public BoolNode {
 public:
  CompareNode(NodePtr l, Op op, NodePtr r) : l_(std::move(l)), r_(std::move(r)), op_(op) {}
  bool test() const override {
    Scalar a, b;
    l_->eval(a);
    r_->eval(b);
    return compared(a, b);
  }
  // A variable against a literal, the variable on the left.
  bool needsSet(const void* p) const override {
    // Looking only at the left side is enough, since makeComparison has already turned a literal
    // against a variable round.
    const auto* ref = dynamic_cast<const RefNode*>(l_.get());
    if (!ref || !ref->refersTo(p) || (!dynamic_cast<const NumberNode*>(r_.get()) && !dynamic_cast<const TextNode*>(r_.get())))
      return false;
    Scalar a, b;
    // The comparison is run once with the variable blank. For a variable compared as > 10.50, 0 >
    // 10.50 fails, so it must be set; for < 10.50 the blank value passes and the answer is false.
    ref->evalBlank(a);
    r_->eval(b);
    return !compared(a, b);
  }
  bool sql(SqlOut& o, std::string& out) const override;

 private:
  bool compared(const Scalar& a, const Scalar& b) const {
    // Texts are compared as texts only when both sides are texts; otherwise both become numbers.
    // So the text '12' equals the number 12, and a text that does not parse equals 0.
    const int c = (a.isText && b.isText) ? base::compareText(a.text, b.text) : compareNumbers(asNumber(a), asNumber(b));
    return holds(op_, c);
  }
  NodePtr l_, r_;
  Op op_;
};

// The common case of a whole-number field against a whole-number literal
// (MBR:Active=1): one load and one integer compare.
template <class T>
class IntFieldVsConst final : public BoolNode {
 public:
  IntFieldVsConst(const T* p, Op op, std::int64_t v) : p_(p), v_(v), op_(op) {}
  // Both sides are widened to 64 bits before comparing, so a literal beyond the field's range
  // keeps its value: a UInt8 field against 300 is simply less, with no wrapping.
  bool test() const override { return holds(op_, threeWay(static_cast<std::int64_t>(*p_), v_)); }
  // Zero stands in for the field: with =1 the test 0 = 1 fails and the field is needed, while >=0
  // passes at zero and it is not.
  bool needsSet(const void* p) const override { return p == p_ && !holds(op_, threeWay(std::int64_t(0), v_)); }
  bool sql(SqlOut& o, std::string& out) const override {
    const Filter::SqlColumn* c = o.column(p_);
    if (!c || c->stored != Filter::SqlColumn::Stored::Integer) return false;
    out = "(" + c->name + sqlOp(op_) + o.bound(v_) + ")";
    return true;
  }

 private:
  const T* p_;
  std::int64_t v_;
  Op op_;
};

// A text field against a text literal (MBR:MemberType='A'), compared in
// place without copying the field.
class TextFieldVsConst final : public BoolNode {
 public:
  // The literal is clipped once here and the field at each test, so trailing blanks on either side
  // make no difference. Both must be clipped for a padded field to equal its literal.
  TextFieldVsConst(const std::string* p, Op op, std::string_view v) : p_(p), v_(base::clip(v)), op_(op) {}
  bool test() const override { return holds(op_, against(base::clip(*p_))); }
  bool needsSet(const void* p) const override { return p == p_ && !holds(op_, against({})); }
  // Only a blank literal can be written as SQL. The empty() test must come first, because
  // textVsBlankSql never sees the literal and takes it to be blank.
  bool sql(SqlOut& o, std::string& out) const override { return v_.empty() && textVsBlankSql(o.column(p_), op_, out); }

 private:
  const std::string* p_;
  int against(std::string_view held) const {
    const int c = held.compare(v_);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  std::string v_;  // without trailing blanks
  Op op_;
};

// ---- logic ----------------------------------------------------------------

bool joinedSql(const std::vector<NodePtr>& parts, const char* glue, SqlOut& o, std::string& out) {
  // The brackets keep the grouping when this list stands inside another: an OR within an AND would
  // otherwise be split by SQL's precedence.
  out = "(";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part;
    // One part that cannot be written fails the whole list, as leaving it out would pass other
    // records than test() does. Values the earlier parts bound stay in params; Filter::sql takes
    // them off again.
    if (!parts[i]->sql(o, part)) return false;
    out += (i ? glue : "") + part;
  }
  out += ")";
  return !parts.empty();
}

class AndNode final : public BoolNode {
 public:
  explicit AndNode(std::vector<NodePtr> parts) : parts_(std::move(parts)) {}
  bool test() const override {
    for (const auto& p : parts_)
      if (!p->test()) return false;
    return true;
  }
  bool needsSet(const void* v) const override {
    // One part that fails on a blank variable is enough to fail the whole AND, whatever the others
    // do.
    return std::any_of(parts_.begin(), parts_.end(), [v](const NodePtr& p) { return p->needsSet(v); });
  }
  bool sql(SqlOut& o, std::string& out) const override { return joinedSql(parts_, " AND ", o, out); }

 private:
  std::vector<NodePtr> parts_;
};

class OrNode final : public BoolNode {
 public:
  explicit OrNode(std::vector<NodePtr> parts) : parts_(std::move(parts)) {}
  bool test() const override {
    for (const auto& p : parts_)
      if (p->test()) return true;
    return false;
  }
  bool needsSet(const void* v) const override {
    // Every alternative must fail on a blank variable. In A=1 OR B=1 a record with A zero can
    // still pass through B, so neither variable is needed alone.
    return std::all_of(parts_.begin(), parts_.end(), [v](const NodePtr& p) { return p->needsSet(v); });
  }
  bool sql(SqlOut& o, std::string& out) const override { return joinedSql(parts_, " OR ", o, out); }

 private:
  std::vector<NodePtr> parts_;
};

class NotNode final : public BoolNode {
 public:
  explicit NotNode(NodePtr p) : p_(std::move(p)) {}
  // No needsSet override goes with this: knowing when the inner node fails says nothing of when
  // its negation does, so the inherited false, meaning unsure, is kept.
  bool test() const override { return !p_->test(); }
  bool sql(SqlOut& o, std::string& out) const override {
    std::string inner;
    if (!p_->sql(o, inner)) return false;
    // No brackets are needed, since what a node writes is already bracketed, a bare 1 or 0, or
    // itself starts with NOT, and NOT thus covers all of it.
    out = "NOT " + inner;
    return true;
  }

 private:
  NodePtr p_;
};

// ---- functions ------------------------------------------------------------

enum class Fn { Month, Day, Year, Clip, Upper, Sub, Left, Len, Instring };

struct FnInfo {
  const char* name;
  Fn fn;
  // Checked by parseCall before a FunctionNode is made. FunctionNode::eval relies on it and
  // indexes its arguments without looking, so every function here must keep at least one and a
  // minimum that matches what its case reads.
  int minArgs;
  int maxArgs;
};

constexpr FnInfo kFunctions[] = {
    {"MONTH", Fn::Month, 1, 1}, {"DAY", Fn::Day, 1, 1},   {"YEAR", Fn::Year, 1, 1},
    {"CLIP", Fn::Clip, 1, 1},   {"UPPER", Fn::Upper, 1, 1}, {"SUB", Fn::Sub, 3, 3},
    {"LEFT", Fn::Left, 1, 1},   {"LEN", Fn::Len, 1, 1},   {"INSTRING", Fn::Instring, 2, 4},
};

class FunctionNode final : public Node {
 public:
  FunctionNode(Fn fn, std::vector<NodePtr> args) : fn_(fn), args_(std::move(args)) {}
  // CLIP of a variable: the variable's node.
  const RefNode* clipped() const {
    // Lets CompareNode::sql treat CLIP(field) against a blank text like the field itself, because
    // the blank comparison ignores trailing blanks anyway.
    return fn_ == Fn::Clip && args_.size() == 1 ? dynamic_cast<const RefNode*>(args_[0].get()) : nullptr;
  }

  void eval(Scalar& out) const override {
    Scalar a;
    args_[0]->eval(a);
    switch (fn_) {
      case Fn::Month:
      case Fn::Day:
      case Fn::Year: {
        // A day number outside 1 to INT32_MAX is no date, and its month, day and year all read as
        // 0. A filter such as MONTH(x)=0 thus finds records without a date.
        const std::int64_t d = asNumber(a).toInteger();
        int part = 0;
        if (d > 0 && d <= INT32_MAX) {
          const auto date = static_cast<base::Date>(d);
          part = fn_ == Fn::Month ? base::monthOf(date) : fn_ == Fn::Day ? base::dayOf(date) : base::yearOf(date);
        }
        setNumber(out, part);
        return;
      }
      case Fn::Clip: setText(out, base::clip(asText(a, conv_))); return;
      case Fn::Left: setText(out, base::leftTrim(asText(a, conv_))); return;
      case Fn::Upper:
        result_ = base::upper(asText(a, conv_));
        setText(out, result_);
        return;
      case Fn::Len: setNumber(out, base::len(asText(a, conv_))); return;
      case Fn::Sub: {
        // Evaluating these after the first argument does not disturb a, because every argument is
        // a node of its own with its own buffers.
        const int start = intArg(1), length = intArg(2);
        result_ = base::sub(asText(a, conv_), start, length);
        setText(out, result_);
        return;
      }
      case Fn::Instring: {
        // The arguments come as needle, haystack, step, start, and the last two default to 1 when
        // left out.
        const int step = args_.size() > 2 ? intArg(2) : 1;
        const int start = args_.size() > 3 ? intArg(3) : 1;
        Scalar h;
        args_[1]->eval(h);
        const std::string_view needle = asText(a, conv_);
        // The haystack borrows result_ because conv_ may already hold the needle; sharing one
        // buffer would overwrite the needle when both arguments are numbers.
        const std::string_view haystack = asText(h, result_);
        setNumber(out, base::instring(needle, haystack, step, start));
        return;
      }
    }
  }

 private:
  static void setNumber(Scalar& out, int v) {
    out.isText = false;
    out.num = Decimal(v);
  }
  static void setText(Scalar& out, std::string_view v) {
    out.isText = true;
    out.text = v;
  }
  int intArg(std::size_t i) const {
    Scalar s;
    args_[i]->eval(s);
    return clampToInt(asNumber(s).toInteger());
  }

  Fn fn_;
  std::vector<NodePtr> args_;
  mutable std::string conv_;    // the first argument as text when it is a number
  mutable std::string result_;  // the text this function produced
};

// A variable (or its CLIP) against a literal, the variable on the left: a
// number held in whole numbers or in units of its places against a number
// those units hold exactly; a text against a blank text.
bool CompareNode::sql(SqlOut& o, std::string& out) const {
  const auto* fn = dynamic_cast<const FunctionNode*>(l_.get());
  const RefNode* ref = fn ? fn->clipped() : dynamic_cast<const RefNode*>(l_.get());
  // A getter's value is computed and lies in no column, so such a comparison is left to test().
  if (!ref || ref->ref().kind == Ref::Kind::Getter) return false;
  const Filter::SqlColumn* c = o.column(ref->ref().ptr);
  if (!c) return false;
  if (const auto* text = dynamic_cast<const TextNode*>(r_.get())) {
    return ref->ref().kind == Ref::Kind::String && base::clip(text->value()).empty() && textVsBlankSql(c, op_, out);
  }
  const auto* num = dynamic_cast<const NumberNode*>(r_.get());
  // CLIP of a variable yields a text, so against a number it would need the text-to-number rules
  // of compared(), which are not written as SQL. The same holds for a text variable or column.
  if (fn || !num || ref->ref().kind == Ref::Kind::String || c->stored == Filter::SqlColumn::Stored::Text) return false;
  const int places = c->stored == Filter::SqlColumn::Stored::Units ? c->places : 0;
  const Decimal& v = num->value();
  // The literal is brought to the column's places, in units. With units 1250 at scale 2, three
  // places give 12500 and one place gives 125. With no places the second division would leave a
  // remainder from 125, and the comparison is refused rather than rounded. An overflow while
  // scaling up is refused as well.
  std::int64_t units = v.units();
  for (int s = v.scale(); s < places; ++s)
    if (__builtin_mul_overflow(units, std::int64_t(10), &units)) return false;
  for (int s = v.scale(); s > places; --s) {
    if (units % 10 != 0) return false;
    units /= 10;
  }
  out = "(" + c->name + sqlOp(op_) + o.bound(units) + ")";
  return true;
}

// ---- lexer ----------------------------------------------------------------

enum class Tok { Name, Number, Text, Compare, LParen, RParen, Comma, Minus, And, Or, Not, End };

struct Token {
  Tok type = Tok::End;
  // Kept in bytes while parsing; charPosition turns it into a character position only when an
  // error is reported.
  std::size_t pos = 0;  // byte offset in the source
  std::string text;     // name as written, or the text literal's value
  Decimal num;
  Op op = Op::Eq;
  bool call = false;  // a name directly followed by "(": a function
};

struct CompileFailure {
  std::size_t pos;
  std::string message;
};

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == ':'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    Token t;
    t.pos = i;
    if (i >= s.size()) {
      // The list always ends with one End token, even for blank text. The parser's peek and take
      // count on it and never check for an empty list.
      out.push_back(std::move(t));
      return out;
    }
    const char c = s[i];
    if (isNameStart(c)) {
      std::size_t j = i;
      while (j < s.size() && isNameChar(s[j])) ++j;
      t.text = std::string(s.substr(i, j - i));
      i = j;
      // A name with a colon is never a keyword or a function, so a field whose prefix is OR or NOT
      // still reads as a field. The whole word is compared, so ORDER is a plain name too.
      if (t.text.find(':') == std::string::npos) {
        if (equalsNoCase(t.text, "AND")) t.type = Tok::And;
        else if (equalsNoCase(t.text, "OR")) t.type = Tok::Or;
        else if (equalsNoCase(t.text, "NOT")) t.type = Tok::Not;
        else {
          t.type = Tok::Name;
          // Blanks may stand between a function's name and its bracket; looking ahead with k
          // leaves i alone, so the bracket still becomes a token of its own.
          std::size_t k = i;
          while (k < s.size() && s[k] == ' ') ++k;
          t.call = k < s.size() && s[k] == '(';
        }
      } else {
        t.type = Tok::Name;
      }
    } else if (isDigit(c) || (c == '.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
      std::size_t j = i;
      while (j < s.size() && (isDigit(s[j]) || s[j] == '.')) ++j;
      // A number glued to letters, a second point or a quote is not a number.
      if (j < s.size() && (isNameChar(s[j]) || s[j] == '\'')) {
        while (j < s.size() && isNameChar(s[j])) ++j;
        throw CompileFailure{i, "Malformed number " + std::string(s.substr(i, j - i))};
      }
      // Digits and points were gathered without counting the points, so 1.2.3 arrives here as one
      // run and is refused as a whole.
      const auto d = Decimal::parse(s.substr(i, j - i));
      if (!d) throw CompileFailure{i, "Malformed number " + std::string(s.substr(i, j - i))};
      t.type = Tok::Number;
      t.num = *d;
      i = j;
    } else if (c == '\'') {
      std::size_t j = i + 1;
      while (true) {
        // Reported at the opening quote, since the end of the text would not show which quote was
        // left open.
        if (j >= s.size()) throw CompileFailure{i, "Unclosed text: missing '"};
        if (s[j] == '\'') {
          // A doubled quote stands for one quote inside the text: 'it''s' gives it's. Only a quote
          // not followed by another closes the text.
          if (j + 1 < s.size() && s[j + 1] == '\'') {
            t.text += '\'';
            j += 2;
            continue;
          }
          break;
        }
        t.text += s[j++];
      }
      t.type = Tok::Text;
      i = j + 1;
    } else if (c == '=' || c == '<' || c == '>') {
      t.type = Tok::Compare;
      // The zero character stands for the end of the source, so that a comparison sign in last
      // place can be looked at like any other.
      const char n = i + 1 < s.size() ? s[i + 1] : '\0';
      if (c == '<' && n == '>') t.op = Op::Ne, i += 2;
      else if (c == '<' && n == '=') t.op = Op::Le, i += 2;
      else if (c == '>' && n == '=') t.op = Op::Ge, i += 2;
      else t.op = c == '=' ? Op::Eq : c == '<' ? Op::Lt : Op::Gt, i += 1;
    } else if (c == '(') {
      t.type = Tok::LParen, ++i;
    } else if (c == ')') {
      t.type = Tok::RParen, ++i;
    } else if (c == ',') {
      t.type = Tok::Comma, ++i;
    } else if (c == '-') {
      // The sign is a token of its own and parsePrimary joins it to a number. There is no
      // arithmetic, so 5-3 ends in an error at the minus.
      t.type = Tok::Minus, ++i;
    } else {
      std::size_t j = i + 1;  // the whole character, also when it is not ASCII
      while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
      throw CompileFailure{i, "Unexpected character " + std::string(s.substr(i, j - i))};
    }
    out.push_back(std::move(t));
  }
}

// ---- parser ---------------------------------------------------------------
//
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | comparison
//   comparison := value [ (= <> < > <= >=) value ]
//   value      := number | -number | 'text' | name | FUNCTION( or {, or} ) | ( or )
//
// A comparison binds tightest, then AND, then OR; NOT negates what follows
// it up to the next AND or OR ("NOT MBR:Active=1" is "NOT (MBR:Active=1)").

// Nesting deeper than this is refused rather than risking the stack of a
// logical thread; no real filter comes near it.
constexpr int kMaxDepth = 200;

class Parser {
 public:
  Parser(std::vector<Token> tokens, const Resolver& resolver) : t_(std::move(tokens)), resolver_(resolver) {}

  NodePtr parseAll() {
    NodePtr n = parseOr();
    // parseOr stops at the first token it cannot use. Without this check, A=1 B=2 would compile as
    // A=1 alone and silently drop the rest.
    if (peek().type != Tok::End) {
      if (peek().type == Tok::RParen) fail(peek().pos, "Unexpected )");
      fail(peek().pos, "Expected AND or OR before " + describe(peek()));
    }
    return n;
  }

 private:
  const Token& peek() const { return t_[i_]; }
  // Never steps past the End token, so peek stays in range however often this is called. The
  // references handed out remain valid because t_ is not changed after construction.
  const Token& take() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
  [[noreturn]] static void fail(std::size_t pos, std::string msg) { throw CompileFailure{pos, std::move(msg)}; }

  static std::string describe(const Token& t) {
    switch (t.type) {
      case Tok::Name: return t.text;
      case Tok::Number: return t.num.toString();
      case Tok::Text: return "'" + t.text + "'";
      case Tok::Compare: return "a comparison";
      case Tok::LParen: return "(";
      case Tok::RParen: return ")";
      case Tok::Comma: return ",";
      case Tok::Minus: return "-";
      case Tok::And: return "AND";
      case Tok::Or: return "OR";
      case Tok::Not: return "NOT";
      case Tok::End: return "the end";
    }
    return "?";
  }

  struct Depth {
    explicit Depth(Parser& p, std::size_t pos) : p_(p) {
      // parseOr counts a level and the bracket or call around it another, so each pair of brackets
      // costs two. With the outermost parseOr, 99 nested pairs reach 199 and pass; the hundredth
      // reaches 201 and is refused. If this throws, the destructor does not lower the count, which
      // is harmless as the parser is given up.
      if (++p_.depth_ > kMaxDepth) fail(pos, "Expression nested too deeply");
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  NodePtr parseOr() {
    Depth d(*this, peek().pos);
    std::vector<NodePtr> parts;
    parts.push_back(parseAnd());
    while (peek().type == Tok::Or) {
      take();
      parts.push_back(parseAnd());
    }
    // A single part is handed up unwrapped. Besides saving a call for each record, this lets
    // makeComparison recognise a bracketed variable, as in (MBR:Active)=1.
    if (parts.size() == 1) return std::move(parts[0]);
    return std::make_unique<OrNode>(std::move(parts));
  }

  NodePtr parseAnd() {
    std::vector<NodePtr> parts;
    parts.push_back(parseNot());
    // A chain is gathered in a loop into one flat node, so a long list of conditions does not use
    // up the nesting allowed by kMaxDepth.
    while (peek().type == Tok::And) {
      take();
      parts.push_back(parseNot());
    }
    if (parts.size() == 1) return std::move(parts[0]);
    return std::make_unique<AndNode>(std::move(parts));
  }

  NodePtr parseNot() {
    if (peek().type == Tok::Not) {
      Depth d(*this, peek().pos);
      take();
      // Calls itself so that NOT NOT x works, and stops short of AND: NOT A=1 AND B=2 is read as
      // (NOT A=1) AND B=2.
      return std::make_unique<NotNode>(parseNot());
    }
    return parseComparison();
  }

  NodePtr parseComparison() {
    NodePtr l = parsePrimary();
    // A value with no comparison stands as a condition by itself, judged by truthy. At most one
    // comparison is taken, so 1<2<3 is left over for parseAll to refuse.
    if (peek().type != Tok::Compare) return l;
    const Op op = take().op;
    NodePtr r = parsePrimary();
    return makeComparison(std::move(l), op, std::move(r));
  }

  // Needed when the sides are exchanged: 5 < x must become x > 5. Equal and not equal read the
  // same both ways.
  static Op mirrored(Op op) {
    switch (op) {
      case Op::Lt: return Op::Gt;
      case Op::Gt: return Op::Lt;
      case Op::Le: return Op::Ge;
      case Op::Ge: return Op::Le;
      default: return op;
    }
  }

  // Picks a specialised node for a field against a literal.
  static NodePtr makeComparison(NodePtr l, Op op, NodePtr r) {
    auto* lr = dynamic_cast<RefNode*>(l.get());
    auto* rr = dynamic_cast<RefNode*>(r.get());
    // Puts a lone variable on the left, where the specialised nodes and the needsSet and sql of
    // CompareNode expect it. It recurses once at most, because the left side is then a variable.
    if (!lr && rr) return makeComparison(std::move(r), mirrored(op), std::move(l));
    if (lr) {
      const Ref& ref = lr->ref();
      // A literal with decimal places, or a Decimal variable, falls through to CompareNode, which
      // can compare different scales.
      if (const auto* num = dynamic_cast<NumberNode*>(r.get()); num && num->value().scale() == 0) {
        const std::int64_t v = num->value().units();
        switch (ref.kind) {
          case Ref::Kind::UInt8: return std::make_unique<IntFieldVsConst<std::uint8_t>>(static_cast<const std::uint8_t*>(ref.ptr), op, v);
          case Ref::Kind::Int16: return std::make_unique<IntFieldVsConst<std::int16_t>>(static_cast<const std::int16_t*>(ref.ptr), op, v);
          case Ref::Kind::Int32: return std::make_unique<IntFieldVsConst<std::int32_t>>(static_cast<const std::int32_t*>(ref.ptr), op, v);
          case Ref::Kind::Int64: return std::make_unique<IntFieldVsConst<std::int64_t>>(static_cast<const std::int64_t*>(ref.ptr), op, v);
          default: break;
        }
      }
      if (const auto* text = dynamic_cast<TextNode*>(r.get()); text && ref.kind == Ref::Kind::String)
        return std::make_unique<TextFieldVsConst>(static_cast<const std::string*>(ref.ptr), op, text->value());
    }
    return std::make_unique<CompareNode>(std::move(l), op, std::move(r));
  }

  NodePtr parsePrimary() {
    const Token& t = peek();
    switch (t.type) {
      case Tok::Number: return std::make_unique<NumberNode>(take().num);
      case Tok::Text: return std::make_unique<TextNode>(take().text);
      case Tok::Minus: {
        // The sign is folded into the literal, so x=-1 still gets the fast whole-number node.
        const std::size_t pos = take().pos;
        if (peek().type != Tok::Number) fail(pos, "Expected a number after -");
        return std::make_unique<NumberNode>(-take().num);
      }
      case Tok::LParen: {
        Depth d(*this, t.pos);
        const std::size_t open = take().pos;
        NodePtr inner = parseOr();
        // When the text simply ends, the error points at the bracket left open; otherwise at the
        // token found where the closing one was due.
        if (peek().type != Tok::RParen) fail(peek().type == Tok::End ? open : peek().pos, "Missing )");
        take();
        return inner;
      }
      case Tok::Name: return t.call ? parseCall() : parseName();
      default: break;
    }
    fail(t.pos, "Expected a value before " + describe(t));
  }

  NodePtr parseName() {
    const Token& t = take();
    auto ref = resolver_.resolve(t.text);
    // A reference with a null pointer or an empty getter is treated as an unknown name, so RefNode
    // can read through it during evaluation without checking.
    const bool usable = ref && (ref->kind == Ref::Kind::Getter ? static_cast<bool>(ref->getter) : ref->ptr != nullptr);
    if (!usable) fail(t.pos, "Unknown name " + t.text);
    return std::make_unique<RefNode>(std::move(*ref));
  }

  NodePtr parseCall() {
    Depth d(*this, peek().pos);
    const Token name = take();
    const FnInfo* info = nullptr;
    for (const auto& f : kFunctions)
      if (equalsNoCase(name.text, f.name)) info = &f;
    if (!info) fail(name.pos, "Unknown function " + name.text);
    take();  // "("
    std::vector<NodePtr> args;
    // An empty list is let through here so that LEFT() is reported as having too few arguments,
    // not as missing a value.
    if (peek().type != Tok::RParen) {
      // Each argument is a full expression, so conditions and nested calls are accepted too.
      args.push_back(parseOr());
      while (peek().type == Tok::Comma) {
        take();
        args.push_back(parseOr());
      }
    }
    if (peek().type != Tok::RParen) fail(peek().pos, "Missing ) after the arguments of " + std::string(info->name));
    take();
    const int n = static_cast<int>(args.size());
    if (n < info->minArgs || n > info->maxArgs) {
      std::string expect = std::to_string(info->minArgs);
      if (info->maxArgs != info->minArgs) expect += " to " + std::to_string(info->maxArgs);
      fail(name.pos, std::string(info->name) + " takes " + expect + (info->maxArgs == 1 ? " argument" : " arguments"));
    }
    return std::make_unique<FunctionNode>(info->fn, std::move(args));
  }

  std::vector<Token> t_;
  std::size_t i_ = 0;
  int depth_ = 0;
  const Resolver& resolver_;
};

int charPosition(std::string_view text, std::size_t byteOffset) {
  int n = 1;
  // Counts from 1 and skips UTF-8 continuation bytes, so the position is in characters. After one
  // two-byte letter, byte offset 2 gives position 2, not 3.
  for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

struct Filter::Impl {
  NodePtr root;
};

// Defaulted here, where Impl is complete. A filter that was moved from holds no tree and so passes
// every record.
Filter::Filter() = default;
Filter::~Filter() = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;

std::optional<CompileError> Filter::compile(std::string_view text, const Resolver& resolver) {
  // The old filter is dropped first, so after an error the filter is empty and matches() passes
  // every record. A caller must look at the returned error before using it.
  impl_.reset();
  try {
    auto tokens = tokenize(text);
    if (tokens.front().type == Tok::End) return std::nullopt;  // blank: no restriction
    Parser p(std::move(tokens), resolver);
    auto impl = std::make_unique<Impl>();
    impl->root = p.parseAll();
    // Stored only once the whole text has parsed, so impl_ never holds a tree without a root.
    impl_ = std::move(impl);
    return std::nullopt;
  } catch (const CompileFailure& f) {
    return CompileError{charPosition(text, f.pos), f.message};
  }
}

bool Filter::empty() const { return !impl_; }

bool Filter::matches() const { return !impl_ || impl_->root->test(); }

bool Filter::needsSet(const void* variable) const { return impl_ && variable && impl_->root->needsSet(variable); }

std::optional<std::string> Filter::sql(const std::function<const SqlColumn*(const void*)>& column,
                                       std::vector<std::int64_t>& params, int firstParam) const {
  // An empty filter becomes a condition that is always true, in line with matches().
  if (!impl_) return std::string("1");
  const std::size_t had = params.size();
  SqlOut o{column, params, firstParam};
  std::string out;
  if (impl_->root->sql(o, out)) return out;
  // Parts written before the failing one may have bound values; the list is cut back so the
  // caller's placeholders still match it.
  params.resize(had);
  return std::nullopt;
}

Value Filter::evaluate() const {
  if (!impl_) return Decimal(1);
  Scalar s;
  impl_->root->eval(s);
  // Copied because the view points into the variable or a node's buffer, which the next evaluation
  // may overwrite.
  if (s.isText) return std::string(s.text);
  return s.num;
}

}  // namespace qv::expr
