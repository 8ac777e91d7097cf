/*
 * Turns a failed operation's error into a short Czech phrase, with its own wording for the common
 * file and process errors and the system's text for any other; the error_code overload sends
 * system codes through the same table.
 */
#include "platform/sys/SystemReason.h"

#include <cerrno>
#include <cstring>

namespace sys {

std::string SystemReason(int error)
{
    switch (error) {
    case ENOENT: return "složka nebo soubor neexistuje";
    case ENOTDIR: return "část cesty není složka";
    case EACCES:
    case EPERM: return "chybí oprávnění k přístupu";
    case ENOSPC:
    case EDQUOT: return "na disku není dost místa";
    case EBUSY:
    case ETXTBSY: return "soubor právě používá jiný program";
    // On Linux EWOULDBLOCK equals EAGAIN, so an EAGAIN also reads as a locked file.
    case EWOULDBLOCK: return "soubor je zamčen jiným programem";
    case EROFS: return "médium je určeno jen pro čtení";
    case EEXIST: return "soubor již existuje";
    case EIO: return "chyba čtení nebo zápisu na disk";
    case ENAMETOOLONG: return "název je příliš dlouhý";
    default: return std::strerror(error);
    }
}

std::string SystemReason(const std::error_code& error)
{
    // Both categories carry errno values on POSIX, so they share the table.
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return SystemReason(error.value());
    return error.message();
}

} // namespace sys
