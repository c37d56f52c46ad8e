/** \file
 * Orvanel's C interface: the EPCs of RFID tags in every scheme of GS1's Tag Data Translation 2.2,
 * read from any form and written in any other, and their TID banks (TDS section 16), for C and
 * for every language that calls C (Java's FFM, .NET P/Invoke, Go, Rust, Python's ctypes). Plain
 * C99; no C++ type or exception crosses it.
 *
 * Threads: the library's tables are read-only and shared. An orvanel_epc belongs to one thread
 * at a time; an orvanel_gcp_table, once made, may be read by any number of threads at once.
 *
 * Memory: orvanel_*_free releases what orvanel_*_read and orvanel_*_parse made. Texts
 * the library gives back point into the object they came from and live as long as it does, but
 * for the texts written into a caller's buffer. */
#ifndef ORVANEL_ORVANEL_H
#define ORVANEL_ORVANEL_H

#include <stddef.h>
#include <stdint.h>

#include "orvanel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The forms, as the epc command line names them ("hex", "tag-uri", ...). */
typedef enum orvanel_form {
  ORVANEL_FORM_HEX = 0,            /**< "hex": orvanel::Form::Hex */
  ORVANEL_FORM_BITS = 1,           /**< "bits": orvanel::Form::Bits */
  ORVANEL_FORM_TAG_URI = 2,        /**< "tag-uri": orvanel::Form::TagUri */
  ORVANEL_FORM_PURE_URI = 3,       /**< "pure-uri": orvanel::Form::PureUri */
  ORVANEL_FORM_RAW_URI = 4,        /**< "raw-uri": orvanel::Form::RawUri */
  ORVANEL_FORM_ELEMENT_STRING = 5, /**< "element-string": orvanel::Form::ElementString */
  ORVANEL_FORM_DIGITAL_LINK = 6,   /**< "digital-link": orvanel::Form::DigitalLink */
  ORVANEL_FORM_AI_JSON = 7,        /**< "ai-json": orvanel::Form::AiJson */
  ORVANEL_FORM_BARE = 8,           /**< "bare": orvanel::Form::Bare */
  ORVANEL_FORM_DL_HEX = 9,         /**< "dl-hex": orvanel::Form::DigitalLinkHex */
  ORVANEL_FORM_DL_BASE64 = 10      /**< "dl-base64": orvanel::Form::DigitalLinkBase64 */
} orvanel_form;

/** Why a call did not do what was asked. The kinds are stable: new ones go at the end. */
typedef enum orvanel_refusal_kind {
  ORVANEL_OK = -1,              /**< not a refusal: the call succeeded */
  ORVANEL_UNKNOWN_HEADER = 0,   /**< orvanel::RefusalKind::UnknownHeader */
  ORVANEL_WRONG_LENGTH = 1,     /**< orvanel::RefusalKind::WrongLength */
  ORVANEL_NOT_HEX = 2,          /**< orvanel::RefusalKind::NotHex */
  ORVANEL_NOT_BITS = 3,         /**< orvanel::RefusalKind::NotBits */
  ORVANEL_OUT_OF_RANGE = 4,     /**< orvanel::RefusalKind::OutOfRange */
  ORVANEL_BAD_CHARACTER = 5,    /**< orvanel::RefusalKind::BadCharacter */
  ORVANEL_NO_PARTITION_ROW = 6, /**< orvanel::RefusalKind::NoPartitionRow */
  ORVANEL_BAD_CHECK_DIGIT = 7,  /**< orvanel::RefusalKind::BadCheckDigit */
  ORVANEL_UNKNOWN_FORM = 8,     /**< orvanel::RefusalKind::UnknownForm */
  ORVANEL_MALFORMED = 9,        /**< orvanel::RefusalKind::Malformed */
  ORVANEL_UNKNOWN_SCHEME = 10,  /**< orvanel::RefusalKind::UnknownScheme */
  /** orvanel::RefusalKind::MissingCompanyPrefixLength */
  ORVANEL_MISSING_COMPANY_PREFIX_LENGTH = 11,
  ORVANEL_DOES_NOT_FIT = 12,      /**< orvanel::RefusalKind::DoesNotFit */
  ORVANEL_UNKNOWN_AI = 13,        /**< orvanel::RefusalKind::UnknownAi */
  ORVANEL_NON_ZERO_PADDING = 14,  /**< orvanel::RefusalKind::NonZeroPadding */
  ORVANEL_NOT_ENCODABLE = 15,     /**< orvanel::RefusalKind::NotEncodable */
  ORVANEL_DUPLICATE_ENTRY = 16,   /**< orvanel::RefusalKind::DuplicateEntry */
  ORVANEL_CONFLICTING_ENTRY = 17, /**< orvanel::RefusalKind::ConflictingEntry */
  /* The C interface's own: a null pointer, a length or value no call takes, an out-of-memory. */
  ORVANEL_BAD_ARGUMENT = 100,     /**< a null pointer, or a length or value no call takes */
  ORVANEL_BUFFER_TOO_SMALL = 101, /**< orvanel_epc_write()'s buffer is too small for the text */
  ORVANEL_OUT_OF_MEMORY = 102     /**< the library could not allocate */
} orvanel_refusal_kind;

