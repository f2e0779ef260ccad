/* A block coment. */
#include <stdio.h>
    // A line comennt, and a "quoted" word in it.
    static int
    recieveBuffer(const char* sorce) {
  printf("Helo %s, %d itmes\n", sorce, 2);  // trailng
  return strcmp(sorce, "tesst") == 0 ? 'x' : 0;
}
