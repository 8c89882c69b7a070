/* Runs a few exported calls so that a test can read the log lines they write under the
 * environment it was started with. */
#include <string.h>

#include "vtl/vtl.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* step = argv[i];
    if (strcmp(step, "create-null") == 0) {
      vtlCreateGraph(NULL, NULL);
    } else if (strcmp(step, "context-null") == 0) {
      vtlCreateDefaultContext(NULL, NULL);
    } else if (strcmp(step, "off") == 0) {
      vtlSetLoggingEnabled(NULL, VTL_FALSE);
    } else if (strcmp(step, "on") == 0) {
      vtlSetLoggingEnabled(NULL, VTL_TRUE);
    }
  }
  return 0;
}
