// What each program installs once at start, before its first logical
// thread: the hooks that tie the runtime layers together.
#pragma once

namespace qv {

// Gives each logical thread its own last file error (the main context has
// one of its own), and stops a thread that would wait while a statement of
// the record layer is stepping or a transaction is open. Safe to call again.
void InstallRuntimeHooks();

}  // namespace qv
