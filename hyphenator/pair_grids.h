// The five letter-pair score tables in their readable form, the one source
// of the scores, and the constexpr code that reads them. The engine derives
// its score tables from these grids (pair_tables.cc); the literal model
// beside the tests packs them into the two-scores-a-byte layout.
#ifndef HYPHENATOR_PAIR_GRIDS_H_
#define HYPHENATOR_PAIR_GRIDS_H_

#include <cstddef>
#include <string_view>

namespace pair_grids {

constexpr int kLetters = 26;
// Where a row's first score stands in its line ("a  0 5 ..."), and how far
// apart the scores stand.
constexpr std::size_t kFirstScoreColumn = 3;
constexpr std::size_t kScoreStride = 2;

// Each table is written as its grid of hexadecimal scores: a line naming
// the columns (the second letter of a pair), then one line per row, named by
// its letter (the first letter of the pair), with one digit per column.
// grid_is_well_formed() checks the layout; score_in_grid() reads a score.
inline constexpr std::string_view kColumnLine =
    "   a b c d e f g h i j k l m n o p q r s t u v w x y z";
constexpr std::size_t kGridLineLength = kColumnLine.size();

// A single row, indexed by the letter k that is then the word's first
// letter.
inline constexpr std::string_view kWordStartGrid = R"(
   a b c d e f g h i j k l m n o p q r s t u v w x y z
   3 0 0 0 2 0 0 0 2 0 0 0 0 0 2 0 0 0 0 0 2 0 0 0 2 0
)";

// Row: the word's first letter; column: its second letter.
inline constexpr std::string_view kSecondLetterGrid = R"(
   a b c d e f g h i j k l m n o p q r s t u v w x y z
a  0 5 6 8 6 B 3 2 3 2 A 6 6 A 5 7 6 6 8 3 C 8 0 F 8 6
b  4 0 0 0 5 0 0 0 6 0 0 0 0 0 4 0 0 0 0 0 5 0 0 0 3 0
c  4 0 0 0 2 0 0 0 3 0 0 0 0 0 3 0 0 0 0 0 9 0 0 0 2 0
d  4 0 0 0 5 0 0 0 8 0 0 0 0 0 4 0 0 0 0 0 6 0 0 0 3 0
e  2 3 6 2 2 6 6 0 3 2 6 7 8 8 5 9 2 6 4 6 A 6 0 F 4 9
f  3 0 0 0 1 0 0 0 3 0 0 0 0 0 2 0 0 0 0 0 4 0 0 0 0 0
g  3 0 0 0 2 0 0 0 2 0 0 0 0 0 2 0 0 0 0 0 4 0 0 0 2 0
h  4 0 0 0 4 0 0 0 4 0 0 0 0 0 2 0 0 0 0 0 4 0 0 0 6 0
i  3 6 2 5 6 5 6 0 0 0 3 8 F F 1 8 5 8 4 3 0 3 0 F 0 6
j  2 0 0 0 2 0 0 0 1 0 0 0 0 0 2 0 0 0 0 0 4 0 0 0 0 0
k  8 0 0 0 1 0 0 0 6 0 0 0 0 0 5 0 0 0 0 0 5 0 0 0 2 0
l  5 0 0 0 2 0 0 0 3 0 0 0 0 0 3 0 0 0 0 0 7 0 0 0 2 0
m  5 0 0 0 2 0 0 0 5 0 0 0 0 0 2 0 0 0 0 0 7 0 0 0 2 0
n  5 0 0 0 1 0 0 0 6 0 0 0 0 0 5 0 0 0 0 0 6 0 0 0 2 0
o  2 9 5 6 6 8 6 0 3 0 8 8 6 6 0 6 0 6 7 5 0 3 0 F A 4
p  5 0 0 0 2 0 0 0 7 0 0 0 0 0 6 0 0 0 0 0 3 0 0 0 6 0
q  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
r  6 0 0 0 6 0 0 0 3 0 0 0 0 0 4 0 0 0 0 0 6 0 0 0 1 0
s  5 0 0 0 1 0 0 0 3 0 0 0 0 0 3 0 0 0 0 0 3 0 0 0 2 0
t  6 0 0 0 1 0 0 0 4 0 0 0 0 0 6 0 0 0 0 0 6 0 0 0 1 0
u  3 8 5 5 2 9 7 2 5 0 4 5 5 6 4 4 0 6 2 4 0 0 0 F 2 A
v  6 0 0 0 1 0 0 0 6 0 0 0 0 0 3 0 0 0 0 0 3 0 0 0 2 0
w  1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3 0
x  6 0 0 0 7 0 0 0 8 0 0 0 0 0 6 0 0 0 0 0 0 0 0 0 A 0
y  3 5 2 2 3 0 8 0 0 0 8 8 9 2 6 6 0 6 8 4 9 0 0 A 0 3
z  A 0 0 0 1 0 0 0 5 0 0 0 0 0 8 0 0 0 0 0 8 0 0 0 A 0
)";

