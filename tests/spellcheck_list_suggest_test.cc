// spellcheck-list --suggest through the built program: the suggestions
// after each word listed, in every format, from the dictionary, its levels
// and the accepted words, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::under_address_sanitizer;

const std::string kList = SPELLCHECK_LIST_PATH;
// The default dictionary as built, with its index and levels.
const std::string kBuiltDict = BUILT_DEFAULT_DICT;

// The dictionary, and its levels: `cat` the most common of the three
// words one letter from `cxt`.
constexpr char kDict[] = "a\ncat\ncot\ncut\ndog\nfox\nlazy\nquick\nthe\n";
constexpr char kLevels[] = "cat 10\ncot 40\ncut 70\n";

// A text with a typo of each kind, in each case, twice over, with a word
// that has no suggestion and one too long to have any.
const std::string kText =
    "Teh qiuck fox\n"
    "TEH CXT, teh cxt zzzqqqxxx\n"
    "teh " +
    std::string(31, 'x') + "\n";

class SuggestTest : public ::testing::Test {
 protected:
  SuggestTest() {
    dir_.write("dict", kDict);
    dir_.write("dict.levels", kLevels);
    dir_.write("text", kText);
  }
  RunResult run(const std::vector<std::string>& args,
                const std::string& input = "") {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = input;
    options.environment = {"HOME=" + dir_.path(), "SPELLCHECK_DICT",
                           "XDG_CACHE_HOME"};
    return run_program(kList, args, options);
  }

  TempDir dir_;
};

TEST_F(SuggestTest, Formats) {
  const std::string x31(31, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--suggest", "text"},
       "text:1:1: Teh -> The\n"
       "text:1:5: qiuck -> quick\n"
       "text:2:1: TEH -> THE\n"
       "text:2:5: CXT -> CAT, COT, CUT, FOX\n"
       "text:2:10: teh -> the\n"
       "text:2:14: cxt -> cat, cot, cut, fox\n"
       "text:2:18: zzzqqqxxx\n"
       "text:3:1: teh -> the\n"
       "text:3:5: " +
           x31 + "\n"},
      {{"-s", "-w", "text"},
       "Teh -> The\nqiuck -> quick\nTEH -> THE\nCXT -> CAT, COT, CUT, FOX\n"
       "teh -> the\ncxt -> cat, cot, cut, fox\nzzzqqqxxx\nteh -> the\n" +
           x31 + "\n"},
      // Each distinct word once, with the suggestions in its case where it
      // is first met.
      {{"-su", "text"},
       "text:1:1: Teh -> The\n"
       "text:1:5: qiuck -> quick\n"
       "text:2:5: CXT -> CAT, COT, CUT, FOX\n"
       "text:2:18: zzzqqqxxx\n"
       "text:3:5: " +
           x31 + "\n"},
      {{"-uw", "--suggest=2", "text"},
       "Teh -> The\nqiuck -> quick\nCXT -> CAT, COT\nzzzqqqxxx\n" + x31 + "\n"},
      {{"--suggest=1", "-w", "text"},
       "Teh -> The\nqiuck -> quick\nTEH -> THE\nCXT -> CAT\nteh -> the\n"
       "cxt -> cat\nzzzqqqxxx\nteh -> the\n" +
           x31 + "\n"},
      {{"--suggest=20", "-uw", "text"},
       "Teh -> The\nqiuck -> quick\nCXT -> CAT, COT, CUT, FOX\nzzzqqqxxx\n" +
           x31 + "\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    const RunResult r = run(c.args);
    EXPECT_EQ(c.out, r.out) << line;
    EXPECT_EQ("", r.err) << line;
    EXPECT_EQ(1, r.status) << line;
  }
  // Without --suggest, the list is as it always was.
  EXPECT_EQ("Teh\nqiuck\nCXT\nzzzqqqxxx\n" + x31 + "\n",
            run({"-uw", "text"}).out);
}

TEST_F(SuggestTest, CommonnessFromTheLevelsBesideTheDictionary) {
  // Without levels the words one letter away rank by the edits alone;
  // with them `cat`, the most common, comes first. Another dictionary
  // named by --dict finds its own levels.
  unlink(dir_.file("dict.levels").c_str());
  const RunResult plain = run({"-sw"}, "cxt\n");
  EXPECT_EQ(1, plain.status);
  EXPECT_NE("cxt -> cat, cot, cut, fox\n", plain.out);
  dir_.write("other", kDict);
  dir_.write("other.levels", "cut 10\ncot 40\ncat 70\n");
  EXPECT_EQ("cxt -> cut, cot, cat, fox\n",
            run({"-sw", "--dict=other"}, "cxt\n").out);
  // A levels file of other lines is read as giving no commonness.
  dir_.write("dict.levels", "# no levels\n\nnot a level line\n");
  EXPECT_EQ(plain.out, run({"-sw"}, "cxt\n").out);
}

