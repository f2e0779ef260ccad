#include "hyphenator/hyphenate_driver.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hyphenator/testing/literal_hyphenator.h"

namespace {

std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string result;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
    result.append(block, n);
  }
  return result;
}

struct StreamResult {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs hyphenate_stream on `input` through temporary files, standard output
// going to `out_path` when one is given.
StreamResult RunStream(const std::string& input,
                       const char* out_path = nullptr) {
  StreamResult result;
  std::FILE* in = std::tmpfile();
  std::FILE* out = out_path ? std::fopen(out_path, "w") : std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_TRUE(in != nullptr && out != nullptr && err != nullptr);
  if (in == nullptr || out == nullptr || err == nullptr) return result;
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  result.status = hyphenate_stream(fileno(in), fileno(out), fileno(err));
  if (out_path == nullptr) result.out = ReadAll(out);
  result.err = ReadAll(err);
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  return result;
}

// What hyphenate_stream writes for `input`; it must end with status 0 and
// nothing on standard error.
std::string Hyphenate(const std::string& input) {
  StreamResult result = RunStream(input);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  return result.out;
}

std::string Repeat(std::string_view piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

struct StreamCase {
  std::string input;
  std::string expected;
};

TEST(HyphenateStream, TokensAndWords) {
  const std::vector<StreamCase> cases = {
      {"information\n", "in-for-ma-tion\n"},
      {"Information\n", "in-for-ma-tion\n"},
      {"INFORMATION\n", "in-for-ma-tion\n"},
      {"hopelessness\n", "hope-less-ness\n"},
      {"computer\n", "com-put-er\n"},
      {"Rome\n", "rome\n"},
      {"HELLO\n", "hel-lo\n"},
      {"1986\n", "1986\n"},
      {"don't\n", "don't\n"},
      {"--\n", "--\n"},
      {"U.S.A.\n", "u.s.a.\n"},
      {"information 19th\n", "in-for-ma-tion\n19th\n"},
      {"Information, Hyphenation\n", "information,\nhyphe-na-tion\n"},
      {"books\n", "books\n"},
      {"table\n", "table\n"},
      // A word followed by a non-letter, and a non-letter before a word.
      {"computer2 (computer) computer-aided\n",
       "computer2\n(computer)\ncomputer-aided\n"},
      {"about abbey\n", "a-bout\nab-bey\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(c.expected, Hyphenate(c.input)) << "input: " << c.input;
  }
}

TEST(HyphenateStream, WhiteSpaceAndLines) {
  const std::vector<StreamCase> cases = {
      {"", ""},
      {"\n", ""},
      {"\n\n\n", ""},
      {" \t\r\v\f \n  \n", ""},
      {"information", "in-for-ma-tion\n"},  // last line without a line feed
      {"Rome\nHELLO", "rome\nhel-lo\n"},
      {"a\tb\rc\vd\fe  f\n", "a\nb\nc\nd\ne\nf\n"},
      {"computer\r\n", "com-put-er\n"},  // CR is white space like any other
      {"com\rputer\n", "com\nputer\n"},
      {"  leading and trailing  \n", "lead-ing\nand\ntrail-ing\n"},
      // A zero byte ends its line; the next line is read as usual.
      {std::string("Rome zero\0 hopelessness\ntable\n", 30),
       "rome\nzero\ntable\n"},
      {std::string("\0information\n", 13), ""},
      {std::string("information\0", 12), "in-for-ma-tion\n"},
      // Bytes from 0x80 up are copied unchanged and are not letters.
      {"infor\xE1mation \xC9T\xC9\n", "infor\xE1mation\n\xC9t\xC9\n"},
      {"\xA0\n", "\xA0\n"},
      // A byte that loses its top bit would be a letter or white space.
      {"\xE9\xEE\xE6\xEF\xF2\xED\xE1\xF4\xE9\xEF\xEE\x8A\xA0x\n",
       "\xE9\xEE\xE6\xEF\xF2\xED\xE1\xF4\xE9\xEF\xEE\x8A\xA0x\n"},
  };
  for (const StreamCase& c : cases) {
    EXPECT_EQ(c.expected, Hyphenate(c.input)) << "input: " << c.input;
  }
}

TEST(HyphenateStream, InputBeyondTheBlockSize) {
  // Lines and tokens that straddle the 64 KiB read blocks and output that
  // takes many write blocks.
  EXPECT_EQ(Repeat("hope-less-ness\n", 20000),
            Hyphenate(Repeat("hopelessness\n", 20000)));
  EXPECT_EQ(Repeat("in-for-ma-tion\n", 10000),
            Hyphenate(Repeat("information ", 10000)));
  std::string long_word = std::string("a") + Repeat("ly", 70000);
  EXPECT_EQ(std::string("rome\na") + Repeat("-ly", 70000) + "\nrome\n",
            Hyphenate(std::string("Rome\n") + long_word + "\nRome\n"));
}

// A read function that hands out `bytes` `chunk` bytes at a time and then
// ends with `last` (0 for the end of the input, -1 for an error: EIO).
struct Chunks {
  std::string bytes;
  std::size_t chunk;
  long last;
  std::size_t at = 0;

  static long read(void* context, unsigned char* buffer, std::size_t size) {
    auto* c = static_cast<Chunks*>(context);
    if (c->at == c->bytes.size()) {
      if (c->last < 0) errno = EIO;
      return c->last;
    }
    const std::size_t n = std::min({c->chunk, size, c->bytes.size() - c->at});
    std::memcpy(buffer, c->bytes.data() + c->at, n);
    c->at += n;
    return static_cast<long>(n);
  }
};

TEST(HyphenateStream, ReadsThroughAReadFunction) {
  // Reads of every small size, so that every byte meets a read edge; an
  // error after the last byte is told after all the output.
  const std::string text =
      "Information, Hyphenation\nhopelessness computer Rome\r\n" +
      std::string("abc\0hidden\nnationalization\n", 27) +
      Repeat("capability ", 30);
  const std::string expected = literal::hyphenate_text(text);
  ASSERT_NE(std::string::npos, expected.find("abc\nna-tion-al-i-za-tion\n"));
  ASSERT_NE(std::string::npos, expected.find("ca-pa-bil-i-ty\n"));
  for (long last : {0L, -1L}) {
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
      Chunks chunks{text, chunk, last};
      std::FILE* out = std::tmpfile();
      std::FILE* err = std::tmpfile();
      ASSERT_TRUE(out != nullptr && err != nullptr);
      EXPECT_EQ(last == 0 ? 0 : 1, hyphenate_stream(Chunks::read, &chunks,
                                                    fileno(out), fileno(err)));
      EXPECT_EQ(expected, ReadAll(out)) << chunk;
      EXPECT_EQ(last == 0 ? "" : "hyphenate: read error: Input/output error\n",
                ReadAll(err))
          << chunk;
      std::fclose(out);
      std::fclose(err);
    }
  }
}

TEST(HyphenateStream, ReadErrorAfterSomeBytes) {
  // A read that fails after the first n bytes: the output of those bytes,
  // as if the input ended there (a token cut by the error is written as
  // far as it was read), then the error, status 1. The cut falls inside a
  // token, inside white space, in the bytes that a zero byte hides, and
  // about the end of the first 64 KiB read block, inside a token that runs
  // across it.
  const std::string text =
      "The Information, Hyphenation\nhopelessness computer Rome\r\n" +
      std::string("abc\0hidden words\nnationalization\n", 33) +
      Repeat("capability ", 6000) + Repeat("x", 3000) + "\ntable\n";
  const std::size_t block = 64 * 1024;
  const std::vector<std::size_t> cuts = {
      0,                // nothing read
      1,                // "T"
      6,                // "The In", inside a word
      17,               // after "Information,", in white space
      29,               // at the start of a line
      35,               // "hopele"
      60,               // "abc", at its zero byte
      66,               // inside what the zero byte hides
      73,               // at the line feed that ends it
      80,               // "nation"
      block - 1,        // inside the token across the block end
      block,            // at the block end
      block + 1,        // one byte into the next block
      text.size() - 7,  // after the run of x
      text.size() - 3,  // "tab"
      text.size(),      // after the last line feed
  };
  for (std::size_t n : cuts) {
    for (std::size_t chunk : {std::size_t{7}, block}) {
      Chunks chunks{text.substr(0, n), chunk, -1};
      std::FILE* out = std::tmpfile();
      std::FILE* err = std::tmpfile();
      ASSERT_TRUE(out != nullptr && err != nullptr);
      EXPECT_EQ(
          1, hyphenate_stream(Chunks::read, &chunks, fileno(out), fileno(err)))
          << n;
      const std::string got = ReadAll(out);
      EXPECT_TRUE(literal::hyphenate_text(text.substr(0, n)) == got)
          << n << ", chunk " << chunk << ": " << got.substr(0, 200);
      EXPECT_EQ("hyphenate: read error: Input/output error\n", ReadAll(err))
          << n;
      std::fclose(out);
      std::fclose(err);
    }
  }
}

TEST(HyphenateStream, InputThatDoesNotBlockIsWaitedFor) {
  // A pipe left non-blocking by another program: a read that finds no
  // bytes yet is no error; the program waits for them.
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  ASSERT_EQ(0, fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK));
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(fds[0]);
    for (const char* piece : {"comp", "uter\nabout\n"}) {
      usleep(50 * 1000);
      if (write(fds[1], piece, std::strlen(piece)) < 0) _exit(1);
    }
    _exit(0);
  }
  close(fds[1]);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out != nullptr && err != nullptr);
  EXPECT_EQ(0, hyphenate_stream(fds[0], fileno(out), fileno(err)));
  EXPECT_EQ("com-put-er\na-bout\n", ReadAll(out));
  EXPECT_EQ("", ReadAll(err));
  close(fds[0]);
  std::fclose(out);
  std::fclose(err);
  int status = -1;
  waitpid(writer, &status, 0);
  EXPECT_EQ(0, status);
}

