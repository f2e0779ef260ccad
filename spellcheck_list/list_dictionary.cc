#include "spellcheck_list/list_dictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/byte_buffer.h"
#include "base/byte_reader.h"
#include "base/fd_writer.h"
#include "checker/dict_tokens.h"
#include "checker/dictionary_files.h"
#include "checker/index_writer.h"
#include "spellcheck/checker_config.h"
#include "spellcheck_list/case_rules.h"
#include "spellcheck_list/index_cache.h"
#include "spellcheck_list/list_report.h"

const char kDefaultDictionary[] = SPELLTOOLS_DEFAULT_DICT;

const char* find_dictionary(const char* given) {
  if (given != nullptr) return given;
  // Only a regular file (or a link to one) is taken for `dict`: a folder
  // or a device of that name in the current directory is not a
  // dictionary. One that is there but cannot be read is still the one
  // meant, and its error is told.
  struct stat st;
  if (stat("dict", &st) == 0 && S_ISREG(st.st_mode)) return "dict";
  const char* named = std::getenv("SPELLCHECK_DICT");
  if (named != nullptr && *named != '\0') return named;
  return kDefaultDictionary;
}

// The result is either `name` itself, with *owned left null, or the malloc'ed path that *owned
// also holds. The caller can therefore free *owned in every case, and must not free the result.
const char* named_dictionary(const char* name, char** owned) {
  *owned = nullptr;
  if (std::strchr(name, '/') != nullptr || access(name, F_OK) == 0) {
    return name;
  }
  const char* slash = std::strrchr(kDefaultDictionary, '/');
  // The directory part keeps its slash. With a default of "/a/b.dict" the slash is at index 2, so
  // dir is 3 and the name "fr" becomes "/a/fr.dict".
  const std::size_t dir =
      slash != nullptr
          ? static_cast<std::size_t>(slash - kDefaultDictionary) + 1
          : 0;
  const std::size_t length = std::strlen(name);
  static constexpr char kSuffix[] = ".dict";
  // The length test comes first so that a name shorter than the five characters of ".dict" is
  // never compared from before its start.
  const bool has_suffix =
      length >= sizeof kSuffix - 1 &&
      std::strcmp(name + length - (sizeof kSuffix - 1), kSuffix) == 0;
  // sizeof kSuffix is 6, its terminating zero included, so "fr" after "/a/" takes 3 + 2 + 6 = 11
  // bytes. A name that already has the suffix leaves five of them unused.
  char* path = static_cast<char*>(std::malloc(dir + length + sizeof kSuffix));
  if (path == nullptr) return nullptr;
  std::memcpy(path, kDefaultDictionary, dir);
  std::memcpy(path + dir, name, length);
  // Either source brings the terminating zero along: one byte of "" or all six of kSuffix.
  std::memcpy(path + dir + length, has_suffix ? "" : kSuffix,
              has_suffix ? 1 : sizeof kSuffix);
  *owned = path;
  return path;
}

namespace {

// The first line of a dictionary's survey file, and the most bytes read of
// one.
constexpr char kSurveyMagic[] = "spelltools-survey 1";
constexpr std::size_t kMaxSurveyBytes = std::size_t{64} << 20;
// The fewest words of a dictionary whose survey is kept.
constexpr std::int64_t kSurveyKeptFrom = 20000;

// Writes the `size` bytes of the dictionary at `offset` to `err`.
void write_dict_bytes(DictBytes& dict, std::uint64_t offset, std::uint64_t size,
                      std::FILE* err) {
  dict.for_each_piece(offset, size, [&](std::string_view piece) {
    std::fwrite(piece.data(), 1, piece.size(), err);
    return true;
  });
}

}  // namespace

ListDictionary::ListDictionary() : table_(kSpellcheckConfig.capacity) {}

ListDictionary::~ListDictionary() = default;

