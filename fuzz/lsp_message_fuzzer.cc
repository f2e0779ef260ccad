// Fuzz target for what spellcheck-lsp reads before a message is handled:
// any bytes as its standard input, cut into messages by MessageReader, each
// body checked by json_bytes_problem and parsed by cJSON; and any bytes as
// a document's text, whose positions are turned into offsets and back. What
// must hold of every input:
//   - the reader ends, each message's body is a run of the input's bytes
//     that follows its header, in input order;
//   - a body that json_bytes_problem passes is valid UTF-8 by a plain
//     check, and one it refuses for UTF-8 is not;
//   - in a text of valid UTF-8, in both encodings, offset_of of the
//     position that PositionCursor gives for each code point's start is
//     that start (but for the line feed of a CR LF, which shares a line
//     end with its CR), and offset_of never passes the text's end;
//   - a TextDocument edited at those offsets holds what a std::string
//     edited alike holds.
#include <cjson/cJSON.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_io.h"
#include "spellcheck_lsp/json_message.h"
#include "spellcheck_lsp/message_stream.h"
#include "spellcheck_lsp/text_document.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::MemoryFile;

// Whether `bytes` is valid UTF-8, decoded the plain way.
bool plain_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (bytes.size() - i < n) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n;
  }
  return true;
}

void check_messages(std::string_view input) {
  MemoryFile file(input);
  MessageReader reader(file.fd());
  std::size_t searched = 0;  // input offset after the last body
  for (int events = 0;; ++events) {
    if (events > static_cast<int>(input.size()) + 2) {
      fuzz_fail("the reader does not end");
    }
    std::string_view body;
    const MessageReader::Event event = reader.next(&body);
    if (event == MessageReader::Event::kEnd) break;
    if (event == MessageReader::Event::kReadError) fuzz_fail("a read error");
    if (event != MessageReader::Event::kMessage) continue;
    // The body is in the input after the last one, behind a header end.
    const std::size_t at = body.empty() ? input.find("\r\n\r\n", searched)
                                        : input.find(body, searched);
    if (at == std::string_view::npos) fuzz_fail("a body not in the input");
    searched = body.empty() ? at + 4 : at + body.size();
    const char* problem = json_bytes_problem(body);
    const bool utf8 = plain_valid_utf8(body);
    if (problem != nullptr &&
        std::strcmp(problem, "the message is not valid UTF-8") == 0 && utf8) {
      fuzz_fail("valid UTF-8 refused");
    }
    if (problem == nullptr && !utf8) fuzz_fail("invalid UTF-8 passed");
    if (problem == nullptr) {
      clear_json_refusal();
      cJSON_Delete(cJSON_ParseWithLength(body.data(), body.size()));
    }
  }
}

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void check_positions(std::string_view text, PositionEncoding encoding) {
  PositionCursor cursor(text, encoding);
  for (std::size_t offset = 0; offset <= text.size(); ++offset) {
    if (offset < text.size() && is_continuation(text[offset])) continue;
    const TextPosition position = cursor.position_of(offset);
    const std::size_t back = offset_of(text, position, encoding);
    const bool crlf_middle = offset > 0 && offset < text.size() &&
                             text[offset - 1] == '\r' && text[offset] == '\n';
    if (back != offset && !(crlf_middle && back == offset - 1)) {
      fuzz_fail("a position does not lead back to its offset");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const bool hooked = (use_json_memory(), true);
  (void)hooked;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_messages(input);
  if (!plain_valid_utf8(input)) return 0;
  check_positions(input, PositionEncoding::kUtf16);
  check_positions(input, PositionEncoding::kUtf8);
  for (const TextPosition far :
       {TextPosition{0, 1u << 30}, TextPosition{1u << 30, 0}}) {
    if (offset_of(input, far, PositionEncoding::kUtf16) > input.size()) {
      fuzz_fail("an offset past the text");
    }
  }
  // Edits at code point starts, mirrored on a std::string.
  TextDocument doc;
  std::string model;
  if (!doc.assign(input)) return 0;
  model = input;
  for (std::size_t step = 0; step + 2 < size && step < 64; step += 3) {
    std::size_t a = data[step] % (model.size() + 1);
    std::size_t b = data[step + 1] % (model.size() + 1);
    if (a > b) std::swap(a, b);
    while (a < model.size() && is_continuation(model[a])) ++a;
    while (b < model.size() && is_continuation(model[b])) ++b;
    if (a > b) b = a;
    const std::string inserted(data[step + 2] % 5, 'x');
    if (!doc.replace(a, b, inserted)) return 0;
    model.replace(a, b - a, inserted);
    if (doc.text() != model) fuzz_fail("an edit differs from the model");
  }
  return 0;
}
