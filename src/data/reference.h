// Every keyed data file of the main program other than the member files
// (data/members.h) and the files that steer it (data/control.h), for code that
// works across all of them (the integrity functions, the backup's file list).
// A procedure of one subsystem includes its family's header instead.
#pragma once
#include "data/club.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/receipts.h"
#include "data/utility.h"