TEST(HyphenateStream, WriteErrorsAreTold) {
  // Output that cannot be written ends the run with one line on standard
  // error and status 1, whether the first write fails or a later one.
  for (int lines : {1, 50000}) {
    StreamResult result =
        RunStream(Repeat("information\n", lines), "/dev/full");
    EXPECT_EQ(1, result.status) << lines;
    EXPECT_EQ("hyphenate: write error: No space left on device\n", result.err)
        << lines;
  }
  // A descriptor that is not open for writing.
  std::FILE* in = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(in != nullptr && err != nullptr);
  std::fputs("computer\n", in);
  std::fflush(in);
  std::rewind(in);
  const int out = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(out, 0);
  EXPECT_EQ(1, hyphenate_stream(fileno(in), out, fileno(err)));
  EXPECT_EQ("hyphenate: write error: Bad file descriptor\n", ReadAll(err));
  close(out);
  std::fclose(in);
  std::fclose(err);
}

TEST(HyphenateStream, SameAsTheLiteralModelOnRandomInput) {
  // Random bytes from a small alphabet, so that words, zero bytes, line
  // feeds and other white space fall at every place relative to the read
  // blocks, with lines and tokens of all lengths.
  const std::string alphabet = "aeiouytnrslbcdmpABCXZ19'-\n \t\r\f\v";
  std::mt19937 random(12345);
  for (int round = 0; round < 8; ++round) {
    std::string input;
    std::size_t size = 100000 + random() % 200000;
    while (input.size() < size) {
      std::uint32_t r = random();
      if (r % 997 == 0) {
        input.push_back('\0');
      } else if (r % 1009 == 0) {
        input.append(5000 + r % 90000, 'a' + r % 26);  // a long token
      } else if (r % 4 == 0) {
        input.push_back(alphabet[r % alphabet.size()]);
      } else {
        input.push_back(alphabet[r % 16]);
      }
    }
    ASSERT_EQ(literal::hyphenate_text(input), Hyphenate(input))
        << "round " << round;
  }
}

