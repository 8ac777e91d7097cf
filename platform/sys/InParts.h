#pragma once
// Work shared out over a few threads: a range of items cut into contiguous parts, one a thread.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace sys {

// How many parts `count` items make when each part is to hold at least `minPerPart` of them: at
// most `maxParts`, nor more than the machine's processors, and at least one.
std::size_t PartsFor(std::size_t count, std::size_t minPerPart, std::size_t maxParts = 4);

// Runs work(part, from, to) over [0, count) cut into `parts` contiguous parts of nearly equal
// size: part 0 on the calling thread, the others on threads of their own (a part whose thread
// cannot be started runs on the calling thread afterwards). Returns when every part is done; an
// exception of a part is raised here (the first part's, when several fail).
void InParts(std::size_t count, std::size_t parts,
             const std::function<void(std::size_t part, std::size_t from, std::size_t to)>& work);

// Sorts `items` by `before` (a strict total order, so the result is the one std::sort gives): a
// long list in parts on a few threads, the parts then merged, also a few at once.
template <class T, class Before>
void SortInParts(std::vector<T>& items, Before before, std::size_t minPerPart = 16384)
{
    const std::size_t parts = PartsFor(items.size(), minPerPart);
    const auto at = [&items, parts](std::size_t part) {
        return items.begin() + static_cast<std::ptrdiff_t>(items.size() * std::min(part, parts) / parts);
    };
    InParts(parts, parts, [&](std::size_t part, std::size_t, std::size_t) { std::sort(at(part), at(part + 1), before); });
    for (std::size_t width = 1; width < parts; width *= 2) {
        const std::size_t merges = (parts - width + 2 * width - 1) / (2 * width);
        InParts(merges, merges, [&](std::size_t merge, std::size_t, std::size_t) {
            const std::size_t first = merge * 2 * width;
            std::inplace_merge(at(first), at(first + width), at(first + 2 * width), before);
        });
    }
}

} // namespace sys
