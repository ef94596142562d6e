#include "data/control.h"

#include <sodium.h>

#include "runtime/base/text.h"
#include "data/utility.h"
#include "runtime/db/file.h"
#include "runtime/db/transaction.h"

namespace qv {
namespace {

static_assert(kPasswordHashBytes == crypto_pwhash_STRBYTES);

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// What is hashed: case and trailing blanks never count, leading blanks do.
std::string normalised(std::string_view password) { return base::upper(base::clip(password)); }

}  // namespace

std::optional<std::string> hashPassword(std::string_view password) {
  if (!sodiumReady()) return std::nullopt;
  const std::string pw = normalised(password);
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, pw.data(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return std::nullopt;
  return std::string(out);
}

bool verifyPassword(std::string_view stored, std::string_view password) {
  const std::string hash(base::clip(stored));
  if (hash.empty()) return base::clip(password).empty();
  if (!sodiumReady()) return false;
  const std::string pw = normalised(password);
  return crypto_pwhash_str_verify(hash.c_str(), pw.data(), pw.size()) == 0;
}

namespace {

// The application forms print one page per UTILITY record in the range the
// user picks, so a fresh folder gets the numbers a club can ask for.
constexpr int kUtilityRecords = 500;

int seedUtility(db::File<UTILITY>& UTIL) {
  // One transaction: 500 separate commits would each wait for the disk.
  db::Transaction tx({&UTIL});
  if (int rc = tx.begun()) return rc;
  for (int n = 1; n <= kUtilityRecords; ++n) {
    db::clear(UTIL);
    UTIL.RecordNumber = n;
    if (int rc = db::add(UTIL)) return rc;
  }
  return tx.commit();
}

}  // namespace

int SeedNewDataFile(db::FileHandle& file) {
  if (&file.layout() == &db::layoutOf<UTILITY>()) return seedUtility(static_cast<db::File<UTILITY>&>(file));
  if (&file.layout() != &db::layoutOf<DEFAULTS>()) return 0;
  auto& CTRL = static_cast<db::File<DEFAULTS>&>(file);
  db::clear(CTRL);
  CTRL.GST = 1;
  CTRL.PASSWORDYN = 0;
  CTRL.REPORTFILTER = "MBR:Active=1";
  CTRL.REPORTKEY = "MBR:NameKey";
  CTRL.OPENATBROWSEYN = 1;
  CTRL.USERNOTWANTPREVIEW = 0;
  return db::add(CTRL);
}

}  // namespace qv