/** A refusal, filled by a call that takes one (it may be NULL). `field` (a TDT field name or an
 * AI, "" when about the whole input) and `message` (English, as the epc command line prints it)
 * live in the refusal's own storage until the next call that fills it. */
typedef struct orvanel_refusal {
  int kind;          /**< an orvanel_refusal_kind */
  size_t offset;     /**< where in the input (characters or bits), 0 when not known */
  char field[32];    /**< a TDT field name or an AI, "" when about the whole input */
  char message[256]; /**< English, as the epc command line prints it */
} orvanel_refusal;

/** An EPC of any scheme, made by orvanel_epc_read() and released by orvanel_epc_free(). */
typedef struct orvanel_epc orvanel_epc;
/** GS1's table of GS1 Company Prefix lengths, made by orvanel_gcp_table_parse() and released by
 * orvanel_gcp_table_free(). */
typedef struct orvanel_gcp_table orvanel_gcp_table;

/** What a form does not say. Pass NULL, or start from ORVANEL_READ_OPTIONS_NONE, for none of
 * these: a zeroed struct asks for filter 0. */
typedef struct orvanel_read_options {
  const char* scheme; /**< NULL or "": the text's own, or the first that holds it */
  int filter;         /**< -1: the text's, or 0; else the filter to make, 0 and up */
  /** -1 or 0: the text's, or the table's; else 4 to 12 (a GS1 Company Prefix's digits) */
  int company_prefix_length;
  const orvanel_gcp_table* gcp; /**< NULL: none */
} orvanel_read_options;
/** The options that ask for nothing: orvanel_read_options o = ORVANEL_READ_OPTIONS_NONE; */
#define ORVANEL_READ_OPTIONS_NONE \
  { NULL, -1, -1, NULL }

/** The library's version, "1.0". */
ORVANEL_API const char* orvanel_version(void);

/** The form so named ("tag-uri"), an orvanel_form, or -1. */
ORVANEL_API int orvanel_form_named(const char* name);

/** Reads `length` bytes of `text` (UTF-8, any form) as an EPC. Returns the EPC, or NULL with the
 * refusal filled in. */
ORVANEL_API orvanel_epc* orvanel_epc_read(const char* text, size_t length,
                                          const orvanel_read_options* options,
                                          orvanel_refusal* refusal);
/** Releases an EPC that orvanel_epc_read() made; releasing NULL does nothing. */
ORVANEL_API void orvanel_epc_free(orvanel_epc* epc);

/** Its scheme's name ("SGTIN-96"). */
ORVANEL_API const char* orvanel_epc_scheme(const orvanel_epc* epc);
/** Its filter. */
ORVANEL_API unsigned orvanel_epc_filter(const orvanel_epc* epc);
/** Its count of fields (the filter left out). */
ORVANEL_API size_t orvanel_epc_field_count(const orvanel_epc* epc);
/** Field i's name ("serial"), or NULL past the last. */
ORVANEL_API const char* orvanel_epc_field_name(const orvanel_epc* epc, size_t i);
/** Field i's value ("6789"), or NULL past the last. */
ORVANEL_API const char* orvanel_epc_field_value(const orvanel_epc* epc, size_t i);

/** Writes the EPC in `form` into `buffer` of `size` bytes, NUL-terminated. `stem` is the start of
 * a Digital Link (NULL: https://id.gs1.org). Returns the text's length without the NUL; when
 * that is `size` or more, nothing is written and the refusal says ORVANEL_BUFFER_TOO_SMALL: call
 * again with a buffer of the length returned plus one. Returns 0 with the refusal filled in when
 * the EPC has no such form. */
ORVANEL_API size_t orvanel_epc_write(const orvanel_epc* epc, int form, const char* stem,
                                     char* buffer, size_t size, orvanel_refusal* refusal);

/** GS1's GCPPrefixFormatList (XML or JSON) in `length` bytes, or the compact form epc keeps;
 * NULL with the refusal filled in. */
ORVANEL_API orvanel_gcp_table* orvanel_gcp_table_parse(const char* bytes, size_t length,
                                                       orvanel_refusal* refusal);
/** Releases a table that orvanel_gcp_table_parse() made; releasing NULL does nothing. */
ORVANEL_API void orvanel_gcp_table_free(orvanel_gcp_table* table);
/** The company prefix length of a key's digits, -1 when the table has none, or -2 when `digits`
 * is empty or holds anything but the digits 0 to 9 (no key's digits, and not looked up). */
