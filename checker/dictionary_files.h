// The checker's two files: the dictionary `dict`, a sorted word list that
// the user supplies, and the index `dictdx`, which the checker writes from
// `dict` when it finds none and reads on every later run.
//
// `dictdx` format (DO NOT CHANGE: both checker programs and every index
// already written depend on it): one line per sampled dictionary word, in
// dictionary order: the word, one blank, its byte offset in `dict` in
// lower-case hexadecimal without leading zeros, and a line feed ("%s %lx\n").
//
// These operations print nothing and end nothing: they tell the caller in
// an IndexReport what happened, and the caller decides what to say.
#ifndef CHECKER_DICTIONARY_FILES_H_
#define CHECKER_DICTIONARY_FILES_H_

#include <cstdint>

#include "base/fd_writer.h"
#include "checker/dict_bytes.h"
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
  const char* dict_path = "dict";
  // nullptr: the index is built in memory only, and no file is read or
  // written.
  const char* index_path = "dictdx";
  // When the index has to be built and no index file can be created at
  // all (neither a temporary file beside it nor the file itself): false
  // stops before `dict` is read, with index_unopened set; true builds the
  // index in memory only, with index_unopened and index_unwritten set.
  bool build_without_file = false;
};

struct IndexReport {
  // `dict` could not be opened (dict_errno says why): nothing else was
  // done and the table is empty.
  bool dict_unopened = false;
  int dict_errno = 0;
  // `dict` could not be read through (DictBytes::read_error() and
  // changed() say why): no index was saved from what was read.
  bool dict_failed = false;
  // The index was built from `dict`, since the index file could not be
  // opened for reading or did not match `dict`; false when it was loaded
  // from that file.
  bool built = false;
  // The index file was read but a line of it does not name the `dict` word
  // at its offset (see load_index): it was built anew.
  bool mismatch = false;
  // Building: no index file could be created (index_errno says why).
  bool index_unopened = false;
  // Building: the index file was not written (index_errno or refusal says
  // why); the index in memory is complete nevertheless, and any previous
  // index file is left as it was (none is left half-written).
  bool index_unwritten = false;
  int index_errno = 0;
  IndexRefusal refusal = IndexRefusal::kErrno;
  // Loading: 1 when the table refused an entry (full, or no memory for the
  // copy) and loading stopped there; otherwise 0.
  int load_refused = 0;
  // Building: how many sampled words the table refused (each one is still
  // written to the index file).
  std::int64_t build_refused = 0;
  // Building: the first dictionary word that sorts before the word in
  // front of it, if any: its line (counted from 1) and where the two words
  // stand in `dict` (read them with DictBytes::read_at).
  bool out_of_order = false;
  std::int64_t out_of_order_line = 0;
  std::uint64_t word_offset = 0;
  std::uint64_t word_size = 0;
  std::uint64_t previous_offset = 0;
  std::uint64_t previous_size = 0;
};

// Opens `dict` as parts.dict and fills the index region of parts.table, from
// the index file or, when that cannot be opened for reading, by
// build_index. Returns false when `dict` could not be opened or read
// through or no index could be had (report->dict_unopened, dict_failed, or
// index_unopened without build_without_file); true otherwise, whatever
// else the report says.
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
bool load_index(const IndexParts& parts, const IndexOptions& options,
                IndexReport* report);

// For a caller that chooses where the index lies and how it is sampled:
// the steps of load_index one by one, on a parts.dict already open.
//
// Loads the index file `index_path` into parts.table, every line checked
// against parts.dict as load_index checks it. kLoaded: it matched (with
// report->load_refused set when the table refused a line and loading
// stopped there); kMismatch: a line failed, and the table's index region
// is empty again; kUnopened: the file could not be opened for reading
// (report->index_errno says why); kDictFailed: the dictionary could not be
// read on (report->dict_failed).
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
// *report the first word that sorts before the one in front of it
// (out_of_order and its fields). Returns false when the dictionary could
// not be read through (report->dict_failed).
bool survey_dictionary(DictBytes& dict, TokenFunction each, void* context,
                       std::int64_t* words, IndexReport* report);

// Builds the index from the open dictionary stream: writes the index file
// `options.index_path` and adds an index entry for every sampled word. The
// file is written unnamed in the index's directory (O_TMPFILE) and given
// its name once complete, or through a named temporary file that a signal
// which ends the run removes, or in place where no file can be made beside
// it. A symbolic link, a directory or another file that is not regular of
// that name is never written (nor what a link leads to), and neither is
// an existing index file that could not be opened for writing: its owner
// and mode stay as they were. A file that replaces an existing one gets
// its mode. Returns false when no index file could be created and
// options.build_without_file is false; then nothing was read.
bool build_index(const IndexParts& parts, const IndexOptions& options,
                 IndexReport* report);

// 1 when word number `count` (counted from 1) is sampled, -1 when not.
int is_sampled(std::int64_t count, std::int16_t interval);

#endif  // CHECKER_DICTIONARY_FILES_H_
