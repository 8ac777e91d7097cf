#pragma once
// Each distinct text of chosen columns over a whole table file, read in one pass.

#include "platform/data/Session.h"

#include <cstddef>
#include <string>
#include <vector>

namespace data {

// Per column, each text the column holds once (a stored text as it is, no value as an empty
// text), in no particular order. The records are read in one pass, a large table cut by record
// number into parts read at once on a few threads, each through a read-only connection of its
// own; inside a transaction (whose writes only the session's connection sees), or when such a
// connection cannot read the file, through the session's connection alone. A part holds at least
// `minPerPart` record numbers (by default as many as pay for a thread and a connection).
std::vector<std::vector<std::string>> DistinctColumnTexts(TableFile& file, const std::vector<std::string>& columns,
                                                          std::size_t minPerPart = 200000);

} // namespace data
