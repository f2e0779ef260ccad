/* A baseline for the benchmark: hyphenates standard input with Debian's
 * libhyphen and a TeX-style pattern file, in the output form of
 * `hyphenate`: one white-space-separated token a line, lowered, with '-' at
 * each break. Only tokens of ASCII letters are given to the library; others
 * are written lowered and unbroken.
 *
 * Usage: hyphen_driver PATTERNS.dic < text > out
 * Build: cc -O2 -o hyphen_driver hyphen_driver.c -lhyphen
 */
#include <hyphen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_TOKEN 255

static int is_space(int c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

static void emit(HyphenDict* dict, char* word, int len, char* hyphens) {
  int letters_only = len > 0;
  for (int i = 0; i < len; ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') word[i] = (char)(c + 32);
    c = word[i];
    if (c < 'a' || c > 'z') letters_only = 0;
  }
  if (letters_only) {
    char** rep = NULL;
    int* pos = NULL;
    int* cut = NULL;
    if (hnj_hyphen_hyphenate2(dict, word, len, hyphens, NULL, &rep, &pos,
                              &cut) != 0) {
      letters_only = 0;
    }
    if (rep != NULL) {
      for (int i = 0; i < len; ++i) free(rep[i]);
      free(rep);
      free(pos);
      free(cut);
      letters_only = 0; /* not expected for English; write unbroken */
    }
  }
  for (int i = 0; i < len; ++i) {
    putchar_unlocked(word[i]);
    if (letters_only && i + 1 < len && (hyphens[i] & 1)) putchar_unlocked('-');
  }
  putchar_unlocked('\n');
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PATTERNS.dic\n", argv[0]);
    return 2;
  }
  HyphenDict* dict = hnj_hyphen_load(argv[1]);
  if (dict == NULL) {
    fprintf(stderr, "cannot load %s\n", argv[1]);
    return 2;
  }
  static char inbuf[1 << 16];
  static char outbuf[1 << 16];
  setvbuf(stdin, inbuf, _IOFBF, sizeof inbuf);
  setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
  char word[MAX_TOKEN + 1];
  char hyphens[MAX_TOKEN + 5];
  int len = 0;
  int c;
  while ((c = getchar_unlocked()) != EOF) {
    if (is_space(c)) {
      if (len > 0) emit(dict, word, len, hyphens);
      len = 0;
    } else if (len < MAX_TOKEN) {
      word[len++] = (char)c;
    }
  }
  if (len > 0) emit(dict, word, len, hyphens);
  hnj_hyphen_free(dict);
  return 0;
}
