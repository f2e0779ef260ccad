/*
 * One empty test, which passes once suggester.h compiles and the program links.
 */
#include "suggester.h"

#include <gtest/gtest.h>
TEST(SuggesterTest, Placeholder) {}
