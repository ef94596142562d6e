// Keys damaged as a disk fault, or a copy of the data folder taken while a
// station wrote and restored later, leave them: an index made again another
// way while the file's schema goes on showing its own definition, so that
// nothing but its entries tells.
#pragma once
#include <functional>
#include <string>

namespace qv::test {

// Makes the index whose name ends with `like` again as `made` gives it
// (from its name and definition), the schema still showing the old
// definition. False (with a failure recorded) when the file or index could
// not be reached.
bool remakeIndexUnseen(const std::string& file, const std::string& like,
                       const std::function<std::string(const std::string& name, const std::string& sql)>& made);

// The index of key `key` (its name ends "_" and the key's name) made again
// without the entries of the rows `lost` (an SQL condition on a row) holds
// true for: the key short of those rows.
bool loseKeyEntries(const std::string& file, const std::string& key, const std::string& lost);

}  // namespace qv::test
