// The checker's two files: the dictionary `dict`, a sorted word list that
// the user supplies, and the index `dictdx`, which the checker writes from
// `dict` when it finds none and reads on every later run.
//
// `dictdx` format (DO NOT CHANGE: both checker programs and every index
// already written depend on it): one line per sampled dictionary word, in
// dictionary order: the word, one blank, its byte offset in `dict` in
// lower-case hexadecimal without leading zeros, and a line feed ("%s %lx\n").
//
// These operations print nothing and end nothing: they return a Status and
// tell the caller in an IndexReport what else happened, and the caller
// decides what to say.
#ifndef CHECKER_DICTIONARY_FILES_H_
#define CHECKER_DICTIONARY_FILES_H_

#include <cstdint>

#include "base/fd_writer.h"
#include "base/status.h"
#include "checker/dict_bytes.h"
#include "checker/dict_tokens.h"
#include "checker/index_writer.h"
#include "checker/word_table.h"

// What the index joins: the table that holds its entries, the open
// dictionary stream that their offsets point into, and which dictionary
// words are sampled (see is_sampled). The caller owns all of them.
struct IndexParts {
  WordTable& table;
  DictBytes& dict;
  std::int16_t sample_interval;
};

struct IndexOptions {
  // index_path nullptr: the index is built in memory only, and no file is
  // read or written.
  const char* dict_path = "dict";
  const char* index_path = "dictdx";
  // When the index has to be built and no index file can be created at
  // all (neither a temporary file beside it nor the file itself): false
  // stops before `dict` is read, with index_unopened set; true builds the
  // index in memory only, with index_unopened set and index_write failed.
  bool build_without_file = false;
};

// Two neighbouring words of `dict` in the wrong order: the later word's
// line (counted from 1) and where the two words stand in `dict` (read
// them with DictBytes::read_at).
struct UnsortedPair {
  std::int64_t line = 0;
  std::uint64_t word_offset = 0;
  std::uint64_t word_size = 0;
  std::uint64_t previous_offset = 0;
  std::uint64_t previous_size = 0;
};

// What load_index and build_index found and did, beside the status they
// return: the facts that the caller tells of.
struct IndexReport {
  // A failure is the index file's: none could be created (the status says
  // why). Otherwise a failure is `dict`'s: it could not be opened (the
  // status says why) or read through (DictBytes::intact() is false; its
  // read_error() and changed() say why), and no index was saved from what
  // was read.
  bool index_failed = false;
  // The index was built from `dict`, since the index file could not be
  // opened for reading or did not match `dict`; false when it was loaded
  // from that file.
  bool built = false;
  // The index file was read but a line of it does not name the `dict` word
  // at its offset (see load_index): it was built anew.
  bool mismatch = false;
  // Building: ok, or why the index file was not written (its code, or
  // `refusal` where no errno says it); the index in memory is complete
  // nevertheless, and any previous index file is left as it was (none is
  // left half-written).
  Status index_write;
  IndexRefusal refusal = IndexRefusal::kErrno;
  // Building: not even an index file could be created (index_write says
  // why), rather than one written and then refused.
  bool index_unopened = false;
  // Loading: the table refused an entry (full, or no memory for the copy)
  // and loading stopped there.
  bool load_refused = false;
  // Building: how many sampled words the table refused (each one is still
  // written to the index file).
  std::int64_t build_refused = 0;
  // Building: the first dictionary word that sorts before the word in
  // front of it; line 0 when there is none.
  UnsortedPair unsorted;
};

// Opens `dict` as parts.dict and fills the index region of parts.table, from
// the index file or, when that cannot be opened for reading, by
// build_index. Fails when `dict` could not be opened or read through or no
// index could be had (index_unopened without build_without_file); the
// report tells which, and what else happened.
//
// An index file is used only when every line that is loaded names the
// `dict` word found at its offset: the offset is 0 or has a white-space
// byte at it or just before it; the word read from it is the line's word
// as compare_words compares (a NUL byte ends both); the offsets do not
// descend, and the first line names the first word of `dict`; and a
// `dict` that holds a word has an index of at least one line. Reading
// stops at the first line that fails (a word longer than `dict`, an
// offset past its end), so that no index file, however long, can keep a
// run from going on; the index is then built anew as when there is no
// index file (report->mismatch), except that where the new file cannot be
// written the index is kept in memory. A `dict` that is not a regular
// file (a pipe, a device) has its index in memory only: no index file is
// read or written for it.
Status load_index(const IndexParts& parts, const IndexOptions& options,
                  IndexReport* report);

// Builds the index from the open dictionary stream: writes the index file
// `options.index_path` and adds an index entry for every sampled word. The
// file is written unnamed in the index's directory (O_TMPFILE) and given
// its name once complete, or through a named temporary file that a signal
// which ends the run removes, or in place where no file can be made beside
// it. A symbolic link, a directory or another file that is not regular of
// that name is never written (nor what a link leads to), and neither is
// an existing index file that could not be opened for writing: its owner
// and mode stay as they were. A file that replaces an existing one gets
// its mode. Fails when no index file could be created and
// options.build_without_file is false (then nothing was read), or when
// the dictionary could not be read through.
Status build_index(const IndexParts& parts, const IndexOptions& options,
                   IndexReport* report);

// For a caller that chooses where the index lies and how it is sampled:
// steps of load_index one by one, on a parts.dict already open.
//
// Loads the index file `index_path` into parts.table, every line checked
// against parts.dict as load_index checks it. kLoaded: it matched (with
// report->load_refused set when the table refused a line and loading
// stopped there); kMismatch: a line failed, and the table's index region
// is empty again; kUnopened: the file could not be opened for reading;
// kDictFailed: the dictionary could not be read on (parts.dict.intact() is
// false).
enum class IndexFileResult { kLoaded, kMismatch, kUnopened, kDictFailed };
IndexFileResult load_index_file(const IndexParts& parts, const char* index_path,
                                IndexReport* report);

// Receives each word of a dictionary read through by survey_dictionary, and
// `order`, how it compares with the word before it (compare_words; 0 for
// the first word).
using TokenFunction = void (*)(void* context, const DictToken& token,
                               int order);

// Reads the open dictionary through once, its reads guarded, handing every
// word to each(context, ...); sets *words to their number and records in
// report->unsorted the first word that sorts before the one in front of it.
// Returns false when the dictionary could not be read through.
bool survey_dictionary(DictBytes& dict, TokenFunction each, void* context,
                       std::int64_t* words, IndexReport* report);

// 1 when word number `count` (counted from 1) is sampled, -1 when not.
int is_sampled(std::int64_t count, std::int16_t interval);

#endif  // CHECKER_DICTIONARY_FILES_H_
