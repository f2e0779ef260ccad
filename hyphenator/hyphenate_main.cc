// hyphenate: standard input to standard output, one token a line, lowered,
// with '-' at each hyphenation point. Arguments are ignored.
#include <unistd.h>

#include "hyphenate_driver.h"

int main() {
  return hyphenate_stream(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
