#pragma once
// Saved filter files: one "<name>.flt" per filter in Data/Filters below the program folder, a
// rich-text document whose text is the filter's record line. No Qt, so tools without windows
// write them as the extended filter window does.

#include "platform/sys/Status.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace catalogue {

// The folder of the saved filters of a program folder.
std::filesystem::path SavedFiltersFolder(const std::filesystem::path& programFolder);
// The file of the saved filter `name` in that folder.
std::filesystem::path SavedFilterFile(const std::filesystem::path& filtersFolder, const std::string& name);

// Writes the record line (FilterRecordLine) as the whole file, creating the folder when missing;
// on failure the old file is unchanged.
sys::Status WriteSavedFilter(const std::filesystem::path& file, std::string_view recordLine);

} // namespace catalogue
