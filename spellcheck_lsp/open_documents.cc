/*
 * Keeps the client's open documents in a growing array of heap-allocated Document pointers and
 * applies the open and change messages to them. open_document finds or adds the entry for a URI
 * and gives it the message's text; change_document looks the entry up and makes the changes in
 * order, each on the text the one before left. Both then read the version and set dirty, which
 * marks the document for another check. Pointers handed out stay good while the array grows, since
 * only the array of pointers moves, but not past remove() or the destructor.
 */
#include "spellcheck_lsp/open_documents.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "base/heap_object.h"
#include "spellcheck_list/folder_words.h"
#include "spellcheck_list/work_tree.h"
#include "spellcheck_lsp/json_message.h"
#include "spellcheck_lsp/owned_text.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the folder `dir` is the home, whose .spellcheck-words is the
// personal list.
bool is_home(const char* dir) {
  // Device and inode are compared rather than names, so a home reached through a link or another
  // spelling still matches. With HOME unset or empty, or when either stat fails, the answer is
  // false.
  const char* home = std::getenv("HOME");
  struct stat a;
  struct stat b;
  return home != nullptr && *home != '\0' && stat(home, &a) == 0 &&
         stat(dir, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The project's words of the file `path`: .spellcheck-words at the top
// of its work tree, in a block from malloc; null outside a work tree, in a
// work tree whose top is the home (its list is the personal list), or
// without memory.
char* project_words_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return nullptr;
  const std::size_t dir_size = static_cast<std::size_t>(slash - path);
  // For a file right under the root, such as "/a.txt", the slash is at 0 and the folder would be
  // empty; taking one byte keeps "/".
  char* dir = copy_string(std::string_view(path, dir_size == 0 ? 1 : dir_size));
  if (dir == nullptr) return nullptr;
  bool no_memory = false;
  char* top = find_work_tree_top(dir, &no_memory);
  std::free(dir);
  if (top == nullptr || is_home(top)) {
    std::free(top);
    return nullptr;
  }
  const std::size_t top_size = std::strlen(top);
  // A top of "/" already ends in a slash, so none is added. The 1 in the allocation is room for
  // the slash, and goes unused in that case.
  const bool has_slash = top_size > 0 && top[top_size - 1] == '/';
  char* words =
      static_cast<char*>(std::malloc(top_size + 1 + sizeof kFolderWordsName));
  if (words != nullptr) {
    std::memcpy(words, top, top_size);
    std::size_t at = top_size;
    if (!has_slash) words[at++] = '/';
    std::memcpy(words + at, kFolderWordsName, sizeof kFolderWordsName);
  }
  std::free(top);
  return words;
}

void read_version(const cJSON* item, Document* doc) {
  std::uint64_t version = 0;
  // The version is overwritten even when the message has no usable one; has_version tells whether
  // it counts.
  doc->has_version = json_count(json_member(item, "version"), &version);
  doc->version = static_cast<std::int64_t>(version);
}

// How one change of a didChange went.
enum class ChangeResult { kMade, kNotMade, kDropped };

// Makes the change `change` to `doc`: its text whole, or in its range.
// kNotMade when memory is short for a whole text (the changes after it
// are still made); kDropped when the change is not one or memory is
// short for an edit (those after it are dropped).
ChangeResult make_change(Document* doc, const cJSON* change,
                         PositionEncoding encoding, ServerOutput& output) {
  std::string_view text;
  if (!json_string(json_member(change, "text"), &text)) {
    output.log("%s: a change without text: dropped", doc->uri);
    return ChangeResult::kDropped;
  }
  const cJSON* range = json_member(change, "range");
  // Without a range the text replaces the whole document.
  if (range == nullptr) {
    if (doc->text.assign(text)) return ChangeResult::kMade;
    output.log("memory short: %s not changed", doc->uri);
    return ChangeResult::kNotMade;
  }
  TextPosition start;
  TextPosition end;
  if (!json_position(json_member(range, "start"), &start) ||
      !json_position(json_member(range, "end"), &end)) {
    output.log("%s: a change with an invalid range: dropped", doc->uri);
    return ChangeResult::kDropped;
  }
  PositionFit start_fit;
  PositionFit end_fit;
  // Both ends are measured in the text as it is before this edit. The view must not be used after
  // replace(), which changes that text.
  const std::string_view now = doc->text.text();
  const std::size_t from = offset_of(now, start, encoding, &start_fit);
  const std::size_t to = offset_of(now, end, encoding, &end_fit);
  // Checked before replace(), which takes the two as the start and end of the part to go.
  if (from > to) {
    output.log("%s: a change whose range ends before it starts: dropped",
               doc->uri);
    return ChangeResult::kDropped;
  }
  if (start_fit == PositionFit::kPastText ||
      end_fit == PositionFit::kPastText) {
    output.log("%s: a change past the end of the text, made at its end",
               doc->uri);
  }
  if (!doc->text.replace(from, to, text)) {
    output.log("memory short: %s not changed", doc->uri);
    // Later ranges were written for a text that includes this edit. Made without it they would
    // land in the wrong place, so the rest is dropped.
    return ChangeResult::kDropped;
  }
  return ChangeResult::kMade;
}

}  // namespace

// The project is not freed here, because Projects holds it; text and unknown clean up through
// their own destructors.
Document::~Document() {
  std::free(uri);
  std::free(path);
  std::free(project_words);
  std::free(language);
}

