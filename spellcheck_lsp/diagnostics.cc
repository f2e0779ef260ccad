/*
 * Finds a document's unknown words and reports them to the editor in two separate steps.
 * check_document refills doc->unknown and clears the dirty mark; publish_diagnostics only reads
 * that result, so it must come after a check to show the current text. Both work in byte offsets
 * until a PositionCursor turns them into lines and characters for make_range, which the code
 * actions share.
 */
#include "spellcheck_lsp/diagnostics.h"

#include <cstdio>
#include <string_view>

#include "spellcheck_list/document_check.h"
#include "spellcheck_lsp/json_message.h"

namespace {

// The longest start of a word that a message shows.
constexpr int kShownBytes = 64;

// The diagnostic of `word` of `text` at `range` (taken).
cJSON* make_diagnostic(std::string_view text, const UnknownWord& word,
                       cJSON* range, int severity) {
  // The range becomes part of the diagnostic and is freed with it, so the caller must not delete
  // it.
  cJSON* diagnostic = cJSON_CreateObject();
  cJSON_AddItemToObject(diagnostic, "range", range);
  cJSON_AddNumberToObject(diagnostic, "severity", severity);
  cJSON_AddStringToObject(diagnostic, "source", "spellcheck");
  // A word longer than any in a dictionary is shown by its start.
  char message[sizeof "Unknown word: " + kShownBytes + 3];
  // The buffer fits the longest case exactly: 14 bytes of prefix, 64 of the word, 3 dots and the
  // ending null make 82. A word of 70 bytes shows its first 64 and the dots; one of 64 is shown
  // whole.
  const bool cut = word.size > kShownBytes;
  const int shown = cut ? kShownBytes : static_cast<int>(word.size);
  std::snprintf(message, sizeof message, "Unknown word: %.*s%s", shown,
                text.data() + word.offset, cut ? "..." : "");
  cJSON_AddStringToObject(diagnostic, "message", message);
  return diagnostic;
}

}  // namespace

void check_document(Document* doc, Lexicon& lexicon, const DocumentLists& lists,
                    bool strict, ServerOutput& output) {
  // Not set again below, so a check that falls short also counts as done and is not repeated on
  // account of this mark.
  doc->dirty = false;
  // The personal list, the project's lists, then those of the folders.
  const AcceptedChain project{lists.project, lists.folders};
  // The chain is built from its tail, and a null list is left out instead of linked. With only a
  // personal list and folders, personal points straight to the folders. The links live on this
  // stack frame, so nothing may keep them after the call.
  const AcceptedChain* below =
      lists.project != nullptr ? &project : lists.folders;
  const AcceptedChain personal{lists.personal, below};
  const KnownWords known{lexicon.dictionary, &lexicon.accepted,
                         lists.personal != nullptr ? &personal : below,
                         &lexicon.code_words};
  CheckSettings check;
  check.strict = strict;
  check.name = doc->mode_name;
  check.forced_mode = doc->forced_mode;
  check.most_words = kMostDiagnostics;
  const DictBytes& words = lexicon.dictionary.words();
  // The search runs before the two marks are read, as && demands, so they tell of this pass. A
  // false return with neither mark set is not logged here.
  if (!find_unknown_words(doc->text.text(), check, known, &doc->unknown,
                          output.log_stream()) &&
      (words.changed() || words.read_error() != 0)) {
    lexicon.dictionary.tell_failure(output.log_stream());
  }
  if (doc->unknown.memory_short()) {
    output.log("memory short: %s: some unknown words are not shown", doc->uri);
  }
}

cJSON* make_range(TextPosition start, TextPosition end) {
  cJSON* range = cJSON_CreateObject();
  cJSON* from = cJSON_AddObjectToObject(range, "start");
  // cJSON holds numbers as doubles, which are exact for whole numbers up to 2^53.
  cJSON_AddNumberToObject(from, "line", static_cast<double>(start.line));
  cJSON_AddNumberToObject(from, "character",
                          static_cast<double>(start.character));
  cJSON* to = cJSON_AddObjectToObject(range, "end");
  cJSON_AddNumberToObject(to, "line", static_cast<double>(end.line));
  cJSON_AddNumberToObject(to, "character", static_cast<double>(end.character));
  return range;
}

void publish_diagnostics(const Document& doc, PositionEncoding encoding,
                         int severity, bool clear, ServerOutput& output) {
  // The refusal mark stays set until cleared, and print_json gives nothing while it is set; an
  // earlier shortage must not hold back this message.
  clear_json_refusal();
  cJSON* params = cJSON_CreateObject();
  cJSON_AddStringToObject(params, "uri", doc.uri);
  // A clearing message tells of no particular text, so it carries no version.
  if (doc.has_version && !clear) {
    cJSON_AddNumberToObject(params, "version",
                            static_cast<double>(doc.version));
  }
  // Added even when it stays empty: the client replaces its old diagnostics with this list, so an
  // empty one removes them.
  cJSON* list = cJSON_AddArrayToObject(params, "diagnostics");
  if (!clear) {
    const std::string_view text = doc.text.text();
    PositionCursor cursor(text, encoding);
    for (std::size_t i = 0; i < doc.unknown.size(); ++i) {
      const UnknownWord& word = doc.unknown[i];
      // Start before end, word after word, so the cursor is asked for offsets in text order.
      const TextPosition start = cursor.position_of(word.offset);
      const TextPosition end = cursor.position_of(word.offset + word.size);
      cJSON_AddItemToArray(
          list, make_diagnostic(text, word, make_range(start, end), severity));
    }
  }
  output.send_notification("textDocument/publishDiagnostics", params);
}