TEST_F(SuggestTest, AcceptedWordsAreSuggested) {
  dir_.write("project.words", "spelltools\nqiuk\n");
  dir_.write(".spellcheck-words", "Dogfox\n");
  EXPECT_EQ(
      "sepltools -> spelltools\n"
      "qiuck -> quick, qiuk\n"
      "dogfx -> Dogfox, dog\n",
      run({"-sw", "--accept=project.words"}, "sepltools qiuck dogfx qiuk\n")
          .out);
  // Only the dictionary and accepted words are suggested.
  EXPECT_EQ("sepltools\n", run({"-sw", "--strict"}, "sepltools\n").out);
}

// Where memory runs short (address space limits from 4 to 40 MiB), the
// words are listed (and answered) all the same, without suggestions, and
// that is told; nothing else gives way.
TEST_F(SuggestTest, MemoryShortForTheSuggestions) {
  if (under_address_sanitizer()) {
    GTEST_SKIP() << "an address space limit cannot be set under ASan";
  }
  const std::string listed = "teh\nwrold\n";
  // What a run with all the memory it wants writes.
  RunOptions unlimited;
  unlimited.cwd = dir_.path();
  unlimited.input = "teh wrold\n";
  unlimited.environment = {"HOME=" + dir_.path()};
  const std::string suggested =
      run_program(kList, {"-sw", "--dict=" + kBuiltDict}, unlimited).out;
  ASSERT_EQ(0u, suggested.find("teh -> the, ")) << suggested;
  ASSERT_NE(std::string::npos, suggested.find("\nwrold -> world, "));
  int short_runs = 0;
  int full_runs = 0;
  for (std::uint64_t mib = 4; mib <= 40; mib += 2) {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = "teh wrold\n";
    options.environment = {"HOME=" + dir_.path()};
    options.address_space_limit = mib << 20;
    const RunResult r =
        run_program(kList, {"-sw", "--dict=" + kBuiltDict}, options);
    if (r.status == 2 && r.out.empty()) continue;  // too short to start
    if (r.out == listed) {
      EXPECT_EQ(
          "spellcheck-list: memory exhausted: words listed without "
          "suggestions\n",
          r.err)
          << mib;
      EXPECT_EQ(2, r.status) << mib;
      ++short_runs;
    } else {
      EXPECT_EQ(suggested, r.out) << mib;
      EXPECT_EQ("", r.err) << mib;
      EXPECT_EQ(1, r.status) << mib;
      ++full_runs;
    }
    // The protocol answers every word.
    options.input = "^teh wrold\n";
    const RunResult a =
        run_program(kList, {"-a", "--dict=" + kBuiltDict}, options);
    EXPECT_NE(std::string::npos, a.out.find(" teh ")) << mib;
    EXPECT_NE(std::string::npos, a.out.find(" wrold ")) << mib;
    EXPECT_EQ(a.status == 2, !a.err.empty()) << mib << a.err;
  }
  EXPECT_GT(short_runs, 0);
  EXPECT_GT(full_runs, 0);
}

TEST_F(SuggestTest, BadCounts) {
  for (const std::string count : {"0", "21", "", "-1", "5x", "99999999999"}) {
    const RunResult r = run({"--suggest=" + count, "text"});
    EXPECT_EQ("spellcheck-list: --suggest takes a count from 1 to 20, not '" +
                  count +
                  "'\n"
                  "Try 'spellcheck-list --help' for more information.\n",
              r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(2, r.status);
  }
}

}  // namespace

namespace {

// Typos made from the default dictionary's words, a few hundred of them:
// a letter left out, two swapped, one doubled, one replaced.
std::string made_typos() {
  const std::string dict = testing_support::read_file(kBuiltDict);
  std::string typos;
  std::size_t at = 0;
  int kind = 0;
  for (int taken = 0; taken < 300 && at < dict.size();) {
    const std::size_t end = dict.find('\n', at);
    std::string w = dict.substr(at, end - at);
    at = end + 1 + 257 * 4;  // about every 290th word
    at = dict.find('\n', at < dict.size() ? at : dict.size() - 1) + 1;
    if (w.size() < 4) continue;
    switch (kind++ % 4) {
      case 0:
        w.erase(w.size() / 2, 1);
        break;
      case 1:
        std::swap(w[1], w[2]);
        break;
      case 2:
        w.insert(w.size() / 2, 1, w[w.size() / 2]);
        break;
      default:
        w[w.size() - 2] = w[w.size() - 2] == 'e' ? 'a' : 'e';
    }
    typos += w + "\n";
    ++taken;
  }
  return typos;
}

// The lines of `text`.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The first n suggestions of a line "WORD -> S1, S2, ...".
std::string first_suggestions(const std::string& line, int n) {
  const std::size_t arrow = line.find(" -> ");
  if (arrow == std::string::npos) return line;
  std::string out = line.substr(0, arrow + 4);
  std::size_t at = arrow + 4;
  for (int i = 0; i < n && at < line.size(); ++i) {
    const std::size_t comma = line.find(", ", at);
    if (i > 0) out += ", ";
    out += line.substr(
        at, comma == std::string::npos ? std::string::npos : comma - at);
    if (comma == std::string::npos) break;
    at = comma + 2;
  }
  return out;
}

}  // namespace

