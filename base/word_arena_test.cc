/*
 * Runs an arena over an allocator that counts its calls and can refuse chosen ones, then checks
 * alignment, overlap and the number of blocks asked for. The counter and the refusal list are
 * shared globals, so each table row sets both before building its arena. A second test checks
 * copied strings, with a default Memory.
 */
#include "base/word_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts the blocks asked for, and refuses those whose number is in
// g_refused (counting from 1).
int g_calls = 0;
std::vector<int> g_refused;
void* counting_allocate(std::size_t size, void*) {
  // Counted before the check, so a refused call uses up a number too: with {1, 2} refused, one
  // piece can leave g_calls at 2.
  ++g_calls;
  for (int n : g_refused) {
    if (n == g_calls) return nullptr;
  }
  return std::malloc(size);
}

struct Piece {
  std::size_t size;
  std::size_t align;
};

TEST(WordArenaTest, PiecesAreAlignedApartAndFromTheExpectedBlocks) {
  struct Case {
    const char* name;
    std::size_t chunk_bytes;
    std::vector<Piece> pieces;
    std::vector<int> refused;
    int calls;       // blocks asked for
    int null_piece;  // the piece that gets no room, or -1
  };
  // In the large-piece row, 16 + 16 + 16 + 10 takes 58 of 64 bytes; the 17 needs a second block,
  // and the last 6 must still fit the first chunk exactly to keep calls at 2.
  const Case cases[] = {
      {"small pieces share a chunk", 1024, {{5, 1}, {3, 1}, {7, 1}}, {}, 1, -1},
      {"aligned pieces after odd ones",
       1024,
       {{1, 1}, {24, 8}, {3, 1}, {16, 4}, {9, 8}},
       {},
       1,
       -1},
      {"a chunk filled to its end",
       64,
       {{16, 8}, {16, 8}, {16, 8}, {16, 8}},
       {},
       1,
       -1},
      {"the next chunk when one is full",
       64,
       {{16, 1}, {16, 1}, {16, 1}, {16, 1}, {1, 1}},
       {},
       2,
       -1},
      {"a large piece has its own block, the chunk stays in use",
       64,
       {{16, 1}, {16, 1}, {16, 1}, {10, 1}, {17, 1}, {6, 1}},
       {},
       2,
       -1},
      {"every piece its own block with no chunk",
       0,
       {{1, 1}, {8, 8}, {3, 1}},
       {},
       3,
       -1},
      {"a refused chunk: a block of the piece, a chunk for the next",
       1024,
       {{10, 1}, {10, 1}},
       {1},
       3,
       -1},
      {"a refused own block is no room",
       0,
       {{4, 1}, {4, 1}, {4, 1}},
       {2},
       3,
       1},
      {"nothing at all", 1024, {{4, 1}}, {1, 2}, 2, 0},
  };
  for (const Case& c : cases) {
    g_calls = 0;
    g_refused = c.refused;
    WordArena arena(Memory{&counting_allocate}, c.chunk_bytes);
    std::vector<unsigned char*> got;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      const Piece& p = c.pieces[i];
      auto* piece =
          static_cast<unsigned char*>(arena.allocate(p.size, p.align));
      // Null results are kept too, so that got[i] stays in step with c.pieces[i] below.
      got.push_back(piece);
      if (static_cast<int>(i) == c.null_piece) {
        EXPECT_EQ(nullptr, piece) << c.name << " piece " << i;
        continue;
      }
      ASSERT_NE(nullptr, piece) << c.name << " piece " << i;
      EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(piece) % p.align)
          << c.name << " piece " << i;
      // Marks the piece with its number, from 1; the marks are read back once all pieces are
      // handed out.
      std::memset(piece, static_cast<int>(i + 1), p.size);
    }
    EXPECT_EQ(c.calls, g_calls) << c.name;
    // No piece was written over by a later one.
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (got[i] == nullptr) continue;
      for (std::size_t k = 0; k < c.pieces[i].size; ++k) {
        ASSERT_EQ(i + 1, got[i][k]) << c.name << " piece " << i;
      }
    }
  }
  g_refused.clear();
}

TEST(WordArenaTest, CopiesAreZeroTerminated) {
  WordArena arena(Memory(), 64);
  // The explicit length of 3 keeps the zero byte inside the word; 1000 bytes exceed the 64-byte
  // chunk.
  const std::string words[] = {"", "a", std::string("n\0l", 3),
                               std::string(40, 'x'), std::string(1000, 'y')};
  std::vector<const char*> copies;
  // All copies are made before the checks, so damage by a later one would show.
  for (const std::string& w : words) copies.push_back(arena.copy(w));
  for (std::size_t i = 0; i < copies.size(); ++i) {
    ASSERT_NE(nullptr, copies[i]);
    EXPECT_EQ(words[i], std::string(copies[i], words[i].size()));
    EXPECT_EQ('\0', copies[i][words[i].size()]);
  }
}

}  // namespace
