#include "spellcheck_list/list_dictionary.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/byte_buffer.h"
#include "checker/dict_tokens.h"
#include "checker/dictionary_files.h"
#include "spellcheck/checker_config.h"
#include "spellcheck_list/list_report.h"

const char kDefaultDictionary[] = SPELLTOOLS_DEFAULT_DICT;

const char* find_dictionary(const char* given) {
  if (given != nullptr) return given;
  // A `dict` that is there but cannot be read is still the one meant, and
  // its error is told.
  if (access("dict", F_OK) == 0 || errno != ENOENT) return "dict";
  const char* named = std::getenv("SPELLCHECK_DICT");
  if (named != nullptr && *named != '\0') return named;
  return kDefaultDictionary;
}

const char* named_dictionary(const char* name, char** owned) {
  *owned = nullptr;
  if (std::strchr(name, '/') != nullptr || access(name, F_OK) == 0) {
    return name;
  }
  const char* slash = std::strrchr(kDefaultDictionary, '/');
  const std::size_t dir =
      slash != nullptr
          ? static_cast<std::size_t>(slash - kDefaultDictionary) + 1
          : 0;
  const std::size_t length = std::strlen(name);
  static constexpr char kSuffix[] = ".dict";
  const bool has_suffix =
      length >= sizeof kSuffix - 1 &&
      std::strcmp(name + length - (sizeof kSuffix - 1), kSuffix) == 0;
  char* path = static_cast<char*>(std::malloc(dir + length + sizeof kSuffix));
  if (path == nullptr) return nullptr;
  std::memcpy(path, kDefaultDictionary, dir);
  std::memcpy(path + dir, name, length);
  std::memcpy(path + dir + length, has_suffix ? "" : kSuffix,
              has_suffix ? 1 : sizeof kSuffix);
  *owned = path;
  return path;
}

namespace {

// Appends the `size` bytes of the dictionary at `offset` to *text; false
// when memory is short. Reads the mapping: called under its guard.
bool copy_dict_bytes(DictBytes& dict, std::uint64_t offset, std::uint64_t size,
                     ByteBuffer* text) {
  bool held = true;
  dict.for_each_piece(offset, size, [&](std::string_view piece) {
    held = text->append(piece.data(), piece.size());
    return held;
  });
  return held;
}

}  // namespace

ListDictionary::ListDictionary() : table_(kSpellcheckConfig.capacity) {}

ListDictionary::~ListDictionary() { std::free(index_path_); }

bool ListDictionary::open(const char* dict_path, std::FILE* err) {
  const std::size_t length = std::strlen(dict_path);
  index_path_ = static_cast<char*>(std::malloc(length + 3));
  if (index_path_ == nullptr) {
    report(err, dict_path, ENOMEM);
    return false;
  }
  std::memcpy(index_path_, dict_path, length);
  std::memcpy(index_path_ + length, "dx", 3);

  IndexOptions options;
  options.dict_path = dict_path;
  options.index_path = index_path_;
  // A dictionary in a directory that cannot be written still serves.
  options.build_without_file = true;
  IndexReport result;
  const IndexParts parts{table_, dict_, kSpellcheckConfig.sample_interval};
  dict_path_ = dict_path;
  const Status loaded = load_index(parts, options, &result);
  if (!loaded.ok()) {
    if (!result.index_failed && !dict_.intact()) {
      tell_failure(err);
      return false;
    }
    report(err, result.index_failed ? index_path_ : dict_path, loaded.code());
    return false;
  }
  if (result.mismatch) {
    std::fprintf(err,
                 "spellcheck-list: %s does not match %s: index built anew\n",
                 index_path_, dict_path);
  }
  if (!result.index_write.ok() &&
      (!result.index_unopened || result.refusal != IndexRefusal::kErrno)) {
    // Written in part and then refused (a full disk), or a name that is
    // never written through: the run goes on with the index in memory,
    // but the user should know that every run will build it again. (Where
    // the directory cannot be written, building in memory is the way.)
    const char* reason = result.refusal == IndexRefusal::kSymbolicLink
                             ? "it is a symbolic link"
                         : result.refusal == IndexRefusal::kNotRegularFile
                             ? "it is not a regular file"
                             : std::strerror(result.index_write.code());
    std::fprintf(err, "spellcheck-list: %s: index not written: %s\n",
                 index_path_, reason);
  }
  if (result.load_refused) {
    std::fprintf(err,
                 "spellcheck-list: %s: index too long for the word table or "
                 "memory short: loading stopped\n",
                 index_path_);
  }
  if (result.build_refused > 0) {
    std::fprintf(err,
                 "spellcheck-list: %s: index too large for the word table or "
                 "memory short: %lld index words left out\n",
                 dict_path, static_cast<long long>(result.build_refused));
  }
  // The words of the message and the first word are read from the
  // mapping under its guard: a dictionary cut short meanwhile is told as
  // when it is cut while the text is checked.
  ByteBuffer word;
  ByteBuffer previous;
  bool copied = true;
  bool has_word = false;
  const bool read_through = dict_.guard([&] {
    if (result.unsorted.line != 0) {
      const UnsortedPair& pair = result.unsorted;
      copied =
          copy_dict_bytes(dict_, pair.word_offset, pair.word_size, &word) &&
          copy_dict_bytes(dict_, pair.previous_offset, pair.previous_size,
                          &previous);
    }
    std::uint64_t pos = 0;
    DictToken first;
    has_word = next_token(dict_, &pos, &first);
  });
  if (!read_through) {
    tell_failure(err);
    return false;
  }
  if (((result.load_refused || result.build_refused > 0) &&
       (table_.capacity() == 0 || table_.index_count() < table_.capacity())) ||
      !table_.make_unknown_hash()) {
    // Refused for want of memory, not for a full table: every lookup past
    // the index would read the dictionary from there on, or scan every
    // unknown word found before, and a text would take minutes. Refused,
    // as a dictionary that cannot be read.
    std::fprintf(err,
                 "spellcheck-list: %s: memory exhausted: the dictionary's "
                 "index and tables cannot be held\n",
                 dict_path);
    return false;
  }
  if (result.unsorted.line != 0) {
    std::fprintf(err, "%s:%lld: ", dict_path,
                 static_cast<long long>(result.unsorted.line));
    if (copied) {
      std::fwrite(word.view().data(), 1, word.size(), err);
      std::fputs(" sorts before ", err);
      std::fwrite(previous.view().data(), 1, previous.size(), err);
    } else {
      std::fputs("a word sorts before the word above it", err);
    }
    std::fputs("; sort it with dictsort\n", err);
  }
  if (!has_word) {
    std::fprintf(err, "spellcheck-list: %s: the dictionary holds no words\n",
                 dict_path);
  }
  return true;
}

int ListDictionary::check_word(const FoldedWord& word) {
  const int answer = table_.check_word(dict_, word);
  // Nothing is listed from a dictionary that could not be read on.
  return dict_.intact() ? answer : 1;
}

bool ListDictionary::guarded(void (*fn)(void*), void* context) {
  return dict_.guarded(fn, context);
}

void ListDictionary::tell_failure(std::FILE* err) {
  if (dict_.read_error() != 0) {
    report(err, dict_path_, dict_.read_error());
  } else {
    std::fprintf(err, "spellcheck-list: %s changed while it was read\n",
                 dict_path_);
  }
}

void ListDictionary::prefetch(const FoldedWord& word) { table_.prefetch(word); }