char* path_of_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return nullptr;
  uri.remove_prefix(kScheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return nullptr;
  const std::string_view host = std::string_view(uri.data(), slash);
  if (!host.empty() && host != "localhost") return nullptr;
  uri.remove_prefix(slash);
  // Decoding turns three bytes into one and never lengthens the name, so the encoded size plus the
  // ending zero is enough.
  char* path = static_cast<char*>(std::malloc(uri.size() + 1));
  if (path == nullptr) return nullptr;
  std::size_t n = 0;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    char c = uri[i];
    // An escape counts only with two hex digits after it: "%20" is 2 * 16 + 0 = 32, a space. A
    // percent sign without them is kept as it stands.
    if (c == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
        hex_value(uri[i + 2]) >= 0) {
      c = static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2]));
      i += 2;
    }
    // Reached by "%00" too. A zero byte would end the C string early and name a different file.
    if (c == '\0') {
      std::free(path);
      return nullptr;
    }
    path[n++] = c;
  }
  path[n] = '\0';
  return path;
}

OpenDocuments::~OpenDocuments() {
  for (std::size_t i = 0; i < size_; ++i) delete_on_heap(items_[i]);
  std::free(items_);
}

// A linear search by exact URI bytes; two spellings of one file are two documents. *index is left
// untouched when nothing is found.
Document* OpenDocuments::find(std::string_view uri, std::size_t* index) const {
  for (std::size_t i = 0; i < size_; ++i) {
    if (uri == items_[i]->uri) {
      if (index != nullptr) *index = i;
      return items_[i];
    }
  }
  return nullptr;
}

Document* OpenDocuments::add(std::string_view uri, ServerOutput& output) {
  Document* doc = new_on_heap<Document>();
  // The document enters the array only after its URI is copied and there is room for it, so a
  // failure leaves the array as it was.
  if (doc != nullptr && (doc->uri = copy_string(uri)) == nullptr) {
    delete_on_heap(doc);
    doc = nullptr;
  }
  if (doc != nullptr && size_ == capacity_) {
    const std::size_t capacity = capacity_ == 0 ? 8 : capacity_ * 2;
    // The result goes to a separate pointer because a failed realloc leaves the old block valid,
    // and items_ must still point to it. Capacity goes 8, 16, 32.
    auto** grown = static_cast<Document**>(
        std::realloc(items_, capacity * sizeof(Document*)));
    if (grown == nullptr) {
      delete_on_heap(doc);
      doc = nullptr;
    } else {
      items_ = grown;
      capacity_ = capacity;
    }
  }
  if (doc == nullptr) {
    output.log("memory short: a document could not be opened");
    return nullptr;
  }
  items_[size_++] = doc;
  // Failing to get either of these does not fail the opening: the document stays in the list with
  // the field null.
  doc->path = path_of_uri(uri);
  if (doc->path != nullptr) doc->project_words = project_words_of(doc->path);
  return doc;
}

// The index must be below size(). The order is kept, so the places of later documents drop by one.
void OpenDocuments::remove(std::size_t i) {
  delete_on_heap(items_[i]);
  std::memmove(items_ + i, items_ + i + 1, (size_ - i - 1) * sizeof *items_);
  --size_;
}

void OpenDocuments::mark_all_dirty() {
  for (std::size_t i = 0; i < size_; ++i) items_[i]->dirty = true;
}

Document* open_document(OpenDocuments& documents, cJSON* params,
                        ServerOutput& output) {
  const cJSON* item = json_member(params, "textDocument");
  std::string_view uri;
  std::string_view language;
  cJSON* text = cJSON_GetObjectItemCaseSensitive(item, "text");
  if (!json_string(json_member(item, "uri"), &uri) || !cJSON_IsString(text) ||
      text->valuestring == nullptr) {
    output.log("textDocument/didOpen without a document: dropped");
    return nullptr;
  }
  json_string(json_member(item, "languageId"), &language);
  // A URI that is already open keeps its entry, with its path and project words, and gets the new
  // text, version and language.
  Document* doc = documents.find(uri);
  if (doc == nullptr && (doc = documents.add(uri, output)) == nullptr) {
    return nullptr;
  }
  // The text parsed is taken over, not copied, so that a large document
  // is held once.
  char* block = text->valuestring;
  // Clearing the pointer keeps cJSON from freeing the block with the message, since adopt() now
  // owns it.
  text->valuestring = nullptr;
  doc->text.adopt(block, std::strlen(block));
  read_version(item, doc);
  std::free(doc->language);
  doc->language = language.empty() ? nullptr : copy_string(language);
  doc->dirty = true;
  return doc;
}

Document* change_document(OpenDocuments& documents, const cJSON* params,
                          PositionEncoding encoding, ServerOutput& output) {
  const cJSON* changes = json_member(params, "contentChanges");
  Document* doc = document_of(documents, params);
  if (doc == nullptr || !cJSON_IsArray(changes)) {
    output.log("textDocument/didChange of a document not open: dropped");
    return nullptr;
  }
  const cJSON* change = nullptr;
  cJSON_ArrayForEach(change, changes) {
    // Only kDropped stops the loop; after kNotMade the next change is still tried.
    if (make_change(doc, change, encoding, output) == ChangeResult::kDropped)
      break;
  }
  // The version and the dirty mark are set even when changes were dropped.
  read_version(json_member(params, "textDocument"), doc);
  doc->dirty = true;
  return doc;
}

Document* document_of(const OpenDocuments& documents, const cJSON* params,
                      std::size_t* index) {
  std::string_view uri;
  return json_string(json_member(json_member(params, "textDocument"), "uri"),
                     &uri)
             ? documents.find(uri, index)
             : nullptr;
}