// Row: letter k - 1; column: letter k, the letter just before the cut.
inline constexpr std::string_view kBeforeSplitGrid = R"(
   a b c d e f g h i j k l m n o p q r s t u v w x y z
a  2 5 6 8 6 C 7 2 2 2 A 6 8 8 6 7 6 A 4 3 9 8 0 F 8 6
b  4 0 0 0 2 0 0 0 6 0 0 0 0 0 4 0 0 0 1 1 5 0 0 F 3 0
c  4 0 0 0 2 0 0 2 6 0 D 0 0 0 3 0 0 0 0 1 9 0 0 F 2 0
d  4 0 0 1 5 0 0 1 A 1 0 0 0 0 4 0 0 0 1 0 6 0 0 F 3 0
e  1 3 7 2 2 6 6 2 1 2 8 7 8 8 5 9 2 A 4 6 A 8 0 F 4 8
f  3 0 0 0 2 2 0 0 7 0 0 0 0 0 2 0 0 0 8 A 4 0 0 F 0 0
g  6 0 0 0 2 0 0 2 6 0 0 0 0 0 5 0 0 0 2 0 5 0 0 F 2 0
h  4 0 0 0 4 0 0 0 6 0 0 1 1 1 6 0 0 0 2 6 4 0 0 F 6 0
i  3 6 2 5 1 5 8 1 1 0 5 8 6 6 1 8 5 8 4 3 1 5 0 F 0 6
j  4 0 0 0 2 0 0 0 1 0 0 0 0 0 2 0 0 0 0 0 8 0 0 F 0 0
k  8 0 0 0 1 0 0 1 6 0 0 0 0 0 6 0 0 0 0 0 5 0 0 F 2 0
l  5 0 1 6 2 2 1 0 6 0 7 1 2 2 6 3 0 0 1 2 7 2 0 F 2 0
m  5 1 2 2 3 0 1 0 6 0 8 0 0 0 5 3 0 0 1 1 9 0 0 F 2 1
n  5 1 2 2 3 0 5 0 6 0 8 0 0 0 5 3 0 0 1 1 7 0 0 F 2 1
o  2 9 5 6 6 8 6 1 3 0 8 8 6 6 3 6 1 6 7 5 1 6 0 F A 7
p  5 0 0 0 2 0 0 3 7 0 0 0 0 0 6 0 0 0 1 1 4 0 0 F 6 0
q  0 0 0 0 0 0 0 0 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 F 0 0
r  6 1 1 3 5 2 2 0 7 0 6 3 2 2 6 2 0 0 2 7 6 3 0 F 1 0
s  5 0 0 0 2 0 0 6 6 0 3 0 0 0 6 1 0 0 1 6 4 0 0 F 2 0
t  6 0 0 0 1 0 0 7 4 0 0 0 0 0 6 0 0 0 0 1 6 0 0 F 1 0
u  4 8 5 5 2 9 7 2 5 0 5 5 5 7 4 4 0 6 4 4 0 0 0 F 2 A
v  6 0 0 0 2 0 0 0 7 0 0 0 0 0 6 0 0 0 0 0 3 0 0 F 0 0
w  2 0 0 5 1 0 0 0 2 0 C B 9 9 1 8 0 0 6 0 0 0 0 F 2 E
x  6 0 0 0 7 0 0 0 8 0 0 0 0 0 6 0 0 0 0 0 0 0 0 F A 0
y  3 5 2 2 3 0 2 0 0 0 8 6 9 9 6 6 0 6 9 4 9 0 0 F 0 4
z  A 0 0 0 1 0 0 0 6 0 0 0 0 0 9 0 0 0 0 0 8 0 0 F 6 1
)";

// Row: letter k, just before the cut; column: letter k + 1, just after it.
inline constexpr std::string_view kAcrossSplitGrid = R"(
   a b c d e f g h i j k l m n o p q r s t u v w x y z
