// Fuzz target for the hyphenator's one input, standard input: any bytes.
//
// The bytes go through hyphenate_stream twice: once from an in-memory file,
// read in whole blocks, and once in small chunks handed out by a plain loop,
// so that every kind of byte meets the end of a read. Both runs must end
// with status 0 and nothing on standard error, and give the same output.
// Every output line must belong to its token: the tokens are cut from the
// input by the literal model's plain rules (lines end at a line feed, a zero
// byte ends the text of its line, tokens are separated by white space), and
// each output line must be its token lowered, with a '-' inserted at no place
// or, for a word of five or more letters and nothing else, between two of
// its letters, never two in a row. Beyond that, each line must be exactly
// the line that the literal model (hyphenator/testing) gives its token.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_io.h"
#include "hyphenator/hyphenate_driver.h"
#include "hyphenator/testing/literal_hyphenator.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::memory_file;
using testing_support::read_all;

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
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

// Runs hyphenate_stream with its input read through `read` and returns
// what it wrote; it must end with status 0 and nothing on standard error.
std::string run_stream(ReadFunction read, void* context) {
  const int out = memory_file("");
  const int err = memory_file("");
  if (hyphenate_stream(read, context, out, err) != 0) fuzz_fail("exit status");
  if (!read_all(err).empty()) fuzz_fail("a message on standard error");
  std::string output = read_all(out);
  close(out);
  close(err);
  return output;
}

long read_fd(void* context, unsigned char* buffer, std::size_t size) {
  return read(*static_cast<int*>(context), buffer, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  int in = memory_file(input);
  const std::string output = run_stream(read_fd, &in);
  close(in);

  std::size_t pos = 0;
  for (std::string_view token : literal::tokens_of(input)) {
    const std::size_t feed = output.find('\n', pos);
    if (feed == std::string::npos) fuzz_fail("fewer lines than tokens");
    const std::string_view line =
        std::string_view(output).substr(pos, feed + 1 - pos);
    if (!is_output_of(line.substr(0, line.size() - 1), token)) {
      fuzz_fail("a line that is not its token");
    }
    if (line != literal::hyphenate_token(token)) {
      fuzz_fail("a line other than the literal model's");
    }
    pos = feed + 1;
  }
  if (pos != output.size()) fuzz_fail("more output than tokens");

  ChunkedInput chunked(input, size);
  if (run_stream(ChunkedInput::read, &chunked) != output) {
    fuzz_fail("output of chunked reads");
  }
  return 0;
}
