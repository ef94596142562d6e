// Comma-separated files of records of text fields (the member, mail-merge,
// e-mail and invoice exports, and reading them back for their description
// pages).
//
// Writing: one record per line, ending in CR LF; fields separated by a
// comma; each field without its trailing blanks; a double quote inside a
// field written twice. Whether fields are enclosed in double quotes is
// told per file: always, or only when needed (csvNeedsQuotes). A field
// that would start a formula in a spreadsheet (csvLooksLikeFormula) gets an
// apostrophe in front, which the file keeps. Nothing else is escaped: a
// line end inside a quoted field stays as it is.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/textfile.h"

namespace qv::base {

enum class CsvQuoting { Always, WhenNeeded };

// Whether a field is enclosed when quoting only where needed: it holds a
// comma, a double quote or a line end, or begins with = + - or @ (a signed
// number and a lone "-" aside).
bool csvNeedsQuotes(std::string_view field);
// Whether a field begins with = + - @, a tab or a carriage return and is
// neither a signed number ("-12.50", "+5") nor a lone "-".
bool csvLooksLikeFormula(std::string_view field);

// One record as its line, without the line end.
std::string csvLine(std::span<const std::string_view> fields, CsvQuoting quoting);
std::string csvLine(std::initializer_list<std::string_view> fields, CsvQuoting quoting);
// The same line appended to `out` (a writer reusing one buffer line after line).
void appendCsvLine(std::string& out, std::span<const std::string_view> fields, CsvQuoting quoting);

// Splits one record's text into its fields: the inverse of csvLine for
// either quoting (a quoted field may hold commas and doubled quotes).
// Returns false when a quoted field is not closed by the end of text.
bool parseCsvLine(std::string_view line, std::vector<std::string>& fields);

class CsvWriter {
 public:
  FileError open(std::string_view name, CsvQuoting quoting, TextWriter::Mode mode = TextWriter::Mode::Append);
  FileError append(std::span<const std::string_view> fields);
  FileError append(std::initializer_list<std::string_view> fields);
  FileError close() { return out_.close(); }
  bool isOpen() const { return out_.isOpen(); }

 private:
  TextWriter out_;
  CsvQuoting quoting_ = CsvQuoting::Always;
};

class CsvReader {
 public:
  FileError open(std::string_view name) { return in_.open(name); }
  // From its start, the file a descriptor the caller holds reads.
  FileError open(int held) { return in_.open(held); }
  void close() { in_.close(); }
  // The next record's fields; false at the end of the file (or a read
  // error: error()). A quoted field may run over several lines.
  bool next(std::vector<std::string>& fields);
  std::uint64_t position() const { return in_.position(); }  // bytes read
  std::uint64_t size() const { return in_.size(); }
  const FileError& error() const { return in_.error(); }

 private:
  TextReader in_;
};

}  // namespace qv::base
