// The files that steer the main program: DEFAULTS (the one record of
// program defaults, also carrying the Select & Sort result), LOG (the audit
// log) and Receipts (the authorised users, despite its name).
//
// DEFAULTS has one instance for the whole process, shared by every thread:
// see defaults() in data/use.h. LOG and DEFAULTS have no keys; their
// records are read in the order they were added.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/record.h"

namespace qv::db {
class FileHandle;
}

namespace qv {

// Program defaults: the first record in file order.
struct DEFAULTS {
  QV_DB_RECORD(DEFAULTS, "CTRL", "defaults.tps");
  QV_FIELD(DEFAULTCITY, base::FixedText<25>);        // primed into a new member
  QV_FIELD(DEFAULTSTATE, base::FixedText<3>);        // primed into a new member
  QV_FIELD(DEFAULTZIP, base::FixedText<10>);         // primed into a new member
  QV_FIELD(DEFAULTTYPE, base::FixedText<15>);        // primed into a new member
  QV_FIELD(REPORTKEY, base::FixedText<20>);          // Select & Sort: member key to read in
  QV_FIELD(REPORTFILTER, base::FixedText<3000>);     // Select & Sort: filter over member fields
  QV_FIELD(USERNOTWANTPREVIEW, std::uint8_t);        // 1 = print without the preview
  QV_FIELD(PERIODENDDATE, base::Date);               // financial period close-off, 0 none
  QV_FIELD(GST, std::uint8_t);                       // 1 New Zealand, 2 Australia, 3 none
  QV_FIELD(GOLFNZNUMBER, std::int32_t);              // the club's golf federation id, 0 none
  QV_FIELD(SPARESTRG1, base::FixedText<15>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<30>);         // spare
  QV_FIELD(SPARESTRG3, base::FixedText<30>);         // spare
  QV_FIELD(SPARESTRG4, base::FixedText<50>);         // spare
  QV_FIELD(SALUTATIONONOFF, std::uint8_t);
  QV_FIELD(STREETCODEONOFF, std::uint8_t);
  QV_FIELD(HANDICAPONOFF, std::uint8_t);
  QV_FIELD(PASSWORDYN, std::uint8_t);                // 1 = log-on at start
  QV_FIELD(OPENATBROWSEYN, std::uint8_t);            // 1 = member browse opened at start
  QV_FIELD(PRINTERDIALOGOFF, std::uint8_t);          // cleared at start, read by nothing
  QV_FIELD(DOBOFF, std::uint8_t);
  QV_FIELD(PRINTRCONOFF, std::uint8_t);              // 1 = print a receipt after each receipt
  QV_FIELD(SPAREBYTE4, std::uint8_t);                // spare
  QV_FIELD(SPAREBYTE5, std::uint8_t);                // spare
  QV_FIELD(SPARELONG, std::int32_t);                 // spare
  QV_FIELD(SPARELONG2, std::int32_t);                // spare
};

// The audit log: one record per session or bulk action, in the order added.
struct LOG {
  QV_DB_RECORD(LOG, "LOG", "log.tps");
  QV_FIELD(USERID, base::FixedText<15>);
  QV_FIELD(LOGDATE, base::Date);
  QV_FIELD(LOGON, base::Time);
  QV_FIELD(LOGOFF, base::Dec<9, 0>);                 // clock time when written
  QV_FIELD(DURATION, std::int32_t);                  // LOGOFF - LOGON, hundredths (may be negative)
  QV_FIELD(CLOSEOK, base::FixedText<10>);            // "OK", "NOT OK!" or "n/a"
  QV_FIELD(WARNINGSTRG, base::FixedText<60>);        // what happened
  QV_FIELD(SPARESTRG1, base::FixedText<15>);         // spare
  QV_FIELD(SPARESTRG2, base::FixedText<15>);         // spare
  QV_FIELD(SPARESTRG3, base::FixedText<15>);         // spare
  QV_FIELD(SPAREBYTE, std::array<std::uint8_t, 3>);  // SPAREBYTE1..3, spare
  QV_FIELD(SPARELONG, std::array<std::int32_t, 3>);  // SPARELONG1..3, spare
};

// Width of the stored password hash: libsodium's Argon2id string with its NUL.
inline constexpr int kPasswordHashBytes = 128;

// The authorised users. A password is never stored: PASSWORDHASH holds the
// Argon2id hash of the password in upper case (hashPassword), so the file
// holds no secret and needs no encryption. Blank means no password (the
// first user the log-on creates).
struct Receipts {
  QV_DB_RECORD(Receipts, "USE", "receipts.tps");
  QV_FIELD(UserName, base::FixedText<15>);           // log-on name
  QV_FIELD(USERFULLNAME, base::FixedText<20>);
  QV_FIELD(PASSWORDHASH, db::CText<kPasswordHashBytes>);
  QV_FIELD(G_SECLEVEL, std::int32_t);                // USE:G:SECLEVEL: 1 supervisor .. 4 browse only
  QV_KEY(K_UserName, db::Primary, "UserName");
};

// The stored form of a password: its Argon2id hash, taken of the password
// clipped of trailing blanks and in upper case, so that verifying ignores
// letter case as the log-on always has. Nothing when hashing fails (it needs
// tens of megabytes); the caller must then not save the user.
std::optional<std::string> hashPassword(std::string_view password);

// True when `password` is the one whose hash is `stored` (case and trailing
// blanks ignored). A blank stored value stands for no password: only a
// blank password matches it.
bool verifyPassword(std::string_view stored, std::string_view password);

// A data file has just been created empty: give it what a fresh folder
// must hold. DEFAULTS is delivered with its one record (it is never added by
// the program): GST code 1 (New Zealand), no password protection, the
// Select & Sort result "MBR:Active=1" in "MBR:NameKey" order, the member
// browse opened at start and the preview on; zero or blank elsewhere.
// UTILITY is delivered with records 1 to 500 (the application forms print
// one per record). Other files stay empty. Returns the first add's or the
// commit's error code (0 when nothing to do).
int SeedNewDataFile(db::FileHandle& file);

}  // namespace qv
