// The code points outside ASCII that separate words in spellcheck-list's
// reading of UTF-8 text: punctuation, symbols, spaces and marks of format,
// as ASCII punctuation separates words. Every other code point counts as a
// letter. One small table of ranges, no Unicode library.
#ifndef SPELLCHECK_LIST_SEPARATING_CODE_POINTS_H_
#define SPELLCHECK_LIST_SEPARATING_CODE_POINTS_H_

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// In ascending order, without overlaps.
inline constexpr CodePointRange kSeparatingCodePoints[] = {
    {0x0080, 0x00BF},  // C1 controls, no-break space, Latin-1 punctuation
                       // and symbols (the soft hyphen, << >>, the degree)
    {0x00D7, 0x00D7},  // multiplication sign
    {0x00F7, 0x00F7},  // division sign
    {0x2000, 0x206F},  // General Punctuation: spaces, dashes, the hyphen
                       // U+2010, curly quotes, zero-width marks
    {0x20A0, 0x20CF},  // currency symbols
    {0x2100, 0x214F},  // letterlike symbols (the trade mark sign)
    {0x2190, 0x2BFF},  // arrows, mathematical and technical symbols, box
                       // drawing, shapes, dingbats
    {0x2E00, 0x2E7F},  // supplemental punctuation
    {0x3000, 0x303F},  // CJK symbols and punctuation, ideographic space
    {0xFE00, 0xFE0F},  // variation selectors (after an emoji)
    {0xFEFF, 0xFEFF},  // zero-width no-break space, the byte order mark
    {0xFF01, 0xFF0F},  // fullwidth punctuation
    {0xFF1A, 0xFF20},
    {0xFF3B, 0xFF40},
    {0xFF5B, 0xFF65},
    {0x1F000, 0x1FAFF},  // emoji, pictographs and other symbols
};

#endif  // SPELLCHECK_LIST_SEPARATING_CODE_POINTS_H_
