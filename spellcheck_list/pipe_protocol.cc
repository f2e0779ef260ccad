#include "spellcheck_list/pipe_protocol.h"

#include <errno.h>

#include <cstring>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "base/fd_writer.h"
#include "base/io_block.h"
#include "base/line_pieces.h"
#include "base/view_parts.h"
#include "checker/checker_limits.h"
#include "checker/checker_words.h"
#include "checker/folded_word.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/list_status.h"
#include "spellcheck_list/personal_list.h"
#include "spellcheck_list/region_filter.h"
#include "spellcheck_list/skipping_scanner.h"
#include "spellcheck_list/word_suggestions.h"
#include "suggest/suggester.h"

#ifndef SPELLTOOLS_VERSION
#define SPELLTOOLS_VERSION "unknown"
#endif

namespace {

constexpr char kVersionLine[] =
    "@(#) International Ispell Version 3.1.20 (but really "
    "spellcheck-list " SPELLTOOLS_VERSION ")\n";

// The most suggestions in an answer, as ispell gives.
constexpr int kAnswerSuggestions = 10;

// The most words joined by apostrophes that are answered as one.
constexpr int kMaxParts = 8;

class Protocol {
 public:
  Protocol(const PipeSession& session, FdWriter& out, std::FILE* err)
      : session_(session),
        out_(out),
        err_(err),
        sets_{session.accepted, session.personal, &session_words_},
        suggestions_(*session.dict, session.dict_path, sets_, 3),
        personal_first_(session.personal->size()) {
    filter_.start(session.mode);
  }
  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;

  // Takes one line of input, without its line feed.
  void take_line(std::string_view line);
  // Whether memory ran short for a word to accept; for the words to
  // suggest from.
  bool memory_short() const { return memory_short_; }
  bool suggestions_short() const { return suggestions_.memory_short(); }
  bool suggestion_indexes_short() const { return suggestions_.indexes_short(); }
  // Whether a run of text without white space too long for the memory
  // left was checked in parts.
  bool field_cut() const { return field_cut_; }
  // Whether a line was read as text for lack of memory, not in the mode.
  bool line_as_text() const { return line_as_text_; }

  // The scanner's sink, for the words of a line of text.
  void word(const char* /*data*/, std::size_t size, std::size_t /*readable*/,
            WordPlace place) {
    take_run(place.column - 1, size);
  }
  void long_word_begin(WordPlace place) {
    long_offset_ = place.column - 1;
    long_size_ = 0;
  }
  void long_word_bytes(const char* /*data*/, std::size_t size) {
    long_size_ += size;
  }
  void long_word_end() { take_run(long_offset_, long_size_); }

 private:
  // A run of letters and digits of the line: its offset and size.
  struct Part {
    std::size_t offset;
    std::size_t size;
  };

  void check_line(std::string_view line);
  // Takes the next run of the line: joined to the word at hand when an
  // apostrophe alone stands between them, else the start of a new word.
  void take_run(std::size_t offset, std::size_t size);
  // Writes the answer for the word at hand.
  void answer_word();
  // Whether `word` (a run of letters and digits) is known.
  bool known(std::string_view word);
  // Accepts each run of letters and digits of `text` that is not known
  // yet into `words`, in lower case when `lower`.
  void accept_words(std::string_view text, AcceptedWords* words, bool lower);
  void save();

  std::string_view part_text(const Part& part) const {
    return view_part(line_, part.offset, part.size);
  }

  const PipeSession& session_;
  FdWriter& out_;
  std::FILE* err_;
  // The words of `@WORD`.
  AcceptedWords session_words_;
  const AcceptedWords* sets_[3];
  WordSuggestions suggestions_;
  SuggestionList suggested_;
  // The words of the personal list from this one on were added in the
  // session.
  std::size_t personal_first_;
  bool terse_ = false;
  bool memory_short_ = false;
  bool field_cut_ = false;
  bool line_as_text_ = false;

