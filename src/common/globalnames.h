// The globals a filter may name, bound by reference so that a filter such
// as "MONTH(MBR:DOB) = GLO:BirthdayMonth" reads the global as each record is
// read: another thread that changes it during a run changes what the rest
// of the run selects. Every report run binds these after its own names.
#pragma once

namespace qv::expr {
class Resolver;
}

namespace qv {

const expr::Resolver& globalNames();

}  // namespace qv