bool ListDictionary::open(const char* dict_path, bool case_rules,
                          std::FILE* err) {
  dict_path_ = dict_path;
  case_rules_ = case_rules;
  const Status opened = dict_.open(dict_path);
  if (!opened.ok()) {
    if (!dict_.intact()) {
      tell_failure(err);
    } else {
      report(err, dict_path, opened.code());
    }
    return false;
  }
  // What a read of the whole dictionary finds is kept in the cache folder
  // beside its index, for as long as the file is the same (its size, and
  // the times of its last change, which every write sets).
  struct stat st;
  char* survey_path = nullptr;
  bool save = false;
  if (dict_.regular() && stat(dict_path, &st) == 0) {
    survey_path = cache_file_path(st.st_dev, st.st_ino, ".survey");
  }
  if (survey_path == nullptr || !load_survey(survey_path, st)) {
    if (!survey_dictionary(dict_, &survey_word, this, &words_, &order_)) {
      std::free(survey_path);
      tell_failure(err);
      return false;
    }
    end_group();
    // Kept for a dictionary whose survey takes a while (some 3 ms for
    // 90,000 words), sorted, once the run has read it whole.
    save = survey_path != nullptr && order_.unsorted.line == 0 &&
           !case_short_ && words_ >= kSurveyKeptFrom;
  }
  if (order_.unsorted.line != 0) {
    // Its order cannot be relied on: every word is held and looked up as
    // one of a set.
    unsorted_ = true;
    IndexReport again;
    std::int64_t words;
    if (!survey_dictionary(dict_, &add_unsorted_word, this, &words, &again)) {
      std::free(survey_path);
      tell_failure(err);
      return false;
    }
  }
  if (!load_or_build_index(words_)) {
    std::free(survey_path);
    tell_failure(err);
    return false;
  }
  if (!table_.make_unknown_hash()) {
    // No room for the hash of the unknown words: every one would be
    // looked for again, and a text would take minutes. Refused, as a
    // dictionary that cannot be read.
    std::free(survey_path);
    std::fprintf(err,
                 "%s: %s: memory exhausted: the dictionary's "
                 "index and tables cannot be held\n",
                 message_name(), dict_path);
    return false;
  }
  if (save) save_survey(survey_path, st);
  std::free(survey_path);
  return true;
}

namespace {

// What tells that the dictionary is the one surveyed: its size and the
// times of its last change, in nanoseconds.
void write_stamp(const struct stat& st, FdWriter* out) {
  const std::uint64_t fields[] = {
      static_cast<std::uint64_t>(st.st_size),
      static_cast<std::uint64_t>(st.st_mtim.tv_sec),
      static_cast<std::uint64_t>(st.st_mtim.tv_nsec),
      static_cast<std::uint64_t>(st.st_ctim.tv_sec),
      static_cast<std::uint64_t>(st.st_ctim.tv_nsec)};
  for (const std::uint64_t f : fields) {
    out->put(' ');
    out->put_number(f);
  }
}

// Reads a decimal number at text[*at], and the blank after it.
bool read_number(std::string_view text, std::size_t* at, std::uint64_t* n) {
  std::size_t i = *at;
  std::uint64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    ++i;
  }
  if (i == *at) return false;
  *n = value;
  *at = i < text.size() && text[i] == ' ' ? i + 1 : i;
  return true;
}

}  // namespace

// The file: the first line `MAGIC SIZE MTIME MTIME_NS CTIME CTIME_NS WORDS`;
// then a line `L WORD` for each spelling of the dictionary with a capital,
// L 1 when the dictionary holds the word in lower case too; then ".".
bool ListDictionary::load_survey(const char* path, const struct stat& st) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat own;
  char* bytes = nullptr;
  std::size_t size = 0;
  if (fstat(fd, &own) == 0 && S_ISREG(own.st_mode) &&
      static_cast<std::uint64_t>(own.st_size) <= kMaxSurveyBytes) {
    size = static_cast<std::size_t>(own.st_size);
    bytes = static_cast<char*>(std::malloc(size + 1));
  }
  bool read = bytes != nullptr;
  for (std::size_t got = 0; read && got < size;) {
    const long n = read_retrying(fd, bytes + got, size - got);
    if (n <= 0) read = false;
    got += n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  close(fd);
  if (!read) {
    std::free(bytes);
    return false;
  }
  const std::string_view text(bytes, size);
  std::size_t at = sizeof kSurveyMagic;
  std::uint64_t stamp[6];
  bool ok = text.size() > at &&
            std::memcmp(text.data(), kSurveyMagic, at - 1) == 0 &&
            text[at - 1] == ' ';
  for (std::uint64_t& f : stamp) ok = ok && read_number(text, &at, &f);
  ok = ok && stamp[0] == static_cast<std::uint64_t>(st.st_size) &&
       stamp[1] == static_cast<std::uint64_t>(st.st_mtim.tv_sec) &&
       stamp[2] == static_cast<std::uint64_t>(st.st_mtim.tv_nsec) &&
       stamp[3] == static_cast<std::uint64_t>(st.st_ctim.tv_sec) &&
       stamp[4] == static_cast<std::uint64_t>(st.st_ctim.tv_nsec) &&
       at < text.size() && text[at] == '\n';
  // Every line checked before any is taken; the last is ".", so that a
  // file cut short is no survey.
  ok = ok && size >= 2 && text[size - 2] == '.' &&
       (size == at + 3 || text[size - 3] == '\n');
  const std::size_t lines_end = size - 2;
  for (int pass = 0; ok && pass < 2; ++pass) {
    for (std::size_t line = at + 1; ok && line < lines_end;) {
      const std::size_t end = text.find('\n', line);
      if (end == std::string_view::npos || end < line + 3 ||
          end - line - 2 > static_cast<std::size_t>(kMaxWord) ||
          text[line + 1] != ' ' || (text[line] != '0' && text[line] != '1')) {
        ok = false;
        break;
      }
      const std::string_view word(text.data() + line + 2, end - line - 2);
      if (pass == 1 &&
          (forms_.insert(word) == UniqueWords::kNoMemory ||
           (text[line] == '1' &&
            capitals_and_lower_.insert(word) == UniqueWords::kNoMemory))) {
        case_short_ = true;
      }
      line = end + 1;
    }
  }
  std::free(bytes);
  if (!ok) return false;
  words_ = static_cast<std::int64_t>(stamp[5]);
  return true;
}

