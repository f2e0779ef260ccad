#include "checker/testing/plain_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/checker_limits.h"

namespace {

struct Found {
  int start;
  int length;
  std::string word;
  bool operator==(const Found&) const = default;
};

std::vector<Found> all_words(const std::string& piece) {
  std::vector<Found> found;
  int scan = 0;
  int start = -1;
  char word[kMaxWord + 1];
  int len;
  while ((len = plain::next_word(piece.c_str(), &scan, word, &start)) > 0) {
    found.push_back({start, len, word});
  }
  EXPECT_EQ(piece.size(), static_cast<std::size_t>(scan)) << piece;
  return found;
}

// The model's words of a piece, which the differential tests hold the
// engine to: runs of ASCII letters and digits, each copied up to kMaxWord
// bytes with the length of the whole run.
TEST(NextWordTest, Cases) {
  const std::string run35(35, 'x');
  struct Case {
    std::string piece;
    std::vector<Found> expected;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\n", {}},
      {"cat dog\n", {{0, 3, "cat"}, {4, 3, "dog"}}},
      {"don't", {{0, 3, "don"}, {4, 1, "t"}}},
      {"well-known", {{0, 4, "well"}, {5, 5, "known"}}},
      {"1986 19th", {{0, 4, "1986"}, {5, 4, "19th"}}},
      {"\tcaf\xe9s", {{1, 3, "caf"}, {5, 1, "s"}}},
      {std::string(29, 'y'), {{0, 29, std::string(29, 'y')}}},
      {"a " + run35 + " b",
       {{0, 1, "a"}, {2, 35, std::string(29, 'x')}, {38, 1, "b"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, all_words(c.piece)) << c.piece;
  }
}

}  // namespace
