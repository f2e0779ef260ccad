#include "checker/dict_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "checker/dict_tokens.h"
#include "checker/read_forward.h"
#include "checker/testing/plain_checker.h"
#include "tests/support/test_files.h"

using testing_support::TempDir;

namespace {

// Dictionaries whose tokens meet the window's edges: random bytes with
// much white space, tokens longer than the window, NUL bytes.
std::string random_dict(std::mt19937& rng, std::size_t size) {
  static const char kBytes[] = "ab Z\n\r\t\x0b\x0c\0\xff";
  std::string bytes;
  while (bytes.size() < size) {
    if (rng() % 200 == 0) {
      bytes.append(DictBytes::kWindowBytes + rng() % 300 - 150, 'q');
    }
    bytes.push_back(kBytes[rng() % (sizeof kBytes - 1)]);
  }
  return bytes;
}

struct Token {
  std::uint64_t start, end, word_size;
  std::string word;
  bool cut;
  bool operator==(const Token&) const = default;
};

std::vector<Token> tokens(DictBytes& dict, std::uint64_t pos,
                          std::uint64_t* line_feeds) {
  std::vector<Token> result;
  DictToken t;
  while (next_token(dict, &pos, &t, line_feeds)) {
    result.push_back({t.start, t.end, t.word_size, std::string(t.word), t.cut});
  }
  EXPECT_EQ(dict.size(), pos);
  return result;
}

// Through the window, every token starts, ends and holds its word where it
// does in the mapped bytes; only a token longer than the window is cut, to
// its first kPrefixBytes bytes.
TEST(DictBytesTest, WindowReadsAsTheMappedBytes) {
  std::mt19937 rng(5);
  for (int round = 0; round < 16; ++round) {
    const std::string bytes = random_dict(rng, 3 * DictBytes::kWindowBytes);
    TempDir dir;
    dir.write("file", bytes);
    DictBytes mapped;
    DictBytes window;
    // The full window, and small ones whose edges many tokens meet.
    const std::size_t windows[] = {DictBytes::kWindowBytes, 64, 65, 200};
    const std::size_t window_bytes = windows[round % 4];
    ASSERT_TRUE(mapped.open(dir.file("file").c_str()).ok());
    ASSERT_TRUE(window
                    .open(dir.file("file").c_str(), DictBytes::Mode::kWindow,
                          window_bytes)
                    .ok());
    ASSERT_FALSE(mapped.windowed());
    ASSERT_TRUE(window.windowed());
    std::uint64_t lf_mapped = 0;
    std::uint64_t lf_window = 0;
    const std::uint64_t from = rng() % 100;
    std::vector<Token> a = tokens(mapped, from, &lf_mapped);
    std::vector<Token> b = tokens(window, from, &lf_window);
    EXPECT_EQ(lf_mapped, lf_window);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (b[i].cut) {
        const std::size_t kept =
            std::min(DictToken::kPrefixBytes, window_bytes);
        EXPECT_GT(a[i].word.size(), kept);
        EXPECT_EQ(a[i].word.substr(0, kept), b[i].word);
        b[i].word = a[i].word;
        b[i].cut = false;
      }
      ASSERT_EQ(a[i], b[i]) << "token " << i << " round " << round;
    }
    // read_at gives the stored bytes in both ways.
    std::string got(5000, '?');
    const std::uint64_t at = rng() % bytes.size();
    const std::size_t n = window.read_at(at, got.data(), got.size());
    got.resize(n);
    EXPECT_EQ(bytes.substr(at, 5000), got);
  }
}

// The bytes held whole (mapped, a copy, a view), whose tokens are scanned
// eight bytes at a time, give the tokens and line feeds of the window:
// bytes just below and above 0x21 and past 0x7F in tokens of every
// length, so that their ends fall anywhere in eight bytes.
TEST(DictBytesTest, HeldBytesReadAsTheWindow) {
  std::mt19937 rng(9);
  static const char kBytes[] = "abcdefgh \n\r\t\x0b\x0c\x01\x1f!\x7f\x80\xff";
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    const std::size_t size = rng() % 600;
    while (bytes.size() < size) {
      bytes.append(rng() % 20, "xyz"[rng() % 3]);
      bytes.push_back(kBytes[rng() % (sizeof kBytes - 1)]);
    }
    if (round % 4 == 0) bytes.push_back('\0');
    TempDir dir;
    dir.write("dict", bytes);
    const std::string path = dir.file("dict");
    DictBytes mapped;
    DictBytes copy;
    DictBytes in_place;
    DictBytes window;
    ASSERT_TRUE(mapped.open(path.c_str()).ok());
    ASSERT_TRUE(copy.assign(bytes));
    in_place.view(bytes);
    ASSERT_TRUE(window.open(path.c_str(), DictBytes::Mode::kWindow).ok());
    EXPECT_TRUE(window.held_bytes().empty());
    std::uint64_t window_feeds = 0;
    const std::vector<Token> expected = tokens(window, 0, &window_feeds);
    EXPECT_EQ(static_cast<std::uint64_t>(
                  std::count(bytes.begin(), bytes.end(), '\n')),
              window_feeds);
    for (DictBytes* held : {&mapped, &copy, &in_place}) {
      ASSERT_EQ(bytes, held->held_bytes());
      std::uint64_t feeds = 0;
      EXPECT_EQ(expected, tokens(*held, 0, &feeds)) << "round " << round;
      EXPECT_EQ(window_feeds, feeds) << "round " << round;
    }
  }
}

// The read forward of a lookup, from any offset, answers as the plain
// model's read through the stored bytes, mapped and through the window.
TEST(DictBytesTest, ReadForwardAsThePlainRead) {
  std::mt19937 rng(9);
  for (int round = 0; round < 6; ++round) {
    const std::string bytes = random_dict(rng, 2 * DictBytes::kWindowBytes);
    TempDir dir;
    dir.write("file", bytes);
    DictBytes mapped;
    DictBytes window;
    ASSERT_TRUE(mapped.open(dir.file("file").c_str()).ok());
    ASSERT_TRUE(window
                    .open(dir.file("file").c_str(), DictBytes::Mode::kWindow,
                          round % 2 == 0 ? DictBytes::kWindowBytes : 64)
                    .ok());
    for (int q = 0; q < 3000; ++q) {
      std::string word;
      const std::size_t len = 1 + rng() % 12;
      for (std::size_t i = 0; i < len; ++i) word.push_back("abzAZq"[rng() % 6]);
      std::string folded = word;
      for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      }
      const std::uint64_t from = rng() % (bytes.size() + 3);
      plain::Table table(1);
      ASSERT_EQ(1, plain::add_index_entry(table, "", from));
      const int expected = plain::check_word(table, bytes, word);
      const auto* f = reinterpret_cast<const unsigned char*>(folded.data());
      ASSERT_EQ(expected, read_forward(mapped, from, f, folded.size()))
          << word << " from " << from;
      ASSERT_EQ(expected, read_forward(window, from, f, folded.size()))
          << word << " from " << from;
    }
  }
}

}  // namespace
