/*
 * Guards the way between raw message bytes and cJSON trees. json_bytes_problem looks at a body's
 * bytes without building a tree, the json_ readers take typed values out of one, and print_json
 * turns one into text. The allocation hooks and print_json share one mark, so code that builds a
 * tree need not check each cJSON call.
 */
#include "spellcheck_lsp/json_message.h"

#include <cstdlib>
#include <cstring>

#include "base/utf8.h"
#include "spellcheck_lsp/text_document.h"

namespace {

// Set by a failed allocation and kept until clear_json_refusal, so it must be cleared before a new
// tree is begun.
bool refused = false;

void* json_allocate(std::size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr) refused = true;
  return block;
}

void json_release(void* block) { std::free(block); }

}  // namespace

const char* json_bytes_problem(std::string_view body) {
  // Only UTF-8 and nesting are judged here, not the grammar of JSON. Brackets inside strings do
  // not count.
  int depth = 0;
  bool in_string = false;
  std::size_t i = 0;
  const std::size_t size = body.size();
  while (i < size) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    if (c >= 0x80) {
      char32_t code_point;
      const std::size_t length = utf8_sequence(body, i, &code_point);
      if (length == 0) return "the message is not valid UTF-8";
      i += length;
      continue;
    }
    if (in_string) {
      // The pair is stepped over together, so in "a\"[" the inner quote does not end the string
      // and the bracket is not counted. A byte from 0x80 up is left for the next round, which
      // checks it as UTF-8.
      if (c == '\\' && i + 1 < size &&
          static_cast<unsigned char>(body[i + 1]) < 0x80) {
        ++i;  // the escaped byte is never a quote that ends the string
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Depth kMaxJsonDepth itself passes; one level more fails.
      if (++depth > kMaxJsonDepth) return "the message is nested too deeply";
    } else if (c == ']' || c == '}') {
      --depth;
    }
    ++i;
  }
  return nullptr;
}

void use_json_memory() {
  cJSON_Hooks hooks{&json_allocate, &json_release};
  cJSON_InitHooks(&hooks);
}

bool json_memory_refused() { return refused; }

void clear_json_refusal() { refused = false; }

const cJSON* json_member(const cJSON* object, const char* name) {
  // False for null too, so lookups can be chained through a missing member.
  if (!cJSON_IsObject(object)) return nullptr;
  return cJSON_GetObjectItemCaseSensitive(object, name);
}

bool json_string(const cJSON* value, std::string_view* out) {
  // The view points into the tree and ends with it.
  if (!cJSON_IsString(value) || value->valuestring == nullptr) return false;
  *out = value->valuestring;
  return true;
}

bool json_count(const cJSON* value, std::uint64_t* out) {
  if (!cJSON_IsNumber(value)) return false;
  const double number = value->valuedouble;
  // 2^53: every whole number up to it is exact in a double.
  if (!(number >= 0 && number <= 9007199254740992.0)) return false;
  const auto whole = static_cast<std::uint64_t>(number);
  // Refuses fractions: 1.5 becomes 1, which is not equal to 1.5.
  if (static_cast<double>(whole) != number) return false;
  *out = whole;
  return true;
}

bool json_position(const cJSON* value, TextPosition* out) {
  // The line may be written before the character fails, so *out counts only on true.
  return json_count(json_member(value, "line"), &out->line) &&
         json_count(json_member(value, "character"), &out->character);
}

char* print_json(const cJSON* tree, std::size_t* size) {
  // A tree built during a shortage may lack members, so it is not printed at all.
  if (json_memory_refused()) return nullptr;
  char* text = cJSON_PrintUnformatted(tree);
  if (text == nullptr || json_memory_refused()) {
    cJSON_free(text);
    return nullptr;
  }
  *size = std::strlen(text);
  return text;
}
