// spellcheck-small: the checker with the smaller table and sparser index.
#include "spellcheck/checker_config.h"
#include "spellcheck/checker_driver.h"

int main(int argc, char** argv) {
  return run_checker(kSpellcheckSmallConfig, "spellcheck-small", argc, argv);
}
