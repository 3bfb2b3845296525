// A tool's own names beside the library's public headers: the names that the
// library adds live in namespace jww, and the headers declare nothing of the
// library's insides, so a tool may use any of these names for its own ends.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

template <class T>
struct TokenList {
    T first;
};
struct LineReader {
    int lines = 0;
};
struct Overloaded {
    int calls = 0;
};
struct TextLines {
    int count = 0;
};
enum ToolKind { kKindLine = 100, kKindCircle = 200 };
int VisitEntry(int entry)
{
    return entry + 1;
}

#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"

namespace {

TEST(PublicNames, LeaveTheToolsOwnNamesToIt)
{
    TJGdata jg;
    jg.A_Circle(0, 0, 1);
    int circles = 0;
    jww::VisitEntry(
        jg, jg.EntNo[0],
        jww::Overloaded{[&](const TJwwEntCircle&, auto) { ++circles; }, [](const auto&, auto) {}});
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(jg.EntNo[0].yn, jww::kKindCircle);
    EXPECT_EQ(kKindCircle, 200);
    EXPECT_EQ(VisitEntry(1), 2);
    EXPECT_EQ(
        (TokenList<int>{3}.first + LineReader{}.lines + Overloaded{}.calls + TextLines{}.count), 3);
}

// A line of the answer is read, not assigned: `jg.t_Mem[i] = text` would
// change a copy and leave the answer as it was.
static_assert(!std::is_assignable_v<decltype(std::declval<TJGdata&>().t_Mem[0]), std::u16string>);
static_assert(std::is_convertible_v<decltype(std::declval<TJGdata&>().t_Mem[0]), std::u16string>);

}  // namespace