a  1 A 6 6 2 2 4 7 3 E 4 2 2 2 6 6 8 2 2 8 0 6 0 0 2 9
b  1 E F F 2 F 0 B 2 F F 6 F F 2 F 0 1 F F 2 F 0 0 2 0
c  1 F F F 1 0 0 0 4 0 1 2 F F 2 F F 2 4 E 4 0 0 0 0 F
d  2 F F F 2 F 1 9 5 F F 3 F F 1 F F 2 B 8 3 F 0 0 4 F
e  3 C 6 2 0 A 9 E 3 E 5 5 3 3 7 5 E 1 2 6 2 7 0 0 1 4
f  1 0 0 F 3 D F F 2 0 0 1 F F 0 F 0 1 8 4 1 0 0 0 2 0
g  2 F 0 F 2 F E 0 6 0 F 2 C C 4 F 0 3 C 2 4 0 0 0 2 F
h  2 F E F 3 F 0 F 4 0 F 6 C C 2 F E 2 E 6 1 F 0 0 3 0
i  A A 6 5 3 A 6 F F F 7 5 3 3 3 6 7 4 2 8 F 3 0 0 F 2
j  0 0 0 0 1 0 0 0 1 0 0 0 0 0 0 F 0 0 0 0 1 0 0 0 0 0
k  4 F 0 F 9 F F F 8 0 E C 5 5 4 8 0 4 A F 0 0 0 0 C 0
l  2 F F 7 2 C E F 6 F 8 E C C 4 C 8 F E B 2 B 0 0 2 F
m  3 F 8 B 3 F 3 F 7 F C F F F 4 C F F E A 3 F 0 0 3 E
n  3 F 8 B 3 F 3 F 6 F 7 F F F 2 C F F E A 4 F 0 0 3 D
o  5 5 9 8 3 5 8 E 2 F 3 6 3 3 2 7 E 5 5 6 0 9 0 0 1 B
p  2 F F F 2 9 F 0 5 0 F 1 B B 2 E 0 1 A E 2 F 0 0 3 0
q  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
r  3 E C 8 2 E C 8 5 F 7 C B B 2 D D D B 6 1 B 0 0 6 D
s  3 F 6 F 2 F F 0 2 F 3 3 2 2 1 4 3 F 8 6 1 0 0 0 2 0
t  2 F 1 F 3 F F 0 4 0 F 5 F F 1 F F 2 7 E 2 8 0 0 1 6
u  7 7 6 6 2 2 4 A 3 F 4 8 3 2 A C F 6 2 A F F 0 0 7 3
v  3 0 0 0 2 0 0 0 5 0 0 0 F F 3 0 0 A 0 0 1 F 0 0 A F
w  1 F 9 A 6 F F 1 2 0 0 3 5 5 0 8 0 1 A E 0 0 0 0 E 0
x  F F F F F F F F F F F F F F F F F F F F F F 0 F B F
y  A B C D A F 8 E F F 8 6 6 6 C 6 F 9 5 6 9 A 0 0 0 4
z  2 F 0 A 4 0 F 0 7 0 F 0 0 0 2 0 0 0 0 F 6 F 0 0 7 E
)";

// Row: letter k + 1, just after the cut; column: letter k + 2.
inline constexpr std::string_view kAfterSplitGrid = R"(
   a b c d e f g h i j k l m n o p q r s t u v w x y z
