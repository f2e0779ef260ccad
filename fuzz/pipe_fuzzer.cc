// Fuzz target for what spellcheck-list -a reads: any bytes as the lines of
// a session, commands among them, with any line lengths.
//
// The first byte of an input chooses --strict (bit 0) and, with the
// input's length, the sizes of the chunks in which the session is read a
// second time; the rest is the session. The words are looked up in a stand-in
// dictionary that knows a word when a hash of its folded bytes says so; the
// suggestions come from a small dictionary of real words. What must hold of
// every session:
//   - the output is the version line and then answers only: each line of
//     text (every line that is not a command) gets lines of `*`,
//     `& WORD COUNT OFFSET: S1, ...` or `# WORD OFFSET` and one empty line,
//     an empty line gets an empty line, a command gets nothing;
//   - the WORD of an answer stands in the line at OFFSET, is made of runs
//     of letters and digits joined by single apostrophes, and COUNT is the
//     number of suggestions, at most 10, each a word of the small
//     dictionary or accepted in the session, put in the WORD's place;
//   - the exit status is 0, and standard error holds nothing but what the
//     session's `#` says when there is no personal list to save;
//   - read in chunks, lines cut at any byte, the session gives the same
//     output, status and messages as read whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/dict_bytes.h"
#include "checker/word_table.h"
#include "fuzz/fuzz_io.h"
#include "fuzz/stand_in_lookup.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/pipe_protocol.h"
#include "spellcheck_list/testing/list_model.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::memory_file;
using testing_support::MemoryStream;
using testing_support::read_all;

constexpr char kSuggestionWords[] =
    "a\ncat\ncot\ndog\ndon\nfox\nlazy\nquick\nthe\nword\n";

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool is_command(std::string_view line) {
  if (line.empty()) return false;
  switch (line[0]) {
    case '*':
    case '&':
    case '@':
    case '#':
    case '!':
    case '%':
    case '+':
    case '-':
    case '~':
    case '`':
      return true;
    case '$':
      return line.size() >= 2 && line[1] == '$';
    default:
      return false;
  }
}

// Whether `word` is runs of letters and digits joined by single
// apostrophes.
bool is_joined_word(std::string_view word) {
  if (word.empty() || word.front() == '\'' || word.back() == '\'') {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '\'') {
      if (word[i + 1] == '\'') return false;
    } else if (!list_model_is_word_byte(word[i])) {
      return false;
    }
  }
  return true;
}

std::uint64_t number(std::string_view text) {
  if (text.empty() || text.size() > 19) fuzz_fail("not a number");
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') fuzz_fail("not a number");
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// Checks one answer line for the text line `line`.
void check_answer(std::string_view answer, std::string_view line) {
  if (answer == "*") return;
  if (answer.size() < 2 || (answer[0] != '&' && answer[0] != '#') ||
      answer[1] != ' ') {
    fuzz_fail("an answer that is not *, & or #");
  }
  const bool has_suggestions = answer[0] == '&';
  std::string_view rest = answer.substr(2);
  const std::size_t space = rest.find(' ');
  if (space == std::string_view::npos) fuzz_fail("an answer without offset");
  const std::string_view word = rest.substr(0, space);
  rest.remove_prefix(space + 1);
  std::uint64_t count = 0;
  if (has_suggestions) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) fuzz_fail("an & answer cut short");
    count = number(rest.substr(0, blank));
    rest.remove_prefix(blank + 1);
    if (count == 0 || count > 10) fuzz_fail("a suggestion count out of range");
  }
  const std::size_t colon = has_suggestions ? rest.find(": ") : rest.size();
  if (colon == std::string_view::npos) fuzz_fail("an & answer without ': '");
  const std::uint64_t offset = number(rest.substr(0, colon));
  if (offset > line.size() || line.substr(offset, word.size()) != word) {
    fuzz_fail("the word is not at its offset in the line");
  }
  if (!is_joined_word(word)) fuzz_fail("an answer's word is not a word");
  if (!has_suggestions) return;
  std::string_view list = rest.substr(colon + 2);
  std::uint64_t seen = 0;
  while (true) {
    const std::size_t comma = list.find(", ");
    const std::string_view suggestion = list.substr(0, comma);
    // A word run together is offered as its two words with a blank.
    const std::size_t blank = suggestion.find(' ');
    const bool pair = blank != std::string_view::npos &&
                      is_joined_word(suggestion.substr(0, blank)) &&
                      is_joined_word(suggestion.substr(blank + 1));
    if (!pair && !is_joined_word(suggestion)) {
      fuzz_fail("a suggestion is not a word");
    }
    ++seen;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 2);
  }
  if (seen != count) fuzz_fail("the count is not that of the suggestions");
}

