/* Reads an EPC in any form (the first argument, else TDS's worked example) and prints its scheme,
 * its fields and its forms, as a C program of liborvanel would. */
#include <orvanel/orvanel.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const char* text = argc > 1 ? argv[1] : "3074257BF7194E4000001A85";
  orvanel_refusal refusal;
  orvanel_epc* epc = orvanel_epc_read(text, strlen(text), NULL, &refusal);
  if (epc == NULL) {
    fprintf(stderr, "read_epc: %s\n", refusal.message);
    return 1;
  }
  printf("scheme\t%s\nfilter\t%u\n", orvanel_epc_scheme(epc), orvanel_epc_filter(epc));
  for (size_t i = 0; i < orvanel_epc_field_count(epc); ++i) {
    printf("%s\t%s\n", orvanel_epc_field_name(epc, i), orvanel_epc_field_value(epc, i));
  }
  static const char* const forms[] = {"hex", "tag-uri", "pure-uri", "element-string",
                                      "digital-link"};
  for (size_t f = 0; f < sizeof forms / sizeof forms[0]; ++f) {
    /* A small buffer first: the call says how long the text is when it does not fit. */
    char small[16];
    const int form = orvanel_form_named(forms[f]);
    size_t length = orvanel_epc_write(epc, form, NULL, small, sizeof small, &refusal);
    if (refusal.kind == ORVANEL_BUFFER_TOO_SMALL) {
      char* text = malloc(length + 1);
      if (text == NULL) return 1;
      orvanel_epc_write(epc, form, NULL, text, length + 1, &refusal);
      printf("%s\t%s\n", forms[f], text);
      free(text);
    } else if (refusal.kind == ORVANEL_OK) {
      printf("%s\t%s\n", forms[f], small);
    } else {
      printf("%s\t(%s)\n", forms[f], refusal.message);
    }
  }
  orvanel_epc_free(epc);
  return 0;
}
