#include "platform/terminal/CursorReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int HoldMs = 25;

struct Chunk {
  std::string bytes;
  int64_t atMs;
};

struct Case {
  const char* name;
  std::vector<Chunk> input;
  std::string keys;  // what goes on to the key decoder, held parts released at the end
  int row, col;      // the answer; 0, 0 for none
};

// Feeds the chunks as the backend does: what is held and due goes on before
// the next chunk, and everything due by 1 s after the last.
void Check(const Case& c, bool expecting) {
  CursorReplyFilter filter(HoldMs);
  if (expecting) filter.Expect(0);
  std::string keys;
  int64_t since = 0;
  for (const Chunk& chunk : c.input) {
    keys += filter.Release(chunk.atMs, &since);
    filter.Feed(chunk.bytes.data(), chunk.bytes.size(), chunk.atMs, keys);
  }
  keys += filter.Release(c.input.back().atMs + 1000, &since);
  int row = 0, col = 0;
  filter.TakeAnswer(&row, &col);
  SCOPED_TRACE(c.name);
  EXPECT_EQ(keys, c.keys);
  EXPECT_EQ(row, c.row);
  EXPECT_EQ(col, c.col);
  EXPECT_FALSE(filter.TakeAnswer(&row, &col)) << "the answer is taken once";
}

TEST(CursorReply, IsTakenOutOfTheKeysWhereverItArrives) {
  const std::vector<Case> cases = {
      {"alone", {{"\x1b[8;13R", 0}}, "", 8, 13},
      {"between typed keys", {{"ab\x1b[24;80Rc", 0}}, "abc", 24, 80},
      {"split over three reads", {{"x\x1b", 0}, {"[12;", 5}, {"4R", 9}}, "x", 12, 4},
      {"after a key sequence", {{"\x1b[A\x1b[1;1R", 0}}, "\x1b[A", 1, 1},
      {"after an ESC that began nothing", {{"\x1b\x1b[2;3R", 0}}, "\x1b", 2, 3},
      {"only the first: a second is a key", {{"\x1b[1;1R\x1b[1;2R", 0}}, "\x1b[1;2R", 1, 1},
      {"a modified key is not the answer", {{"\x1b[1;5C\x1bOR", 0}}, "\x1b[1;5C\x1bOR", 0, 0},
      {"too many digits", {{"\x1b[12345;1R", 0}}, "\x1b[12345;1R", 0, 0},
      {"a lone Esc goes on after the pause", {{"\x1b", 0}, {"q", 40}}, "\x1bq", 0, 0},
      {"a part that never completes goes on", {{"\x1b[5;", 0}}, "\x1b[5;", 0, 0},
  };
  for (const Case& c : cases) Check(c, true);
}

TEST(CursorReply, WithoutAQueryEverythingIsKeys) {
  Check({"not asked", {{"\x1b[8;13R", 0}}, "\x1b[8;13R", 0, 0}, false);
}

// A terminal that never answers: after the wait, Shift+F3 in the answer's
// form is a key, not taken as the answer.
TEST(CursorReply, NoAnswerWithinTheWaitLeavesLaterKeysAlone) {
  const int64_t late = CursorReplyFilter::AnswerWaitMs + 1;
  Check({"late", {{"a", 10}, {"\x1b[1;2R", late}}, "a\x1b[1;2R", 0, 0}, true);
  Check({"in time", {{"a", 10}, {"\x1b[1;2R", late - 1}}, "a", 1, 2}, true);
}

TEST(CursorReply, AHeldEscIsReleasedWithItsOwnTimeOnceThePauseHasPassed) {
  CursorReplyFilter filter(HoldMs);
  filter.Expect(0);
  std::string keys;
  filter.Feed("\x1b", 1, 100, keys);
  EXPECT_EQ(keys, "");
  EXPECT_EQ(filter.Deadline(), 100 + HoldMs);
  int64_t since = 0;
  EXPECT_EQ(filter.Release(100 + HoldMs - 1, &since), "");
  EXPECT_EQ(filter.Release(100 + HoldMs, &since), "\x1b");
  EXPECT_EQ(since, 100);
  EXPECT_EQ(filter.Deadline(), -1);
}

}  // namespace
