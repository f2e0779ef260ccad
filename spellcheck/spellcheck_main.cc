// spellcheck: the checker with the larger table and the denser index.
#include "spellcheck/checker_config.h"
#include "spellcheck/checker_driver.h"

int main(int argc, char** argv) {
  return run_checker(kSpellcheckConfig, "spellcheck", argc, argv);
}