  // The filter of the mode, and the line at hand as it leaves it.
  RegionFilter filter_;
  ByteBuffer filtered_;
  // The line of text at hand and its word at hand.
  std::string_view line_;
  Part parts_[kMaxParts];
  int part_count_ = 0;
  std::size_t long_offset_ = 0;
  std::size_t long_size_ = 0;
};

void Protocol::take_line(std::string_view line) {
  if (line.empty()) {
    out_.put('\n');
    return;
  }
  switch (line[0]) {
    case '*':
      accept_words(view_from(line, 1), session_.personal, false);
      break;
    case '&':
      accept_words(view_from(line, 1), session_.personal, true);
      break;
    case '@':
      accept_words(view_from(line, 1), &session_words_, false);
      break;
    case '#':
      save();
      break;
    case '!':
      terse_ = true;
      break;
    case '%':
      terse_ = false;
      break;
    case '+':
    case '-':
    case '~':
    case '`':
      break;
    case '$':
      if (line.size() >= 2 && line[1] == '$') break;
      check_line(line);
      break;
    default:
      // `^` is no letter or digit: the words of the line are the words
      // after it, at their offsets in the line as sent.
      check_line(line);
      break;
  }
}

void Protocol::check_line(std::string_view line) {
  line_ = line;
  part_count_ = 0;
  if (session_.strict) {
    WordScanner scanner;
    scanner.scan(line.data(), line.size(), *this);
    scanner.finish(*this);
  } else {
    std::string_view text = line;
    if (session_.use_mode) {
      // The line and its line feed through the filter; a line that cannot
      // be copied is read as text.
      filtered_.clear();
      if (filtered_.append(line.data(), line.size()) &&
          filtered_.append("\n", 1)) {
        filter_.filter(filtered_.data(), filtered_.size(), filtered_.data());
        text = std::string_view(filtered_.data(), line.size());
      } else {
        line_as_text_ = true;
      }
    }
    SkippingScanner scanner;
    scanner.scan(text.data(), text.size(), *this);
    scanner.finish(*this);
    if (scanner.memory_short()) field_cut_ = true;
  }
  if (part_count_ > 0) answer_word();
  part_count_ = 0;
  out_.put('\n');
}

void Protocol::take_run(std::size_t offset, std::size_t size) {
  if (part_count_ > 0) {
    const Part& last = parts_[part_count_ - 1];
    const std::size_t end = last.offset + last.size;
    if (part_count_ < kMaxParts && offset == end + 1 && line_[end] == '\'') {
      parts_[part_count_++] = Part{offset, size};
      return;
    }
    answer_word();
  }
  parts_[0] = Part{offset, size};
  part_count_ = 1;
}

bool Protocol::known(std::string_view word) {
  if (word.size() > static_cast<std::size_t>(kMaxWord)) return false;
  if (session_.lookup->check_word(FoldedWord(word)) == 1) return true;
  for (const AcceptedWords* words : sets_) {
    if (session_.strict ? words->contains(word) : words->accepts(word)) {
      return true;
    }
  }
  return false;
}

void Protocol::answer_word() {
  const Part& first = parts_[0];
  const Part& last = parts_[part_count_ - 1];
  const std::string_view word =
      view_part(line_, first.offset, last.offset + last.size - first.offset);
  int unknown = -1;
  for (int i = 0; i < part_count_ && unknown < 0; ++i) {
    if (!known(part_text(parts_[i]))) unknown = i;
  }
  if (unknown < 0) {
    if (!terse_) out_.put("*\n");
    return;
  }
  // The suggestions are for the first unknown part, each put in its place
  // in the word.
  const Part& part = parts_[unknown];
  const int n =
      suggestions_.suggest(part_text(part), kAnswerSuggestions, &suggested_);
  out_.put(n > 0 ? "& " : "# ");
  out_.put(word);
  out_.put(' ');
  if (n > 0) {
    out_.put_number(static_cast<std::uint64_t>(n));
    out_.put(' ');
  }
  out_.put_number(first.offset);
  if (n > 0) {
    const std::string_view before =
        view_part(word, 0, part.offset - first.offset);
    const std::string_view after =
        view_from(word, part.offset + part.size - first.offset);
    for (int i = 0; i < n; ++i) {
      out_.put(i == 0 ? ": " : ", ");
      out_.put(before);
      out_.put(suggested_[i]);
      out_.put(after);
    }
  }
  out_.put('\n');
}

void Protocol::accept_words(std::string_view text, AcceptedWords* words,
                            bool lower) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_word_byte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_word_byte(static_cast<unsigned char>(text[i])))
      ++i;
    const std::string_view run = view_part(text, start, i - start);
    // A run longer than any word looked up cannot be accepted.
    if (run.size() > static_cast<std::size_t>(kMaxWord) || known(run)) {
      continue;
    }
    char folded[kMaxWord];
    std::string_view word = run;
    if (lower) {
      for (std::size_t k = 0; k < run.size(); ++k) {
        folded[k] = static_cast<char>(fold_byte(run[k]));
      }
      word = std::string_view(folded, run.size());
    }
    const AcceptedWords::AddResult added = words->add(word);
    if (added == AcceptedWords::kAdded) suggestions_.add_accepted(word);
    if (added == AcceptedWords::kNoMemory) {
      std::fprintf(err_,
                   "spellcheck-list: memory exhausted: %.*s not accepted\n",
                   static_cast<int>(word.size()), word.data());
      memory_short_ = true;
    }
  }
}

