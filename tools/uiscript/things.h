// The demo's data file: things with a name and a number, kept in name order.
// No other file depends on it.
#pragma once
#include <cstdint>

#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv::demo {

struct Things {
  QV_DB_RECORD(Things, "THG", "things.tps");
  QV_FIELD(Name, base::FixedText<30>);
  QV_FIELD(Number, std::int32_t);  // 0 until the thing is numbered
  QV_KEY(NameKey, db::Dup, "Name");
};

}  // namespace qv::demo