void ListDictionary::save_survey(const char* path,
                                 const struct stat& st) const {
  // Written as the index is (never half, nothing left by a signal).
  IndexTarget target;
  IndexRefusal refusal;
  if (!open_index_target(path, &target, &refusal).ok()) return;
  FdWriter out(target.fd);
  out.put(kSurveyMagic);
  write_stamp(st, &out);
  out.put(' ');
  out.put_number(static_cast<std::uint64_t>(words_));
  out.put('\n');
  forms_.for_each([&](std::string_view word) {
    out.put(capitals_and_lower_.contains(word) ? "1 " : "0 ");
    out.put(word);
    out.put('\n');
  });
  out.put(".\n");
  // Not written is no harm: the next run surveys anew.
  (void)close_index_target(&target, &out, true);
}

void ListDictionary::survey_word(void* self, const DictToken& token,
                                 int order) {
  auto& d = *static_cast<ListDictionary*>(self);
  const std::string_view word = token.word;
  // A word that no word of the text can match plays no part.
  if (token.cut || word.empty() || word.size() > sizeof d.group_word_) return;
  // In a sorted dictionary the words that differ in case alone stand
  // together.
  if (order != 0 || d.group_size_ == 0) {
    d.end_group();
    std::memcpy(d.group_word_, word.data(), word.size());
    d.group_size_ = word.size();
  }
  if (has_capital(word)) {
    d.group_capital_ = true;
    if (d.forms_.insert(word) == UniqueWords::kNoMemory) d.case_short_ = true;
  } else {
    d.group_lower_ = true;
  }
}

void ListDictionary::end_group() {
  if (group_size_ > 0 && group_capital_) {
    const std::string_view word(group_word_, group_size_);
    if (group_lower_ &&
        capitals_and_lower_.insert(word) == UniqueWords::kNoMemory) {
      case_short_ = true;
    }
  }
  group_size_ = 0;
  group_capital_ = false;
  group_lower_ = false;
}

void ListDictionary::add_unsorted_word(void* self, const DictToken& token,
                                       int order) {
  (void)order;
  auto& d = *static_cast<ListDictionary*>(self);
  const std::string_view word = token.word;
  if (token.cut || word.empty() ||
      word.size() > static_cast<std::size_t>(kMaxWord)) {
    return;
  }
  // Without room for every word, the lookup goes by the order after all.
  if (d.all_words_.insert(word) == UniqueWords::kNoMemory) d.unsorted_ = false;
  // Out of order, the spellings of a word need not stand together.
  if (d.case_rules_ && !has_capital(word) && d.forms_.contains_folded(word) &&
      d.capitals_and_lower_.insert(word) == UniqueWords::kNoMemory) {
    d.case_short_ = true;
  }
}

