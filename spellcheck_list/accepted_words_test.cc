#include "spellcheck_list/accepted_words.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace {

using namespace std::string_literals;

using testing_support::TempDir;

// Collects the lines that a load skipped, as "LINE:not a word:TEXT" or
// "LINE:too long:TEXT", into the vector `context`.
void collect(void* context, std::uint64_t line, std::string_view text,
             AcceptedWords::LineProblem problem) {
  auto* skipped = static_cast<std::vector<std::string>*>(context);
  skipped->push_back(std::to_string(line) +
                     (problem == AcceptedWords::LineProblem::kNotAWord
                          ? ":not a word:"
                          : ":too long:") +
                     std::string(text));
}

// Delivers a text `step` bytes at a time, so that lines cross reads.
struct SteppedInput {
  std::string_view bytes;
  std::size_t step;
  static long read(void* context, unsigned char* buffer, std::size_t size) {
    auto* in = static_cast<SteppedInput*>(context);
    const std::size_t n = std::min({size, in->step, in->bytes.size()});
    std::copy_n(in->bytes.begin(), n, buffer);
    in->bytes.remove_prefix(n);
    return static_cast<long>(n);
  }
};

std::vector<std::string> words_of(const AcceptedWords& accepted) {
  std::vector<std::string> words;
  accepted.for_each([&](std::string_view word) { words.emplace_back(word); });
  return words;
}

