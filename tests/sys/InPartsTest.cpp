// Work shared out over threads: every item done once, a part's failure raised after all parts,
// and a sort in parts giving the one order a single sort gives.

#include "platform/sys/InParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

TEST(InParts, DoesEveryItemOnceAndRaisesAFailedPartsErrorAfterTheOthers)
{
    for (const auto& [count, parts] : std::vector<std::pair<std::size_t, std::size_t>>{{0, 4}, {1, 4}, {3, 8}, {10, 3}, {1001, 4}}) {
        std::vector<std::atomic<int>> done(count);
        std::atomic<std::size_t> calls{0};
        sys::InParts(count, parts, [&](std::size_t, std::size_t from, std::size_t to) {
            ++calls;
            for (std::size_t i = from; i < to; ++i)
                ++done[i];
        });
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(done[i], 1) << count << '/' << parts << ": " << i;
        EXPECT_EQ(calls, std::max<std::size_t>(1, std::min(count, parts)));
    }

    std::atomic<int> finished{0};
    EXPECT_THROW(sys::InParts(100, 4,
                              [&](std::size_t part, std::size_t, std::size_t) {
                                  if (part == 2)
                                      throw std::runtime_error("part 2");
                                  ++finished;
                              }),
                 std::runtime_error);
    EXPECT_EQ(finished, 3);
}

TEST(SortInParts, GivesTheOrderOfOneSortAcrossPartsAndMerges)
{
    std::mt19937 random(7);
    for (const std::size_t size : {0, 1, 2, 5, 17, 1000, 40000}) {
        // Many equal keys, told apart by their number: one strict order.
        std::vector<std::pair<int, std::size_t>> items;
        for (std::size_t i = 0; i < size; ++i)
            items.emplace_back(static_cast<int>(random() % 50), i);
        auto expected = items;
        std::sort(expected.begin(), expected.end());
        for (const std::size_t minPerPart : {std::size_t{1}, std::size_t{3}, std::size_t{16384}}) {
            auto sorted = items;
            sys::SortInParts(sorted, std::less<>(), minPerPart);
            ASSERT_EQ(sorted, expected) << size << " in parts of " << minPerPart;
        }
    }
}

} // namespace