bool ListDictionary::load_or_build_index(std::int64_t words) {
  // The interval only matters for building: an index file names its
  // words.
  IndexParts parts{table_, dict_, kSpellcheckConfig.sample_interval};
  IndexReport result;
  char* cache = nullptr;
  if (dict_.regular()) {
    const std::size_t length = std::strlen(dict_path_);
    char* beside = static_cast<char*>(std::malloc(length + 3));
    if (beside != nullptr) {
      std::memcpy(beside, dict_path_, length);
      std::memcpy(beside + length, "dx", 3);
      const IndexFileResult loaded = load_index_file(parts, beside, &result);
      std::free(beside);
      if (loaded == IndexFileResult::kDictFailed) return false;
      // One that does not fit the table is passed over, never rewritten.
      if (loaded == IndexFileResult::kLoaded && result.load_refused == 0) {
        return true;
      }
      table_.clear_index();
    }
    struct stat st;
    if (stat(dict_path_, &st) == 0) {
      cache = index_cache_path(st.st_dev, st.st_ino);
    }
    if (cache != nullptr) {
      result = IndexReport();
      const IndexFileResult loaded = load_index_file(parts, cache, &result);
      if (loaded == IndexFileResult::kDictFailed) {
        std::free(cache);
        return false;
      }
      if (loaded == IndexFileResult::kLoaded && result.load_refused == 0) {
        std::free(cache);
        return true;
      }
      table_.clear_index();
    }
  }
  // Sampled so that the index takes at most half the table, the other half
  // left for the unknown words of the run; never closer than spellcheck
  // samples.
  const std::int64_t room = kSpellcheckConfig.capacity / 2;
  std::int64_t interval = (words + room - 1) / room;
  if (interval < kSpellcheckConfig.sample_interval) {
    interval = kSpellcheckConfig.sample_interval;
  }
  if (interval > INT16_MAX) interval = INT16_MAX;
  parts.sample_interval = static_cast<std::int16_t>(interval);
  IndexOptions options;
  options.dict_path = dict_path_;
  // Without a cache file the index is kept in memory, silently.
  options.index_path = cache;
  options.build_without_file = true;
  result = IndexReport();
  // Only a dictionary that could not be read through fails it here (the
  // index is built in memory where no file can be written).
  const Status built = build_index(parts, options, &result);
  std::free(cache);
  return built.ok() || dict_.intact();
}

void ListDictionary::tell_notes(std::FILE* err) {
  dict_.guard([&] {
    if (order_.unsorted.line != 0) {
      std::fprintf(err, "spellcheck-list: %s:%lld: ", dict_path_,
                   static_cast<long long>(order_.unsorted.line));
      write_dict_bytes(dict_, order_.unsorted.word_offset,
                       order_.unsorted.word_size, err);
      std::fputs(" sorts before ", err);
      write_dict_bytes(dict_, order_.unsorted.previous_offset,
                       order_.unsorted.previous_size, err);
      std::fputs("; looked up unsorted (dictsort -u makes it sorted)\n", err);
    }
  });
  if (words_ == 0) {
    std::fprintf(err, "spellcheck-list: %s: the dictionary holds no words\n",
                 dict_path_);
  }
}

int ListDictionary::case_answer(std::string_view word) const {
  const WordCase typed = word_case(word);
  if (typed == WordCase::kUpper) return 1;
  const bool lower_entry =
      !forms_.contains_folded(word) || capitals_and_lower_.contains(word);
  const bool exact_entry = typed != WordCase::kLower && forms_.contains(word);
  return case_accepts(typed, lower_entry, exact_entry) ? 1 : -1;
}

int ListDictionary::check_word(const FoldedWord& word) {
  int answer = unsorted_ ? (all_words_.contains(word.original) ? 1 : -1)
                         : table_.check_word(dict_, word);
  // Nothing is listed from a dictionary that could not be read on.
  if (!dict_.intact()) return 1;
  if (answer == 1 && case_rules_ && !case_short_) {
    answer = case_answer(word.original);
  }
  return answer;
}

bool ListDictionary::guarded(void (*fn)(void*), void* context) {
  return dict_.guarded(fn, context);
}

void ListDictionary::tell_failure(std::FILE* err) {
  if (dict_.read_error() != 0) {
    report(err, dict_path_, dict_.read_error());
  } else {
    std::fprintf(err, "%s: %s changed while it was read\n", message_name(),
                 dict_path_);
  }
}

void ListDictionary::prefetch(const FoldedWord& word) { table_.prefetch(word); }