TEST_F(SuggestTest, TheFirstNOfMoreAreTheN) {
  // --suggest=N gives the first N of --suggest=20, for every word, and
  // the pipe protocol's ten are --suggest=10's.
  const std::string typos = made_typos();
  RunOptions options;
  options.cwd = dir_.path();
  options.input = typos;
  options.environment = {"HOME=" + dir_.path(), "XDG_CACHE_HOME"};
  const auto suggest = [&](int n) {
    return lines_of(run_program(kList,
                                {"-w", "--suggest=" + std::to_string(n),
                                 "--dict=" + kBuiltDict},
                                options)
                        .out);
  };
  const std::vector<std::string> most = suggest(20);
  ASSERT_GT(most.size(), 250u);
  for (const int n : {1, 2, 3, 5, 10, 19}) {
    const std::vector<std::string> some = suggest(n);
    ASSERT_EQ(most.size(), some.size()) << n;
    for (std::size_t i = 0; i < most.size(); ++i) {
      EXPECT_EQ(first_suggestions(most[i], n), some[i]) << n;
    }
  }
  std::string piped;
  for (const std::string& line : lines_of(typos)) piped += "^" + line + "\n";
  options.input = piped;
  const std::vector<std::string> answers =
      lines_of(run_program(kList, {"-a", "--dict=" + kBuiltDict}, options).out);
  const std::vector<std::string> ten = suggest(10);
  std::size_t k = 0;
  for (const std::string& answer : answers) {
    if (answer.rfind("& ", 0) != 0) continue;
    ASSERT_LT(k, ten.size());
    // "& WORD COUNT OFFSET: S1, S2" against "WORD -> S1, S2".
    const std::string word = answer.substr(2, answer.find(' ', 2) - 2);
    const std::string listed = answer.substr(answer.find(": ") + 2);
    EXPECT_EQ(ten[k], word + " -> " + listed);
    ++k;
  }
  EXPECT_EQ(ten.size(), k);
}

TEST_F(SuggestTest, WordsRunTogether) {
  // A word that cuts into two words gets them, the blank between, ranked
  // with the others; a first word of one letter is a or I alone, and the
  // second has two letters or more.
  struct Case {
    std::string typed;
    std::string first;
  };
  const Case cases[] = {
      {"atleast", "at least"},
      {"eachother", "each other"},
      {"Ofcourse", "Of course"},
      {"THANKYOU", "THANK YOU"},
  };
  RunOptions options;
  options.cwd = dir_.path();
  options.environment = {"HOME=" + dir_.path(), "XDG_CACHE_HOME"};
  for (const Case& c : cases) {
    options.input = c.typed + "\n";
    const RunResult r = run_program(
        kList, {"-w", "--suggest=3", "--dict=" + kBuiltDict}, options);
    const std::string head = c.typed + " -> " + c.first;
    EXPECT_EQ(0u, r.out.find(head)) << r.out;
    EXPECT_TRUE(r.out.size() > head.size() &&
                (r.out[head.size()] == ',' || r.out[head.size()] == '\n'))
        << r.out;
  }
  // Among the others by their costs: a lot after allot; I, the one
  // capital word a part may be.
  options.input = "alot iam\n";
  const std::string ranked =
      run_program(kList, {"-w", "--suggest=10", "--dict=" + kBuiltDict},
                  options)
          .out;
  EXPECT_EQ(0u, ranked.find("alot -> allot, alto, a lot, ")) << ranked;
  EXPECT_NE(std::string::npos, ranked.find(", I am")) << ranked;
  // No first word of one letter but a and I, no last of one letter:
  // "xbox" is not "x box", "boxx" not "box x".
  options.input = "xbox boxx\n";
  const RunResult r = run_program(
      kList, {"-w", "--suggest=20", "--dict=" + kBuiltDict}, options);
  EXPECT_EQ(std::string::npos, r.out.find("x box")) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("box x")) << r.out;
  // In the pipe protocol, as ispell writes a suggestion with a blank.
  options.input = "^atleast\n";
  const RunResult piped =
      run_program(kList, {"-a", "--dict=" + kBuiltDict}, options);
  EXPECT_NE(std::string::npos, piped.out.find("& atleast 10 1: at least, "))
      << piped.out;
}
