// The JSON of the protocol's messages, through cJSON: the checks made on
// a message's bytes before they are parsed, cJSON's memory (malloc, with
// each refusal noted, so that a tree cut short by it is never taken for a
// whole one), and the reads of members that the server makes.
#ifndef SPELLCHECK_LSP_JSON_MESSAGE_H_
#define SPELLCHECK_LSP_JSON_MESSAGE_H_

#include <cjson/cJSON.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The deepest nesting of arrays and objects that a message may have. The
// protocol's messages nest a few levels; cJSON parses and prints by
// recursion, so a deeper message could exhaust a small stack.
inline constexpr int kMaxJsonDepth = 64;

// Null when `body` is valid UTF-8 nested at most kMaxJsonDepth deep;
// otherwise what is wrong with it.
const char* json_bytes_problem(std::string_view body);

// Makes cJSON take its memory from malloc through the hooks that note a
// refusal. Called once, before any other cJSON call.
void use_json_memory();
// Whether an allocation of cJSON failed since the last clear.
bool json_memory_refused();
void clear_json_refusal();

// The member `name` of `object`, or null when `object` is not an object
// or lacks it.
const cJSON* json_member(const cJSON* object, const char* name);
// The string `value`, or false when it is not a string.
bool json_string(const cJSON* value, std::string_view* out);
// The whole number `value` from 0 to 2^53, or false when it is none.
bool json_count(const cJSON* value, std::uint64_t* out);

// A position {"line": L, "character": C}, or false when `value` is none.
struct TextPosition;
bool json_position(const cJSON* value, TextPosition* out);

// The whole message `tree` printed without blanks, in a block from cJSON's
// memory (to be freed with cJSON_free), or null when memory ran short.
char* print_json(const cJSON* tree, std::size_t* size);

#endif  // SPELLCHECK_LSP_JSON_MESSAGE_H_
