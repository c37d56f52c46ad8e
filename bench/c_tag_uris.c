/* EPCs in any form, one a line on standard input, written as their tag URIs through the C
 * interface alone (orvanel_epc_read, orvanel_epc_write), as a C program of liborvanel would
 * turn a reader's log: the whole process to time beside `epc convert --to tag-uri`. */
#include <orvanel/orvanel.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  static char line[4096], uri[4096];
  static char out[1 << 16];
  setvbuf(stdout, out, _IOFBF, sizeof out);
  orvanel_refusal refusal;
  int status = 0;
  while (fgets(line, sizeof line, stdin) != NULL) {
    size_t length = strcspn(line, "\r\n");
    orvanel_epc* epc = orvanel_epc_read(line, length, NULL, &refusal);
    if (epc != NULL &&
        orvanel_epc_write(epc, ORVANEL_FORM_TAG_URI, NULL, uri, sizeof uri, &refusal) <
            sizeof uri &&
        refusal.kind == ORVANEL_OK) {
      fputs(uri, stdout);
      putchar('\n');
    } else {
      fprintf(stderr, "c_tag_uris: %.*s: %s\n", (int)length, line, refusal.message);
      status = 1;
    }
    orvanel_epc_free(epc);
  }
  return status;
}
