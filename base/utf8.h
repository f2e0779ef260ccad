// Decoding UTF-8 a sequence at a time, for the readers of text that judge
// its bytes above 0x7F: the valid sequence is the shortest form of one code
// point, no surrogate, nothing above U+10FFFF.
#ifndef BASE_UTF8_H_
#define BASE_UTF8_H_

#include <cstddef>
#include <string_view>

// The length (2 to 4) of the valid UTF-8 sequence that begins at
// bytes[at] and fits in `bytes`, with its code point in *code_point; 0
// when none begins there.
// REQUIRES: at < bytes.size() and bytes[at] is 0x80 or above.
inline std::size_t utf8_sequence(std::string_view bytes, std::size_t at,
                                 char32_t* code_point) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  std::size_t length;
  char32_t value;
  // The range of the first continuation byte, narrower after some leads
  // (no overlong form, no surrogate, nothing above U+10FFFF).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(bytes[at + k]);
    if (c < low || c > high) return 0;
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (c & 0x3F);
  }
  *code_point = value;
  return length;
}

#endif  // BASE_UTF8_H_