a  0 6 2 2 2 1 5 3 1 1 1 4 3 3 2 2 0 2 2 3 1 1 0 1 1 2
b  6 0 0 0 8 0 0 3 B 0 0 6 0 0 7 0 0 7 0 0 6 0 0 0 D 0
c  9 0 0 0 7 0 0 5 A 0 0 8 0 0 4 0 0 6 0 0 8 0 0 0 D 0
d  A 0 0 0 5 0 0 3 6 0 0 0 0 0 A 0 0 8 0 0 9 0 0 0 7 0
e  2 2 1 3 2 1 2 0 2 0 1 2 2 3 2 1 1 8 3 4 1 1 0 0 2 1
f  4 0 0 0 6 0 0 0 9 0 0 6 0 0 6 0 0 3 0 0 8 0 0 0 0 0
g  8 0 0 0 5 0 0 2 9 0 0 8 0 0 7 0 0 6 0 0 6 0 0 0 D 0
h  1 0 0 0 1 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0
i  2 3 7 3 3 5 2 4 1 2 2 3 4 4 2 2 3 1 6 6 3 1 0 0 0 7
j  4 0 0 0 6 0 0 0 2 0 0 0 0 0 4 0 0 0 0 0 5 0 0 0 0 0
k  6 0 0 0 2 0 0 9 3 0 0 4 0 1 5 0 0 3 0 0 6 0 0 0 2 0
l  8 0 0 0 4 0 0 0 6 0 0 0 0 0 6 0 0 0 0 0 6 0 0 0 A 0
m  8 0 0 0 6 0 0 0 7 0 0 0 0 0 9 0 0 0 0 0 6 0 0 0 A 0
n  8 0 0 0 6 0 0 0 7 0 0 0 0 0 9 0 0 0 0 0 3 0 0 0 A 0
o  1 1 2 3 2 1 5 1 2 0 1 3 2 2 0 3 6 2 2 2 3 1 0 1 1 2
p  5 0 0 0 6 0 0 8 6 0 0 8 0 0 6 0 0 2 0 0 5 0 0 0 5 0
q  0 0 0 0 0 0 0 0 F 0 0 0 0 0 0 0 0 0 0 0 7 0 0 0 0 0
r  4 0 0 0 2 0 0 5 5 0 0 0 0 0 4 0 0 0 0 0 3 0 0 0 6 0
s  6 0 2 0 4 0 0 1 A 0 2 1 0 0 A 2 0 0 0 2 6 0 0 0 4 0
t  A 0 0 0 5 0 0 2 8 0 0 0 0 0 D 0 0 7 0 0 A 0 0 0 E 0
u  4 1 1 1 2 1 1 0 2 0 0 5 2 2 5 1 0 2 1 1 8 1 0 0 1 0
v  7 0 0 0 4 0 0 0 6 0 0 0 0 0 7 0 0 6 0 0 9 0 0 0 6 0
w  6 0 0 0 1 0 0 1 1 0 0 0 0 0 4 0 0 1 0 0 C 0 0 0 0 0
x  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
y  4 6 2 1 2 0 6 7 2 0 0 0 3 3 2 1 0 1 4 2 7 0 0 2 0 2
z  C 0 0 0 2 0 0 F 6 0 0 F 0 0 A 0 0 0 0 0 6 0 0 0 5 0
)";

constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Calls visit(line) for each non-empty line of `grid`.
template <typename Visit>
constexpr void for_each_line(std::string_view grid, Visit visit) {
  std::size_t start = 0;
  while (start < grid.size()) {
    std::size_t end = grid.find('\n', start);
    if (end == std::string_view::npos) end = grid.size();
    if (end > start) visit(grid.substr(start, end - start));
    start = end + 1;
  }
}

// The grid has the column line and then `rows` rows, named a, b, c, ... (a
// single row is not named), each of 26 hexadecimal digits one blank apart.
constexpr bool grid_is_well_formed(std::string_view grid, int rows) {
  bool ok = true;
  int line_number = 0;
  for_each_line(grid, [&](std::string_view line) {
    int row = line_number++ - 1;
    if (row < 0) {
      ok = ok && line == kColumnLine;
      return;
    }
    char name = rows == 1 ? ' ' : static_cast<char>('a' + row);
    if (row >= rows || line.size() != kGridLineLength || line[0] != name ||
        line[1] != ' ') {
      ok = false;
      return;
    }
    for (std::size_t i = kFirstScoreColumn; i < line.size();
         i += kScoreStride) {
      if (line[i - 1] != ' ' || hex_value(line[i]) < 0) ok = false;
    }
  });
  return ok && line_number == rows + 1;
}

// Calls visit(row, column, score) for every score of a well-formed grid,
// row and column counted from 0 for a; a single-row grid has only row 0.
template <typename Visit>
constexpr void for_each_score(std::string_view grid, Visit visit) {
  int line_number = 0;
  for_each_line(grid, [&](std::string_view line) {
    const int row = line_number++ - 1;
    if (row < 0) return;  // the column line
    for (int column = 0; column < kLetters; ++column) {
      visit(row, column,
            hex_value(line[kFirstScoreColumn +
                           kScoreStride * static_cast<std::size_t>(column)]));
    }
  });
}

static_assert(grid_is_well_formed(kWordStartGrid, 1));
static_assert(grid_is_well_formed(kSecondLetterGrid, kLetters));
static_assert(grid_is_well_formed(kBeforeSplitGrid, kLetters));
static_assert(grid_is_well_formed(kAcrossSplitGrid, kLetters));
static_assert(grid_is_well_formed(kAfterSplitGrid, kLetters));

}  // namespace pair_grids

#endif  // HYPHENATOR_PAIR_GRIDS_H_