TEST(HyphenateStream, TokensAtEveryPlaceOfAChunk) {
  // The tokens that take each path of the block scanner (words, short
  // tokens, words with punctuation, runs of white space, a zero byte's
  // line), shifted through every place relative to the 64-byte chunks and
  // the read blocks, alone and repeated across many chunks.
  const std::string pieces =
      "Hyphenation  is\tan information-rich\r\ncomputer's hopelessness\n"
      "\v\f  x abcde ABCDEFGHIJ q\0 dropped words\nrhythm\n";
  for (std::size_t shift = 0; shift < 130; ++shift) {
    for (int repeats : {1, 40}) {
      std::string input(shift % 7, ' ');
      input.append(shift, 'e');
      for (int i = 0; i < repeats; ++i) input += pieces;
      ASSERT_EQ(literal::hyphenate_text(input), Hyphenate(input))
          << "shift " << shift << ", " << repeats;
      ASSERT_EQ(literal::hyphenate_text(input + "tail"),
                Hyphenate(input + "tail"))
          << "shift " << shift << ", " << repeats;
    }
  }
}

TEST(FindHyphens, QualifyingTokens) {
  struct Case {
    std::string token;
    std::vector<std::size_t> positions;
    Position last;  // -1: no letter run was looked at
  };
  const std::vector<Case> cases = {
      {"information", {2, 5, 7}, 10},
      {"nationalization", {2, 6, 8, 9, 11}, 14},
      {"hopelessness", {4, 8}, 11},
      {"HELLO", {3}, 4},
      {"about", {1}, 4},
      {"Rome", {}, 3},
      {"rhyme", {}, 4},
      {"1986", {}, -1},
      {"don't", {}, 2},
      {"informationX1", {}, 11},
      {"-information", {}, -1},
      {std::string("a") + Repeat("ly", 20),
       {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
        21, 23, 25, 27, 29, 31, 33, 35, 37, 39},
       40},
  };
  for (const Case& c : cases) {
    WordSpan span;
    PreparedWord word;
    HyphenList list;
    ASSERT_TRUE(list.reset(100));
    list.append(99);  // whatever the list held is dropped
    ASSERT_TRUE(find_hyphens(c.token, word, span, list));
    std::vector<std::size_t> got;
    list.for_each(
        [&](Position p) { got.push_back(static_cast<std::size_t>(p)); });
    EXPECT_EQ(c.positions, got) << c.token;

    // The literal model also sets span.last for tokens that do not qualify.
    WordSpan literal_span;
    literal_span.last = -1;
    literal::HyphenList literal_list;
    literal_list.append(99);
    literal::find_hyphens(c.token, literal_span, literal_list);
    std::vector<std::size_t> literal_got(literal_list.positions().begin(),
                                         literal_list.positions().end());
    EXPECT_EQ(c.positions, literal_got) << c.token;
    EXPECT_EQ(c.last, literal_span.last) << c.token;
  }
}

