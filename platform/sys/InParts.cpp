/*
 * Splits an index range across threads. PartsFor picks how many parts a job deserves, and InParts
 * runs a callback once per part, with part 0 on the calling thread. Exceptions thrown in the parts
 * are collected, and the one from the lowest-numbered part is rethrown after every thread has
 * joined.
 */
#include "platform/sys/InParts.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace sys {

std::size_t PartsFor(std::size_t count, std::size_t minPerPart, std::size_t maxParts)
{
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    // For example, 20000 items with at least 8192 per part on 8 cores give min(8, 4, 2) = 2 parts.
    return std::max<std::size_t>(1, std::min({cores, maxParts, count / std::max<std::size_t>(1, minPerPart)}));
}

void InParts(std::size_t count, std::size_t parts,
             const std::function<void(std::size_t part, std::size_t from, std::size_t to)>& work)
{
    parts = std::max<std::size_t>(1, std::min(parts, std::max<std::size_t>(1, count)));
    // Boundaries are count*part/parts, so the parts differ by at most one item; e.g. 10 items in 3
    // parts give [0,3), [3,6) and [6,10).
    const auto from = [count, parts](std::size_t part) { return count * part / parts; };
    std::vector<std::exception_ptr> failed(parts);
    const auto run = [&](std::size_t part) {
        try {
            work(part, from(part), from(part + 1));
        } catch (...) {
            failed[part] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t part = 1; part < parts; ++part)
            helpers.emplace_back(run, part);
    } catch (const std::system_error&) {
        // No thread to be had: the parts not handed out are done here.
    }
    run(0);
    for (std::thread& helper : helpers)
        helper.join();
    // Parts whose thread could not be started run here, after the started threads have joined.
    for (std::size_t part = helpers.size() + 1; part < parts; ++part)
        run(part);
    for (const std::exception_ptr& failure : failed)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace sys
