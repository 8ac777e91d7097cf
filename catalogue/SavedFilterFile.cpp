/*
 * Builds the path of a filter's file from the program folder and the filter's name, and writes the
 * record line into it as rich text through an atomic write.
 */
#include "catalogue/SavedFilterFile.h"

#include "platform/sys/AtomicFile.h"
#include "platform/ui/RichText.h"

namespace catalogue {

std::filesystem::path SavedFiltersFolder(const std::filesystem::path& programFolder)
{
    return programFolder / "Data" / "Filters";
}

std::filesystem::path SavedFilterFile(const std::filesystem::path& filtersFolder, const std::string& name)
{
    // The name is read as UTF-8 and ".flt" is appended to it as it stands.
    return filtersFolder / std::filesystem::u8path(name + ".flt");
}

sys::Status WriteSavedFilter(const std::filesystem::path& file, std::string_view recordLine)
{
    return sys::WriteFileAtomically(file, ui::TextToRtf(recordLine), 0644);
}

} // namespace catalogue
