#include "checker/dictionary_files.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/byte_reader.h"
#include "base/fd_writer.h"
#include "checker/dict_tokens.h"
#include "checker/index_reader.h"
#include "checker/index_writer.h"
#include "checker/word_table.h"

namespace {

// Compares two words of `dict` as compare_words does, reading them from
// where they stand: for words longer than a token keeps.
int compare_stored(DictBytes& dict, std::uint64_t a, std::uint64_t a_size,
                   std::uint64_t b, std::uint64_t b_size) {
  std::uint64_t done = 0;
  const std::uint64_t common = a_size < b_size ? a_size : b_size;
  int r = 0;
  dict.for_each_piece(a, common, [&](std::string_view x) {
    char y[DictBytes::kPieceBytes];
    const std::size_t got_b = dict.read_at(b + done, y, x.size());
    const std::size_t got = x.size() < got_b ? x.size() : got_b;
    r = compare_words({x.data(), got}, {y, got});
    done += x.size();
    return r == 0 && got == x.size();
  });
  if (r != 0) return r;
  if (a_size == b_size) return 0;
  return a_size < b_size ? -1 : 1;
}

// Follows the dictionary's words in their order: compares each word with
// the one before it, and records in report->unsorted the first that sorts
// before it.
class OrderCheck {
 public:
  // Returns how `token` compares with the word before it (0 for the first
  // word, and for a word equal to the one before it as compare_words
  // compares).
  int next(DictBytes& dict, const DictToken& token, std::uint64_t line_feeds,
           IndexReport* report) {
    int r = 0;
    if (seen_) {
      // The first bytes decide; where they tie, the whole words.
      const std::string_view kept =
          token.word.substr(0, DictToken::kPrefixBytes);
      r = compare_words({previous_, previous_kept_}, kept);
      if (r == 0 &&
          (previous_cut_ || token.cut || kept.size() < token.word.size())) {
        r = compare_stored(dict, previous_start_, previous_size_, token.start,
                           token.word_size);
      }
      if (r > 0 && report->unsorted.line == 0) {
        report->unsorted = {static_cast<std::int64_t>(line_feeds) + 1,
                            token.start, token.word_size, previous_start_,
                            previous_size_};
      }
    }
    seen_ = true;
    previous_kept_ = token.word.size() < sizeof previous_ ? token.word.size()
                                                          : sizeof previous_;
    std::memcpy(previous_, token.word.data(), previous_kept_);
    previous_cut_ = token.cut || previous_kept_ < token.word.size();
    previous_start_ = token.start;
    previous_size_ = token.word_size;
    return r;
  }

 private:
  bool seen_ = false;
  // The word before: its first bytes as a token keeps them.
  char previous_[DictToken::kPrefixBytes];
  std::size_t previous_kept_ = 0;
  bool previous_cut_ = false;
  std::uint64_t previous_start_ = 0;
  std::uint64_t previous_size_ = 0;
};

// How build() may write the index file.
enum class BuildKind {
  kFirst,       // no index file could be read: a first run
  kAnew,        // the index file did not match `dict`: written if it can be
  kMemoryOnly,  // `dict` is not a regular file: no index file
};

Status build(const IndexParts& parts, const IndexOptions& options,
             BuildKind kind, IndexReport* report) {
  report->built = true;
  IndexTarget target;
  if (options.index_path == nullptr) kind = BuildKind::kMemoryOnly;
  if (kind != BuildKind::kMemoryOnly) {
    report->index_write =
        open_index_target(options.index_path, &target, &report->refusal);
  }
  if (!report->index_write.ok()) {
    if (kind == BuildKind::kFirst) {
      report->index_unopened = true;
      if (!options.build_without_file) {
        report->index_failed = true;
        return report->index_write;
      }
    }
  }
  FdWriter writer(target.fd);
  if (target.fd < 0) writer.fail(EBADF);

  DictBytes& dict = parts.dict;
  WordTable& table = parts.table;
  const std::int16_t interval = parts.sample_interval;
  std::int64_t count = 0;
  std::uint64_t pos = 0;
  std::uint64_t line_feeds = 0;
  DictToken token;
  OrderCheck order;
  dict.guard([&] {
    for (;;) {
      // The offset is taken in front of the white space before the word, so
      // that a read from it skips that white space and yields the word.
      const std::uint64_t offset = pos;
      if (!next_token(dict, &pos, &token, &line_feeds)) break;
      ++count;
      if (report->unsorted.line == 0)
        order.next(dict, token, line_feeds, report);
      if (is_sampled(count, interval) == 1) {
        // The line is written even when the table refuses the entry, so the
        // index file is always complete.
        int added;
        if (!token.cut) {
          // A token that begins with a NUL byte is the empty word: its
          // line holds the NUL byte, which the next run reads back as it,
          // where an empty word would leave the line without one.
          write_index_line(
              token.word.empty() ? std::string_view("", 1) : token.word, offset,
              &writer);
          added = table.add_index_entry(token.word, offset);
        } else {
          // A word longer than the dictionary's window is read whole.
          char* whole = static_cast<char*>(
              std::malloc(static_cast<std::size_t>(token.word_size)));
          if (whole != nullptr &&
              dict.read_at(token.start, whole,
                           static_cast<std::size_t>(token.word_size)) ==
                  token.word_size) {
            const std::string_view word(
                whole, static_cast<std::size_t>(token.word_size));
            write_index_line(word, offset, &writer);
            added = table.add_index_entry(word, offset);
          } else {
            // No memory for it: copied to the file piece by piece, and
            // refused as an entry whose copy cannot be had.
            dict.for_each_piece(token.start, token.word_size,
                                [&](std::string_view piece) {
                                  writer.put(piece);
                                  return true;
                                });
            // The line ends after the pieces as every index line does.
            write_index_line({}, offset, &writer);
            added = -1;
          }
          std::free(whole);
        }
        if (added == -1) ++report->build_refused;
      }
    }
  });
  // Nothing is saved from a dictionary that could not be read through.
  const bool intact = dict.intact();
  if (target.fd >= 0) {
    const Status closed = close_index_target(&target, &writer, intact);
    if (!closed.ok() && intact) {
      report->index_write = closed;
      report->refusal = IndexRefusal::kErrno;
    }
  }
  if (!intact) return Status::failed(dict.read_error());
  return Status();
}

}  // namespace

