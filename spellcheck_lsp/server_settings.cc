/*
 * Owns the server's settings and fills them from the client's JSON. read_settings finds the object
 * that holds the members and runs one reader for each through a table; a reader checks the kind of
 * its value, stores it and reports how that went as a Read. The strings and the array of lists
 * come from malloc and belong to the Settings, which clear frees, while copy and take pass them
 * between two Settings.
 */
#include "spellcheck_lsp/server_settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "spellcheck_lsp/json_message.h"
#include "spellcheck_lsp/owned_text.h"

// Leaves strict, severity and suggestions as they are; only the owned memory goes. Pointers and
// count are reset, so a second call, such as the destructor's, frees nothing twice.
void Settings::clear() {
  std::free(dictionary);
  dictionary = nullptr;
  for (int i = 0; i < accept_count; ++i) std::free(accept[i]);
  std::free(accept);
  accept = nullptr;
  accept_count = 0;
}

// `other` must not be *this, since clear would empty it before it is read. On false *this holds
// only the part copied so far, not its old values.
bool Settings::copy(const Settings& other) {
  clear();
  strict = other.strict;
  severity = other.severity;
  suggestions = other.suggestions;
  if (other.dictionary != nullptr &&
      (dictionary = copy_string(other.dictionary)) == nullptr) {
    return false;
  }
  if (other.accept_count == 0) return true;
  accept = static_cast<char**>(
      std::calloc(static_cast<std::size_t>(other.accept_count), sizeof(char*)));
  if (accept == nullptr) return false;
  for (int i = 0; i < other.accept_count; ++i) {
    if ((accept[i] = copy_string(other.accept[i])) == nullptr) return false;
    // Raised only after the string is stored, so that after a failure at item i clear frees
    // exactly the i strings before it.
    accept_count = i + 1;
  }
  return true;
}

// Moves the pointers without allocating, so it cannot fail. `other` must be another object, or
// clear would free what is about to be taken.
void Settings::take(Settings& other) {
  clear();
  dictionary = other.dictionary;
  accept = other.accept;
  accept_count = other.accept_count;
  strict = other.strict;
  severity = other.severity;
  suggestions = other.suggestions;
  // Without this both destructors would free the same memory.
  other.dictionary = nullptr;
  other.accept = nullptr;
  other.accept_count = 0;
}

namespace {

// How reading one member went.
enum class Read { kAbsent, kRead, kWrongKind, kNoMemory };

// The severity named by a setting: a number from 1 to 4 or its name.
bool read_severity(const cJSON* value, int* severity) {
  // Numbers are tried first: 5 is refused at once, without a look at the names. The names must
  // match exactly, and their order gives the number: "hint" is at index 3 and so becomes 4.
  // *severity is written only on success.
  std::uint64_t n = 0;
  if (json_count(value, &n)) {
    if (n < 1 || n > 4) return false;
    *severity = static_cast<int>(n);
    return true;
  }
  std::string_view name;
  if (!json_string(value, &name)) return false;
  static constexpr std::string_view kNames[] = {"error", "warning",
                                                "information", "hint"};
  for (int i = 0; i < 4; ++i) {
    if (name == kNames[i]) {
      *severity = i + 1;
      return true;
    }
  }
  return false;
}

// "dictionary": a file name, not empty.
Read read_dictionary(const cJSON* options, Settings* settings) {
  const cJSON* v = json_member(options, "dictionary");
  if (v == nullptr) return Read::kAbsent;
  std::string_view name;
  // A NUL inside the name is refused because the name is kept as a C string, which would end there
  // and name another file.
  if (!json_string(v, &name) || name.empty() ||
      name.find('\0') != std::string_view::npos) {
    return Read::kWrongKind;
  }
  // The old name is freed before the copy is made, so when memory is short the dictionary is null
  // and not the old one.
  std::free(settings->dictionary);
  settings->dictionary = copy_string(name);
  return settings->dictionary == nullptr ? Read::kNoMemory : Read::kRead;
}

// "accept": an array of file names, each not empty; it replaces the
// lists before it.
Read read_accept(const cJSON* options, Settings* settings) {
  const cJSON* v = json_member(options, "accept");
  if (v == nullptr) return Read::kAbsent;
  if (!cJSON_IsArray(v)) return Read::kWrongKind;
  const int count = cJSON_GetArraySize(v);
  // The old lists go before the new items are checked. A wrong item later in the array therefore
  // leaves the items before it as the list.
  for (int i = 0; i < settings->accept_count; ++i)
    std::free(settings->accept[i]);
  std::free(settings->accept);
  settings->accept_count = 0;
  // At least one slot is asked for, because calloc may return null for zero items, which would
  // look like short memory. An empty array thus gives a list with accept_count 0.
  settings->accept =
      static_cast<char**>(std::calloc(count > 0 ? count : 1, sizeof(char*)));
  if (settings->accept == nullptr) return Read::kNoMemory;
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, v) {
    std::string_view name;
    if (!json_string(item, &name) || name.empty()) return Read::kWrongKind;
    char* copy = copy_string(name);
    if (copy == nullptr) return Read::kNoMemory;
    settings->accept[settings->accept_count++] = copy;
  }
  return Read::kRead;
}