void Protocol::save() {
  if (session_.personal_path == nullptr) {
    if (session_.personal->size() > personal_first_) {
      // Under --strict ~/.spellcheck-words is not used, HOME or not.
      std::fputs(session_.strict
                     ? "spellcheck-list: personal list not saved: --strict "
                       "and no -p FILE\n"
                     : "spellcheck-list: personal list not saved: no home "
                       "directory (HOME) and no -p FILE\n",
                 err_);
    }
    return;
  }
  const int error = save_personal_list(session_.personal_path,
                                       *session_.personal, personal_first_)
                        .code();
  if (error == kPersonalListLocked) {
    // The words stay added: the next `#` saves them.
    std::fprintf(err_,
                 "spellcheck-list: %s: personal list not saved: locked by "
                 "another program for %d s; kept for the next #\n",
                 session_.personal_path, kPersonalListLockWaitMs / 1000);
  } else if (error != 0) {
    std::fprintf(err_, "spellcheck-list: %s: personal list not saved: %s\n",
                 session_.personal_path, std::strerror(error));
  }
}

// Ends a session whose dictionary could not be read on: what was answered
// stands, then the dictionary's message; kListTrouble.
int dictionary_failed(const PipeSession& session, FdWriter& out,
                      std::FILE* err) {
  out.flush();
  session.lookup->tell_failure(err);
  return kListTrouble;
}

}  // namespace

std::string_view pipe_version_line() { return kVersionLine; }

int run_pipe_protocol(const PipeSession& session, int in_fd, int out_fd,
                      std::FILE* err) {
  return run_pipe_protocol(session, &read_fd, &in_fd, out_fd, err);
}

int run_pipe_protocol(const PipeSession& session, ByteReader::ReadFunction read,
                      void* context, int out_fd, std::FILE* err) {
  FdWriter out(out_fd);
  Protocol protocol(session, out, err);
  out.put(kVersionLine);
  static unsigned char block[kIoBlockSize];
  // A line that runs across blocks, put together.
  ByteBuffer partial;
  bool trouble = false;
  bool line_cut = false;
  for (;;) {
    // Everything answered is written out before more input is waited for.
    if (!out.flush()) break;
    const long n = read(context, block, sizeof block);
    if (n < 0) {
      std::fprintf(err, "spellcheck-list: %s: %s\n", "(standard input)",
                   std::strerror(errno));
      trouble = true;
      break;
    }
    if (n == 0) break;
    // The lookups read the mapped dictionary: one that is cut short under
    // them ends the session with its message.
    const bool read_through = session.lookup->guard([&] {
      for_each_line_piece(
          {reinterpret_cast<const char*>(block), static_cast<std::size_t>(n)},
          [&](std::string_view piece, bool ends_line) {
            if (ends_line && partial.size() == 0) {
              protocol.take_line(piece);
            } else if (!partial.append(piece.data(), piece.size())) {
              // The line cannot be held whole: it is answered as two.
              protocol.take_line(partial.view());
              partial.clear();
              protocol.take_line(piece);
              line_cut = true;
            } else if (ends_line) {
              protocol.take_line(partial.view());
              partial.clear();
            }
            return true;
          });
    });
    if (!read_through) return dictionary_failed(session, out, err);
  }
  if (partial.size() > 0 && !out.failed() &&
      !session.lookup->guard([&] { protocol.take_line(partial.view()); })) {
    return dictionary_failed(session, out, err);
  }
  if (!out.flush()) {
    std::fprintf(err, "spellcheck-list: write error: %s\n",
                 std::strerror(out.error()));
    return kListTrouble;
  }
  if (line_cut) {
    std::fputs(
        "spellcheck-list: memory exhausted: a long line answered in pieces\n",
        err);
  }
  if (protocol.field_cut()) {
    std::fputs(
        "spellcheck-list: memory exhausted: a run of text without white space "
        "was checked in parts\n",
        err);
  }
  if (protocol.suggestion_indexes_short() && !protocol.suggestions_short()) {
    // After the session, as every message: the answers were whole.
    std::fputs(
        "spellcheck-list: memory short: suggestions without their indexes\n",
        err);
  }
  if (protocol.suggestions_short()) {
    std::fputs(
        "spellcheck-list: memory exhausted: words answered without "
        "suggestions\n",
        err);
  }
  if (protocol.line_as_text()) {
    std::fputs(
        "spellcheck-list: memory exhausted: a line read as text, not in its "
        "mode\n",
        err);
  }
  return trouble || line_cut || protocol.memory_short() ||
                 protocol.suggestions_short() || protocol.field_cut() ||
                 protocol.line_as_text()
             ? kListTrouble
             : kListNoneFound;
}