TEST(FindHyphens, PositionsAreDistinctAscendingAndInsideTheWord) {
  // Random words, biased towards the letters and endings of English so that
  // both stages find work: the list must come out strictly ascending, from
  // 1 to last, closed by a 0 entry, whatever the word.
  std::mt19937 random(12345);
  const std::vector<std::string> pieces = {
      "a",  "e",  "i",    "o",    "u",    "y",    "b",   "c",   "st",
      "th", "ng", "tion", "ness", "less", "al",   "ize", "ing", "ly",
      "er", "ed", "s",    "ity",  "able", "ment", "ous", "ful", "x",
      "q",  "w",  "z",    "ph",   "ck",   "TION", "Ly",  "rr",  "ee"};
  for (int round = 0; round < 20000; ++round) {
    std::string word;
    int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) word += pieces[random() % pieces.size()];
    WordSpan span;
    PreparedWord prepared;
    HyphenList list;
    ASSERT_TRUE(find_hyphens(word, prepared, span, list));
    std::vector<std::size_t> got;
    list.for_each(
        [&](Position p) { got.push_back(static_cast<std::size_t>(p)); });
    if (word.size() < 5) {
      EXPECT_TRUE(got.empty()) << word;
      continue;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_GE(got[i], 1u) << word;
      EXPECT_LE(got[i], word.size() - 1) << word;
      if (i > 0) {
        EXPECT_LT(got[i - 1], got[i]) << word;
      }
    }
  }
}

}  // namespace
