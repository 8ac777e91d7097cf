#pragma once
// The per-user runtime folder that desktop libraries expect in XDG_RUNTIME_DIR. A login session
// provides one; a plain terminal, a container or a service often does not, and the window toolkit
// then warns on every start. EnsureRuntimeFolder gives the process a private folder instead.

#include <string>

namespace sys {

// When XDG_RUNTIME_DIR is unset or empty: makes (or reuses) a folder in the temporary folder named
// after the user, owned by them and readable by nobody else (mode 0700), and sets XDG_RUNTIME_DIR
// to it. A folder of that name that belongs to someone else or is no folder is never used; a
// fresh one with a random suffix is made instead. Answers the folder set, or "" when the variable
// was already set or no folder could be made (the variable then stays unset).
// Call it before the window toolkit starts.
std::string EnsureRuntimeFolder();

} // namespace sys