int is_sampled(std::int64_t count, std::int16_t interval) {
  if (interval == 1) return 1;
  if (interval != 0 && count % interval == 1) return 1;
  return -1;
}

Status build_index(const IndexParts& parts, const IndexOptions& options,
                   IndexReport* report) {
  return build(parts, options, BuildKind::kFirst, report);
}

Status load_index(const IndexParts& parts, const IndexOptions& options,
                  IndexReport* report) {
  *report = IndexReport();
  const Status opened = parts.dict.open(options.dict_path);
  if (!opened.ok()) return opened;
  if (!parts.dict.regular()) {
    return build(parts, options, BuildKind::kMemoryOnly, report);
  }
  bool regular = true;
  const int fd = open_index_file(options.index_path, &regular);
  if (fd < 0) return build(parts, options, BuildKind::kFirst, report);
  bool matches = false;
  {
    ByteReader index_stream(fd);
    ByteBuffer word;
    parts.dict.guard([&] {
      matches = load_index_lines(parts.table, parts.dict, index_stream, word,
                                 regular, &report->load_refused);
    });
  }
  close(fd);
  if (!parts.dict.intact()) return Status::failed(parts.dict.read_error());
  if (matches) return Status();
  // Built anew, exactly as without an index file.
  parts.table.clear_index();
  report->load_refused = false;
  report->mismatch = true;
  return build(parts, options, BuildKind::kAnew, report);
}

IndexFileResult load_index_file(const IndexParts& parts, const char* index_path,
                                IndexReport* report) {
  bool regular = true;
  const int fd = open_index_file(index_path, &regular);
  if (fd < 0) return IndexFileResult::kUnopened;
  bool matches = false;
  {
    ByteReader index_stream(fd);
    ByteBuffer word;
    parts.dict.guard([&] {
      matches = load_index_lines(parts.table, parts.dict, index_stream, word,
                                 regular, &report->load_refused);
    });
  }
  close(fd);
  if (!parts.dict.intact()) return IndexFileResult::kDictFailed;
  if (matches) return IndexFileResult::kLoaded;
  parts.table.clear_index();
  report->load_refused = false;
  return IndexFileResult::kMismatch;
}

bool survey_dictionary(DictBytes& dict, TokenFunction each, void* context,
                       std::int64_t* words, IndexReport* report) {
  *words = 0;
  std::uint64_t pos = 0;
  std::uint64_t line_feeds = 0;
  DictToken token;
  OrderCheck order;
  dict.guard([&] {
    while (next_token(dict, &pos, &token, &line_feeds)) {
      ++*words;
      each(context, token, order.next(dict, token, line_feeds, report));
    }
  });
  return dict.intact();
}
