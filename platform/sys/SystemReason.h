#pragma once
// The system's reason for a failed file or process operation, as a message quotes it: in Czech
// for the reasons a librarian meets (a missing folder, no right to write, a full disk, a file in
// use, a read-only medium), any other as the system words it. Lower case, no full stop, so that
// it reads inside a sentence: "Soubor … nelze vytvořit (složka nebo soubor neexistuje)."

#include <string>
#include <system_error>

namespace sys {

// An errno value.
std::string SystemReason(int error);
// An error code of the system (errno values); a code of another category keeps its own message.
std::string SystemReason(const std::error_code& error);

} // namespace sys
