// How `spellcheck` and `spellcheck-small` cut and mark their text.
#ifndef SPELLCHECK_PIECE_LIMITS_H_
#define SPELLCHECK_PIECE_LIMITS_H_

// The longest piece of a line that is echoed, scanned and marked at once; a
// longer line is handled as several pieces.
inline constexpr int kMaxPiece = 99;

// The byte that the marker line puts under every byte of an unknown word.
inline constexpr char kMarker = '*';

#endif  // SPELLCHECK_PIECE_LIMITS_H_