TEST(AcceptedWordsTest, ListLines) {
  struct Case {
    std::string list;
    std::vector<std::string> words;  // accepted, in the order of the list
    std::vector<std::string> skipped;
  };
  const std::string long_word(30, 'x');
  const Case cases[] = {
      {"tarball\nmetadata\n", {"tarball", "metadata"}, {}},
      // Blanks around a word, CRLF, no line feed at the end.
      {"  tarball\t\r\n\tx86 \r\nGitHub", {"tarball", "x86", "GitHub"}, {}},
      // Blank lines and comments, indented or not; "#" inside a line is not
      // a comment.
      {"\n   \n# words of the project\n  #tarball\nfoo#bar\nok\n",
       {"ok"},
       {"5:not a word:foo#bar"}},
      // Not one word: two words, punctuation, a non-ASCII letter, a NUL
      // byte; each told once with its line, and skipped.
      {"two words\ndon't\ncaf\xc3\xa9\nnul\0byte\nfine\n"s,
       {"fine"},
       {"1:not a word:two words", "2:not a word:don't",
        "3:not a word:caf\xc3\xa9", "4:not a word:nul\0byte"s}},
      // A word longer than the longest looked up is never asked for.
      {long_word + "\n" + std::string(29, 'y') + "\n",
       {std::string(29, 'y')},
       {"1:too long:" + long_word}},
      // Lines longer than any word: told by their first 80 bytes whatever
      // their length, and the lines after them read.
      {std::string(100000, 'x') + "\n" + std::string(90, '-') + "\nok",
       {"ok"},
       {"1:too long:" + std::string(80, 'x'),
        "2:not a word:" + std::string(80, '-')}},
      // However many blanks surround a word, and a comment of any length.
      {std::string(50000, ' ') + "tarball" + std::string(50000, '\t') + "\n#" +
           std::string(100000, 'c') + "\n",
       {"tarball"},
       {}},
      // The kept bytes of a line that is no word end without blanks.
      {"no" + std::string(78, ' ') + "word\n", {}, {"1:not a word:no"}},
      // Each spelling is kept once, as given.
      {"Teh\nteh\nTEH\ntehh\nteh\n", {"Teh", "teh", "TEH", "tehh"}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    for (const std::size_t step :
         {std::size_t{1}, std::size_t{3}, c.list.size() + 1}) {
      AcceptedWords accepted;
      std::vector<std::string> skipped;
      SteppedInput input{c.list, step};
      EXPECT_EQ(
          0,
          accepted.load(SteppedInput::read, &input, collect, &skipped).code())
          << c.list;
      EXPECT_EQ(c.words, words_of(accepted)) << c.list << " step " << step;
      EXPECT_EQ(c.skipped, skipped) << c.list << " step " << step;
      EXPECT_EQ(c.words.size(), accepted.size());
    }
  }
}

TEST(AcceptedWordsTest, ContainsComparesAsTheChecker) {
  AcceptedWords accepted;
  EXPECT_FALSE(accepted.contains("tarball"));
  EXPECT_EQ(AcceptedWords::kAdded, accepted.add("TarBall"));
  EXPECT_EQ(AcceptedWords::kAdded, accepted.add("x86"));
  struct Case {
    const char* word;
    bool accepted;
  };
  const Case cases[] = {
      {"tarball", true}, {"TARBALL", true}, {"tarballs", false},
      {"tarbal", false}, {"X86", true},     {"x8", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.accepted, accepted.contains(c.word)) << c.word;
}

// The case rules: a spelling in lower case accepts the word in lower case,
// with a first capital and in capitals; one with capitals accepts it as
// spelt and in capitals; other mixes are not accepted. Each row: the
// spellings accepted, then the typed words and whether each is accepted.
TEST(AcceptedWordsTest, AcceptsByTheCaseRules) {
  struct Case {
    std::vector<std::string> list;
    std::vector<std::pair<std::string, bool>> typed;
  };
  const Case cases[] = {
      {{"order"},
       {{"order", true},
        {"Order", true},
        {"ORDER", true},
        {"oRDER", false},
        {"OrDeR", false},
        {"orders", false}}},
      {{"Oder"},
       {{"Oder", true}, {"ODER", true}, {"oder", false}, {"oDER", false}}},
      {{"NATO"},
       {{"NATO", true}, {"nato", false}, {"Nato", false}, {"nATO", false}}},
      {{"iPhone"},
       {{"iPhone", true},
        {"IPHONE", true},
        {"iphone", false},
        {"Iphone", false}}},
      {{"McDonald"},
       {{"McDonald", true},
        {"MCDONALD", true},
        {"Mcdonald", false},
        {"mcdonald", false}}},
      // Two spellings: each accepts its own.
      {{"polish", "Polish"},
       {{"polish", true},
        {"Polish", true},
        {"POLISH", true},
        {"pOlish", false}}},
      {{"a", "I"}, {{"a", true}, {"A", true}, {"I", true}, {"i", false}}},
  };
  for (const Case& c : cases) {
    AcceptedWords accepted;
    for (const std::string& w : c.list) {
      ASSERT_EQ(AcceptedWords::kAdded, accepted.add(w)) << w;
    }
    for (const auto& [word, expected] : c.typed) {
      EXPECT_EQ(expected, accepted.accepts(word)) << c.list[0] << ": " << word;
      // --strict folds case.
      EXPECT_EQ(word != "orders", accepted.contains(word)) << word;
    }
  }
}

TEST(AcceptedWordsTest, AddAtRunTime) {
  AcceptedWords accepted;
  struct Step {
    std::string word;
    AcceptedWords::AddResult result;
  };
  const Step steps[] = {
      {"tarball", AcceptedWords::kAdded},
      {"tarball", AcceptedWords::kPresent},
      // Another spelling of it is a word of its own for the case rules.
      {"Tarball", AcceptedWords::kAdded},
      {"", AcceptedWords::kNotAWord},
      {"two words", AcceptedWords::kNotAWord},
      {"don't", AcceptedWords::kNotAWord},
      {std::string(30, 'a'), AcceptedWords::kNotAWord},
      {std::string(29, 'a'), AcceptedWords::kAdded},
      {"2022", AcceptedWords::kAdded},
  };
  for (const Step& s : steps)
    EXPECT_EQ(s.result, accepted.add(s.word)) << s.word;
  const std::vector<std::string> expected = {"tarball", "Tarball",
                                             std::string(29, 'a'), "2022"};
  EXPECT_EQ(expected, words_of(accepted));
  EXPECT_TRUE(accepted.contains("TARBALL"));
}

TEST(AcceptedWordsTest, Files) {
  TempDir dir;
  dir.write("words", "metadata\n\ntarball\n");
  AcceptedWords accepted;
  std::vector<std::string> skipped;
  EXPECT_EQ(0,
            accepted.load(dir.file("words").c_str(), collect, &skipped).code());
  // A second list adds to the first.
  dir.write("more", "metadata\ntimeouts\n");
  EXPECT_EQ(0,
            accepted.load(dir.file("more").c_str(), collect, &skipped).code());
  const std::vector<std::string> expected = {"metadata", "tarball", "timeouts"};
  EXPECT_EQ(expected, words_of(accepted));
  EXPECT_TRUE(skipped.empty());
  EXPECT_EQ(
      ENOENT,
      accepted.load(dir.file("missing").c_str(), collect, &skipped).code());
  EXPECT_EQ(EISDIR,
            accepted.load(dir.path().c_str(), collect, &skipped).code());
  EXPECT_EQ(3u, accepted.size());
}

}  // namespace
