// spellcheck: the checker with the larger table and the denser index.
#include "checker_config.h"
#include "checker_driver.h"

int main(int argc, char** argv) {
  return run_checker(kSpellcheckConfig, "spellcheck", argc, argv);
}
