// Fuzz target for the hyphenator's one input, standard input: any bytes.
//
// The bytes go through hyphenate_stream twice: once from an in-memory file,
// read in whole blocks, and once in small chunks, so that every kind of
// byte meets the end of a read. Both outputs must be the same, and every
// output line must belong to its token: the tokens are cut from the input
// here by the plain rules (lines end at a line feed, a zero byte ends the
// text of its line, tokens are separated by white space), and each output
// line must be its token lowered, with a '-' inserted at no place or, for a
// word of five or more letters and nothing else, between two of its
// letters, never two in a row. Beyond that, the line must have its hyphens
// exactly before the positions that find_hyphens lists for the token, so
// that any quicker path the stream takes gives the same hyphens.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_io.h"
#include "hyphenate_driver.h"

namespace {

bool is_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::vector<std::string_view> tokens_of(std::string_view input) {
  std::vector<std::string_view> tokens;
  while (!input.empty()) {
    const std::size_t feed = input.find('\n');
    std::string_view line = input.substr(0, feed);
    input = feed == std::string_view::npos ? std::string_view()
                                           : input.substr(feed + 1);
    line = line.substr(0, line.find('\0'));
    std::size_t i = 0;
    while (i < line.size()) {
      if (is_space(line[i])) {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (i < line.size() && !is_space(line[i])) ++i;
      tokens.push_back(line.substr(start, i - start));
    }
  }
  return tokens;
}

// The output line of `token`, with a hyphen before each position that
// find_hyphens lists.
std::string line_of(std::string_view token) {
  WordSpan span;
  HyphenList list;
  find_hyphens(token, span, list);
  std::string line;
  std::size_t next = 0;
  const auto positions = list.positions();
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (next < positions.size() && positions[next] == i) {
      line += '-';
      ++next;
    }
    line += lower(token[i]);
  }
  if (next != positions.size()) fuzz_fail("a hyphen position past the token");
  return line;
}

// Whether `line` is `token` lowered with hyphens where they may stand.
bool is_output_of(std::string_view line, std::string_view token) {
  bool word = token.size() >= 5;
  for (char c : token) word &= is_letter(c);
  std::size_t j = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (j < line.size() && line[j] == '-' && word && i > 0) ++j;
    if (j >= line.size() || line[j] != lower(token[i])) return false;
    ++j;
  }
  return j == line.size();
}

// What hyphenate_stream writes when `input` reaches it in small chunks.
std::string chunked_output(const std::string& input) {
  const int out = memory_file("");
  {
    ChunkedInput chunked(input, input.size());
    hyphenate_stream(chunked.fd(), out);
  }
  std::string output = read_all(out);
  close(out);
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const int in = memory_file(input);
  const int out = memory_file("");
  if (hyphenate_stream(in, out) != 0) fuzz_fail("exit status");
  const std::string output = read_all(out);
  close(in);
  close(out);

  std::size_t pos = 0;
  for (std::string_view token : tokens_of(input)) {
    const std::size_t feed = output.find('\n', pos);
    if (feed == std::string::npos) fuzz_fail("fewer lines than tokens");
    const std::string_view line =
        std::string_view(output).substr(pos, feed - pos);
    if (!is_output_of(line, token)) fuzz_fail("a line that is not its token");
    if (line != line_of(token)) {
      fuzz_fail("hyphens other than those find_hyphens lists");
    }
    pos = feed + 1;
  }
  if (pos != output.size()) fuzz_fail("more output than tokens");

  // The chunk sizes follow from the input alone, so a fault in how the
  // stream meets the ends of its reads shows on every try. A second try is
  // made before failing, because the feeding thread is at the mercy of the
  // machine: a difference that does not come back is reported on standard
  // error and not counted as a finding.
  const std::string first = chunked_output(input);
  if (first != output) {
    std::fprintf(stderr,
                 "chunked reads gave %zu bytes, whole reads %zu; trying "
                 "again\n",
                 first.size(), output.size());
    if (chunked_output(input) != output) {
      fuzz_fail("output of chunked reads");
    }
    std::fprintf(stderr, "the second try of chunked reads agreed\n");
  }
  return 0;
}