void check_session(std::string_view input, const std::string& output) {
  std::string_view out = output;
  const std::string_view version = pipe_version_line();
  if (out.substr(0, version.size()) != version) {
    fuzz_fail("no version line first");
  }
  out.remove_prefix(version.size());
  for (const std::string_view line : split_lines(input)) {
    if (is_command(line)) continue;
    // The answers of this line, up to its empty line.
    for (;;) {
      const std::size_t end = out.find('\n');
      if (end == std::string_view::npos) fuzz_fail("an answer without end");
      const std::string_view answer = out.substr(0, end);
      out.remove_prefix(end + 1);
      if (answer.empty()) break;
      check_answer(answer, line);
    }
  }
  if (!out.empty()) fuzz_fail("output past the answers");
}

// What a session gave.
struct Session {
  int status;
  std::string output;
  std::string messages;
};

// Runs the session `input`, read whole from a file or, with `chunked`, in
// chunks of sizes drawn from `seed`, in a fresh state.
Session run_session(std::string_view input, bool strict, bool chunked,
                    std::size_t seed) {
  StandInLookup lookup;
  DictBytes dict;
  if (!dict.assign(kSuggestionWords)) fuzz_fail("no suggestion words");
  AcceptedWords accepted;
  AcceptedWords personal;
  const PipeSession session{&lookup, &accepted,   &personal, nullptr,
                            &dict,   "fuzz-dict", strict};
  const int out = memory_file("");
  MemoryStream err;
  Session result;
  if (chunked) {
    ChunkedInput chunks(input, seed);
    result.status = run_pipe_protocol(session, ChunkedInput::read, &chunks, out,
                                      err.file());
  } else {
    const int in = memory_file(input);
    result.status = run_pipe_protocol(session, in, out, err.file());
    close(in);
  }
  result.output = read_all(out);
  close(out);
  result.messages = err.contents();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1,
                               size - 1);
  const bool strict = (data[0] & 1) != 0;
  const Session whole = run_session(input, strict, false, 0);
  // The same session in chunks, which cut lines anywhere, the chunk sizes
  // drawn from the input's first byte and length.
  const Session chunked =
      run_session(input, strict, true, (data[0] >> 1) * 131u + size);
  if (chunked.output != whole.output) {
    fuzz_fail("another output when the session arrives in chunks");
  }
  if (chunked.status != whole.status || chunked.messages != whole.messages) {
    fuzz_fail("another status or message when the session arrives in chunks");
  }
  if (whole.status != 0) fuzz_fail("wrong exit status");
  std::string_view told = whole.messages;
  // Under --strict no list but that of -p is used, HOME or not.
  const std::string_view no_list =
      strict ? "spellcheck-list: personal list not saved: --strict and no -p "
               "FILE\n"
             : "spellcheck-list: personal list not saved: no home directory "
               "(HOME) and no -p FILE\n";
  while (told.substr(0, no_list.size()) == no_list) {
    told.remove_prefix(no_list.size());
  }
  if (!told.empty()) fuzz_fail("a message on standard error");
  check_session(input, whole.output);
  return 0;
}
