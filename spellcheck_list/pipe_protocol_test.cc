#include "spellcheck_list/pipe_protocol.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker_words.h"
#include "checker/dict_bytes.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::memory_file;
using testing_support::MemoryStream;
using testing_support::read_all;

// Knows the words of a small set, in any capitals.
class SetLookup : public WordLookup {
 public:
  explicit SetLookup(std::vector<std::string> known)
      : known_(std::move(known)) {}
  int check_word(const FoldedWord& word) override {
    for (const std::string& k : known_) {
      if (compare_words(k, word.original) == 0) return 1;
    }
    return -1;
  }

 private:
  std::vector<std::string> known_;
};

// Hands out the bytes in reads that end at the given offsets, then at the
// end of the bytes.
struct CutInput {
  std::string_view bytes;
  std::vector<std::size_t> cuts;
  std::size_t pos = 0;
  std::size_t next_cut = 0;

  static long read(void* context, unsigned char* buffer, std::size_t size) {
    auto* in = static_cast<CutInput*>(context);
    std::size_t end = in->bytes.size();
    while (in->next_cut < in->cuts.size() && in->cuts[in->next_cut] <= in->pos)
      ++in->next_cut;
    if (in->next_cut < in->cuts.size()) end = in->cuts[in->next_cut];
    std::size_t n = end - in->pos;
    if (n > size) n = size;
    std::memcpy(buffer, in->bytes.data() + in->pos, n);
    in->pos += n;
    return static_cast<long>(n);
  }
};

constexpr char kDict[] = "a\ncat\ncot\ncut\ndog\nfox\nquick\nthe\n";

struct Answers {
  int status;
  std::string out;
  std::string err;
};

// The session `input` read in pieces cut at `cuts` (none: one read).
Answers session(std::string_view input, std::vector<std::size_t> cuts) {
  SetLookup lookup({"a", "cat", "cot", "cut", "dog", "fox", "quick", "the"});
  DictBytes dict;
  EXPECT_TRUE(dict.assign(kDict));
  AcceptedWords accepted;
  AcceptedWords personal;
  const PipeSession s{&lookup, &accepted, &personal, nullptr,
                      &dict,   "dict",    false};
  CutInput in{input, std::move(cuts)};
  const int out = memory_file("");
  MemoryStream err;
  Answers a;
  a.status = run_pipe_protocol(s, CutInput::read, &in, out, err.file());
  a.out = read_all(out);
  close(out);
  a.err = err.contents();
  return a;
}

// A session read in two parts, cut at every byte, and in reads of one byte
// each answers exactly as read whole: lines, commands, CR LF line ends and
// words joined by apostrophes that span the reads are put together.
TEST(PipeProtocolTest, ReadsCutAnywhereAnswerAsOneRead) {
  const std::string input =
      "^teh cat\r\n@qiuck\n^qiuck cxt's\n!\n^the teh\n%\n\n^don't\n^last";
  const Answers whole = session(input, {});
  EXPECT_EQ(0, whole.status);
  EXPECT_EQ("", whole.err);
  EXPECT_EQ(std::string(pipe_version_line()) +
                "& teh 1 1: the\n*\n\n"
                "*\n& cxt's 4 7: cut's, cat's, cot's, fox's\n\n"
                "& teh 1 5: the\n\n"
                "\n"
                "& don't 3 1: dog't, fox't, cot't\n\n"
                "& last 3 1: cat, cot, cut\n\n",
            whole.out);
  std::vector<std::size_t> every_byte;
  for (std::size_t cut = 1; cut < input.size(); ++cut) {
    const Answers two = session(input, {cut});
    EXPECT_EQ(whole.out, two.out) << "cut at " << cut;
    EXPECT_EQ(whole.status, two.status) << "cut at " << cut;
    EXPECT_EQ(whole.err, two.err) << "cut at " << cut;
    every_byte.push_back(cut);
  }
  const Answers bytes = session(input, every_byte);
  EXPECT_EQ(whole.out, bytes.out);
  EXPECT_EQ(whole.status, bytes.status);
}

}  // namespace