ORVANEL_API int orvanel_gcp_table_lookup(const orvanel_gcp_table* table, const char* digits);

/** A TID bank's contents (TDS section 16), made by orvanel_tid_read() and released by
 * orvanel_tid_free(). */
typedef struct orvanel_tid orvanel_tid;
/** GS1's MDID list, made by orvanel_mdid_list_parse() and released by orvanel_mdid_list_free(). */
typedef struct orvanel_mdid_list orvanel_mdid_list;

/** The indicator bits of a TID bank, as orvanel_tid_flags() gives them. */
enum orvanel_tid_flag {
  ORVANEL_TID_XTID = 1,     /**< bit 08h: the bank holds an XTID after bit 1Fh */
  ORVANEL_TID_SECURITY = 2, /**< bit 09h: the chip takes Authenticate and/or Challenge */
  ORVANEL_TID_FILE = 4      /**< bit 0Ah: the chip takes FileOpen */
};

/** The parts of a TID bank that orvanel_tid_part() gives as hex. */
typedef enum orvanel_tid_part_name {
  ORVANEL_TID_SERIAL = 0,                   /**< the XTID serial (TDS section 16.2.2) */
  ORVANEL_TID_OPTIONAL_COMMAND_SUPPORT = 1, /**< the 16-bit segment of TDS section 16.2.3 */
  ORVANEL_TID_BLOCK_WRITE_ERASE = 2,        /**< the 64-bit segment of TDS section 16.2.4 */
  ORVANEL_TID_USER_MEMORY = 3,              /**< the 32-bit segment of TDS section 16.2.5 */
  ORVANEL_TID_REST = 4                      /**< the bits after all those: a maker's own */
} orvanel_tid_part_name;

/** Reads `length` bytes of `text`, the hex of a TID bank (whole 16-bit words, 32 to 512 bits)
 * or a serialised TID URI, as orvanel::Tid::read() does. Returns the TID, or NULL with the
 * refusal filled in (its offset in bits for a bank cut short, in characters for a character). */
ORVANEL_API orvanel_tid* orvanel_tid_read(const char* text, size_t length,
                                          orvanel_refusal* refusal);
/** Releases a TID that orvanel_tid_read() made; releasing NULL does nothing. */
ORVANEL_API void orvanel_tid_free(orvanel_tid* tid);
/** Its 9-bit mask designer ID (bits 0Bh-13h). */
ORVANEL_API unsigned orvanel_tid_mdid(const orvanel_tid* tid);
/** Its 12-bit tag model number (bits 14h-1Fh). */
ORVANEL_API unsigned orvanel_tid_tmn(const orvanel_tid* tid);
/** Its indicators, a sum of orvanel_tid_flag. */
ORVANEL_API unsigned orvanel_tid_flags(const orvanel_tid* tid);
/** Its XTID header (bits 20h-2Fh), or -1 when the bank holds none. */
ORVANEL_API long orvanel_tid_xtid_header(const orvanel_tid* tid);
/** A part (an orvanel_tid_part_name) as upper-case hex, "" when the bank lacks it; NULL for a
 * part of no such name. */
ORVANEL_API const char* orvanel_tid_part(const orvanel_tid* tid, int part);
/** Writes its serialised TID URI into `buffer` of `size` bytes as orvanel_epc_write() writes a
 * form: the length without the NUL, and ORVANEL_BUFFER_TOO_SMALL when it is `size` or more;
 * 0 with the refusal filled in (ORVANEL_DOES_NOT_FIT) when the TID holds no serial. */
ORVANEL_API size_t orvanel_tid_stid_uri(const orvanel_tid* tid, char* buffer, size_t size,
                                        orvanel_refusal* refusal);

/** GS1's mdid_list.json in `length` bytes, or the compact form epc keeps, as
 * orvanel::MdidList::parse() reads it; NULL with the refusal filled in. */
ORVANEL_API orvanel_mdid_list* orvanel_mdid_list_parse(const char* bytes, size_t length,
                                                       orvanel_refusal* refusal);
/** Releases a list that orvanel_mdid_list_parse() made; releasing NULL does nothing. */
ORVANEL_API void orvanel_mdid_list_free(orvanel_mdid_list* list);
/** The maker's name of a 9-bit MDID, "" when the list has none. */
ORVANEL_API const char* orvanel_mdid_list_manufacturer(const orvanel_mdid_list* list,
                                                       unsigned mdid);
/** The model's name of a maker's tag model number, "" when the list has none. */
ORVANEL_API const char* orvanel_mdid_list_model(const orvanel_mdid_list* list, unsigned mdid,
                                                unsigned tmn);

#ifdef __cplusplus
}
#endif

#endif