Read read_strict(const cJSON* options, Settings* settings) {
  const cJSON* v = json_member(options, "strict");
  if (v == nullptr) return Read::kAbsent;
  // Only JSON true and false pass; the numbers 0 and 1 are of the wrong kind.
  if (!cJSON_IsBool(v)) return Read::kWrongKind;
  settings->strict = cJSON_IsTrue(v);
  return Read::kRead;
}

Read read_severity_member(const cJSON* options, Settings* settings) {
  const cJSON* v = json_member(options, "severity");
  if (v == nullptr) return Read::kAbsent;
  return read_severity(v, &settings->severity) ? Read::kRead : Read::kWrongKind;
}

// "suggestions": a count from 0 to kMostSuggestions.
Read read_suggestions(const cJSON* options, Settings* settings) {
  const cJSON* v = json_member(options, "suggestions");
  if (v == nullptr) return Read::kAbsent;
  std::uint64_t n = 0;
  // The bound is checked on the 64-bit value, so the cast to int below cannot cut it.
  if (!json_count(v, &n) || n > kMostSuggestions) return Read::kWrongKind;
  settings->suggestions = static_cast<int>(n);
  return Read::kRead;
}

}  // namespace

// Stops at the first member that fails, with the members before it already stored. For
// {"dictionary": "a", "severity": 9} the dictionary is changed, *found is 1, *problem is
// "severity" and the result is false. A caller that wants all or nothing can read into a copy and
// take it on success.
bool read_settings(const cJSON* options, Settings* settings,
                   const char** problem, int* found) {
  *found = 0;
  if (cJSON_IsObject(options)) {
    const cJSON* inner = json_member(options, "spellcheck");
    // A "spellcheck" that is not an object is passed over, and the members are looked for at the
    // top.
    if (cJSON_IsObject(inner)) options = inner;
  } else if (options != nullptr && !cJSON_IsNull(options)) {
    *problem = "settings";
    return false;
  }
  struct Member {
    const char* name;
    Read (*read)(const cJSON*, Settings*);
  };
  static constexpr Member kMembers[] = {
      {"dictionary", read_dictionary},   {"accept", read_accept},
      {"strict", read_strict},           {"severity", read_severity_member},
      {"suggestions", read_suggestions},
  };
  for (const Member& member : kMembers) {
    const Read read = member.read(options, settings);
    // A member whose memory ran short counts as read: its old value is
    // gone.
    if (read == Read::kRead || read == Read::kNoMemory) ++*found;
    if (read == Read::kWrongKind) *problem = member.name;
    if (read == Read::kNoMemory) *problem = "memory";
    if (read == Read::kWrongKind || read == Read::kNoMemory) return false;
  }
  return true;
}
