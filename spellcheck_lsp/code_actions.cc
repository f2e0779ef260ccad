/*
 * Turns the unknown words already found in a document into cJSON quick fixes, and puts a chosen
 * word into a word list. code_actions_for walks doc.unknown, turns byte offsets into editor
 * positions and hands each word to add_word_actions, which adds the replacements first and the
 * additions after them. The cJSON calls are not checked here: once use_json_memory has installed
 * its hooks, a refused allocation shows in json_memory_refused. add_to_list stands apart from
 * this: it changes the list in memory first and then saves it.
 */
#include "spellcheck_lsp/code_actions.h"

#include <cstdio>
#include <cstdlib>

#include "checker/checker_limits.h"
#include "spellcheck_list/document_check.h"
#include "spellcheck_list/personal_list.h"
#include "spellcheck_list/word_suggestions.h"
#include "spellcheck_lsp/diagnostics.h"
#include "spellcheck_lsp/owned_text.h"

namespace {

// An unknown word of a document, with its range.
struct ActionWord {
  // A view into the document's text, so it holds only while that text stays unchanged.
  std::string_view typed;
  TextPosition start;
  TextPosition end;
};

// Adds "Replace with S" to `actions`: an edit of the word's range in the
// document `uri`.
void add_replacement(cJSON* actions, const char* uri, const ActionWord& word,
                     std::string_view replacement) {
  // sizeof counts the ending null, which leaves 32 bytes for the replacement. A longer one is cut
  // in the title only, since newText is made from the whole of it.
  char title[sizeof "Replace with " + 32];
  std::snprintf(title, sizeof title, "Replace with %.*s",
                static_cast<int>(replacement.size()), replacement.data());
  cJSON* action = cJSON_CreateObject();
  cJSON_AddStringToObject(action, "title", title);
  cJSON_AddStringToObject(action, "kind", "quickfix");
  cJSON* changes = cJSON_AddObjectToObject(
      cJSON_AddObjectToObject(action, "edit"), "changes");
  cJSON* edits = cJSON_AddArrayToObject(changes, uri);
  cJSON* edit = cJSON_CreateObject();
  cJSON_AddItemToObject(edit, "range", make_range(word.start, word.end));
  char* copy = copy_string(replacement);
  cJSON_AddItemToObject(edit, "newText",
                        cJSON_CreateString(copy != nullptr ? copy : ""));
  // A member that marks the tree cut short, so that it is not sent.
  if (copy == nullptr) cJSON_AddNullToObject(edit, "memory");
  std::free(copy);
  cJSON_AddItemToArray(edits, edit);
  cJSON_AddItemToArray(actions, action);
}

// Adds the action of the command `command` that adds `word` (`uri` after
// it when not null), titled by `title_format` with the word.
void add_addition(cJSON* actions, const char* title_format, const char* command,
                  const char* word, const char* uri) {
  // Sized by the longer of the two titles, again with 32 bytes for the word; the argument below
  // carries the word uncut.
  char title[sizeof "Add '' to the project's words" + 32];
  std::snprintf(title, sizeof title, title_format, word);
  cJSON* action = cJSON_CreateObject();
  cJSON_AddStringToObject(action, "title", title);
  cJSON_AddStringToObject(action, "kind", "quickfix");
  cJSON* call = cJSON_AddObjectToObject(action, "command");
  cJSON_AddStringToObject(call, "title", title);
  cJSON_AddStringToObject(call, "command", command);
  cJSON* arguments = cJSON_AddArrayToObject(call, "arguments");
  cJSON_AddItemToArray(arguments, cJSON_CreateString(word));
  if (uri != nullptr) cJSON_AddItemToArray(arguments, cJSON_CreateString(uri));
  cJSON_AddItemToArray(actions, action);
}

// Adds the actions of one word; false when memory is short.
bool add_word_actions(cJSON* actions, const Document& doc,
                      const ActionWord& word, Lexicon& lexicon, int suggestions,
                      SuggestionList* suggested) {
  WordSuggestions* suggester = suggestions_of(lexicon);
  // Without a suggester, or with a limit of 0, no replacement is looked for, but the additions
  // below are still offered.
  const int count =
      suggester == nullptr || suggestions == 0
          ? 0
          : suggester->suggest(word.typed, suggestions, suggested);
  for (int s = 0; s < count; ++s) {
    add_replacement(actions, doc.uri, word, (*suggested)[s]);
  }
  // The additions, for a word that can be a list's line.
  if (word.typed.size() > static_cast<std::size_t>(kMaxWord)) return true;
  // The view has no ending null, which both %s and cJSON_CreateString need. cJSON keeps copies of
  // its own, so the block can be freed once the actions are built.
  char* text = copy_string(word.typed);
  if (text == nullptr) return false;
  if (lexicon.personal_path != nullptr) {
    add_addition(actions, "Add '%s' to the personal list", kAddPersonal, text,
                 nullptr);
  }
  if (doc.project_words != nullptr) {
    add_addition(actions, "Add '%s' to the project's words", kAddProject, text,
                 doc.uri);
  }
  std::free(text);
  return true;
}

}  // namespace

cJSON* code_actions_for(const Document& doc, std::size_t from, std::size_t to,
                        Lexicon& lexicon, int suggestions,
                        PositionEncoding encoding) {
  cJSON* actions = cJSON_CreateArray();
  const std::string_view text = doc.text.text();
  PositionCursor cursor(text, encoding);
  SuggestionList suggested;
  for (std::size_t i = 0; i < doc.unknown.size(); ++i) {
    const UnknownWord& unknown = doc.unknown[i];
    // The words are in text order, so all later ones start past the range too.
    if (unknown.offset > to) break;
    // Both ends count as touching: a word at offset 10 of 4 bytes is offered for an empty range at
    // 14, just behind it, but not for one at 15.
    if (unknown.offset + unknown.size < from) continue;
    // A braced list is evaluated left to right, so the cursor is asked for the start before the
    // end.
    const ActionWord word{
        std::string_view(text.data() + unknown.offset, unknown.size),
        cursor.position_of(unknown.offset),
        cursor.position_of(unknown.offset + unknown.size)};
    if (!add_word_actions(actions, doc, word, lexicon, suggestions,
                          &suggested)) {
      // Actions of earlier words are dropped as well: the caller gets the full array or null.
      cJSON_Delete(actions);
      return nullptr;
    }
  }
  return actions;
}

Addition add_to_list(std::string_view word, AcceptedWords* words,
                     const char* path, int* error) {
  // Taken before the add, so that the save can tell new words from old: with 5 words before and 6
  // after, the sixth is new.
  const std::size_t before = words->size();
  switch (words->add(word)) {
    case AcceptedWords::kNotAWord:
      return Addition::kNotAWord;
    case AcceptedWords::kNoMemory:
      return Addition::kNoMemory;
    // A word already in the list is saved and reported as kAdded like a new one. The two returns
    // above leave *error untouched.
    case AcceptedWords::kPresent:
    case AcceptedWords::kAdded:
      break;
  }
  *error = save_personal_list(path, *words, before).code();
  return *error == 0 ? Addition::kAdded : Addition::kNotSaved;
}
