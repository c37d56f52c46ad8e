// The C interface over the library's EPC: every call catches what the C++ side may throw (out
// of memory) and turns it into a refusal, so that no exception crosses into C.
#include <orvanel/orvanel.h>
#include <orvanel/epc.hpp>
#include <orvanel/tid.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

struct orvanel_epc {
  orvanel::Epc epc;
  // Its fields, made when first asked for: the pointers handed out point into them.
  mutable std::optional<std::vector<orvanel::Field>> fields;

  const std::vector<orvanel::Field>& fieldList() const {
    if (!fields) fields = epc.fields();
    return *fields;
  }
};

struct orvanel_gcp_table {
  orvanel::GcpTable table;
};

struct orvanel_tid {
  orvanel::Tid tid;
};

struct orvanel_mdid_list {
  orvanel::MdidList list;
};

namespace {

// Copies `text` into a fixed field of the refusal, cut to fit with its NUL.
template <std::size_t N>
void copyInto(char (&to)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

void fill(orvanel_refusal* out, int kind, std::size_t offset, std::string_view field,
          std::string_view message) {
  if (out == nullptr) return;
  out->kind = kind;
  out->offset = offset;
  copyInto(out->field, field);
  copyInto(out->message, message);
}

void fill(orvanel_refusal* out, const orvanel::Refusal& r) {
  fill(out, static_cast<int>(r.kind), r.position, r.field, orvanel::describe(r));
}

void succeed(orvanel_refusal* out) { fill(out, ORVANEL_OK, 0, "", ""); }

// Runs a call; a C++ exception (out of memory) becomes a refusal and `failed`.
template <class Call, class T>
T guarded(orvanel_refusal* refusal, T failed, Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    fill(refusal, ORVANEL_OUT_OF_MEMORY, 0, "", "out of memory");
  } catch (...) {
    fill(refusal, ORVANEL_BAD_ARGUMENT, 0, "", "the call failed");
  }
  return failed;
}

// `text` into the caller's buffer with its NUL, or nothing when it does not fit: its length
// either way, and the refusal says which.
// A text of `length` bytes, written at the start of the caller's buffer when it fits (copying
// what `text` gives, if anything), ended there by its NUL; else refused as too small. Its length
// either way.
std::size_t ended(std::size_t length, char* buffer, std::size_t size, orvanel_refusal* refusal,
                  std::string_view text = {}) {
  if (length >= size) {
    fill(refusal, ORVANEL_BUFFER_TOO_SMALL, 0, "",
         "the buffer holds fewer than " + std::to_string(length + 1) + " bytes");
    return length;
  }
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[length] = '\0';
  succeed(refusal);
  return length;
}

// A name of the MDID list (a whole std::string of it, ended by its NUL), or "" for none.
const char* nameText(std::string_view name) { return name.empty() ? "" : name.data(); }

// A table read from GS1's file or from its own compact form, which starts with `magic`: its
// handle, or nullptr and the refusal.
template <class Handle, class Table>
Handle* parseTable(const char* bytes, size_t length, orvanel_refusal* refusal,
                   std::string_view magic) {
  return guarded(refusal, static_cast<Handle*>(nullptr), [&]() -> Handle* {
    if (bytes == nullptr && length > 0) {
      fill(refusal, ORVANEL_BAD_ARGUMENT, 0, "", "no bytes");
      return nullptr;
    }
    const std::string_view text(bytes ? bytes : "", length);
    auto table = text.starts_with(magic) ? Table::deserialise(text) : Table::parse(text);
    if (!table) {
      fill(refusal, table.refusal());
      return nullptr;
    }
    succeed(refusal);
    return new Handle{std::move(*table)};
  });
}

}  // namespace

extern "C" {

const char* orvanel_version(void) { return orvanel::version().data(); }

int orvanel_form_named(const char* name) {
  if (name == nullptr) return -1;
  const auto form = orvanel::formNamed(name);
  return form ? static_cast<int>(*form) : -1;
}

orvanel_epc* orvanel_epc_read(const char* text, size_t length, const orvanel_read_options* options,
                              orvanel_refusal* refusal) {
  return guarded(refusal, static_cast<orvanel_epc*>(nullptr), [&]() -> orvanel_epc* {
    if (text == nullptr && length > 0) {
      fill(refusal, ORVANEL_BAD_ARGUMENT, 0, "", "no text");
      return nullptr;
    }
    orvanel::ReadOptions o;
    if (options != nullptr) {
      if (options->scheme != nullptr) o.scheme = options->scheme;
      if (options->filter < -1 || options->company_prefix_length < -1) {
        fill(refusal, ORVANEL_BAD_ARGUMENT, 0, "", "a filter or company prefix length below -1");
        return nullptr;
      }
      if (options->filter >= 0) o.filter = static_cast<unsigned>(options->filter);
      // 0 is no length: a zeroed length is none, as -1 is.
      if (options->company_prefix_length > 0) {
        o.companyPrefixLength = options->company_prefix_length;
      }
      if (options->gcp != nullptr) o.gcp = &options->gcp->table;
    }
    auto epc = orvanel::Epc::read(std::string_view(text ? text : "", length), o);
    if (!epc) {
      fill(refusal, epc.refusal());
      return nullptr;
    }
    auto* out = new orvanel_epc{std::move(*epc), std::nullopt};
    succeed(refusal);
    return out;
  });
}

void orvanel_epc_free(orvanel_epc* epc) { delete epc; }

// The schemes' names are literals of the generated tables, each ended by its NUL.
const char* orvanel_epc_scheme(const orvanel_epc* epc) {
  return epc == nullptr ? "" : epc->epc.scheme().name.data();
}

unsigned orvanel_epc_filter(const orvanel_epc* epc) {
  return epc == nullptr ? 0 : epc->epc.filter();
}

size_t orvanel_epc_field_count(const orvanel_epc* epc) {
  return guarded(nullptr, std::size_t{0},
                 [&] { return epc == nullptr ? 0 : epc->fieldList().size(); });
}

const char* orvanel_epc_field_name(const orvanel_epc* epc, size_t i) {
  return guarded(nullptr, static_cast<const char*>(nullptr), [&]() -> const char* {
    return epc == nullptr || i >= epc->fieldList().size() ? nullptr
                                                          : epc->fieldList()[i].name.c_str();
  });
}

const char* orvanel_epc_field_value(const orvanel_epc* epc, size_t i) {
  return guarded(nullptr, static_cast<const char*>(nullptr), [&]() -> const char* {
    return epc == nullptr || i >= epc->fieldList().size() ? nullptr
                                                          : epc->fieldList()[i].value.c_str();
  });
}

size_t orvanel_epc_write(const orvanel_epc* epc, int form, const char* stem, char* buffer,
                         size_t size, orvanel_refusal* refusal) {
  return guarded(refusal, std::size_t{0}, [&]() -> std::size_t {
    if (epc == nullptr || form < 0 || form >= static_cast<int>(orvanel::kFormNames.size()) ||
        (buffer == nullptr && size > 0)) {
      fill(refusal, ORVANEL_BAD_ARGUMENT, 0, "", "no EPC, no such form, or no buffer");
      return 0;
    }
    const std::string_view link = stem == nullptr ? orvanel::kDefaultDigitalLinkStem : stem;
    // Written into the caller's buffer, less the byte of its NUL.
    const auto length =
        epc->epc.writeTo(static_cast<orvanel::Form>(form), link, {buffer, size > 0 ? size - 1 : 0});
    if (!length) {
      fill(refusal, length.refusal());
      return 0;
    }
    return ended(*length, buffer, size, refusal);
  });
}

orvanel_gcp_table* orvanel_gcp_table_parse(const char* bytes, size_t length,
                                           orvanel_refusal* refusal) {
  return parseTable<orvanel_gcp_table, orvanel::GcpTable>(bytes, length, refusal, "OGCP");
}

void orvanel_gcp_table_free(orvanel_gcp_table* table) { delete table; }

int orvanel_gcp_table_lookup(const orvanel_gcp_table* table, const char* digits) {
  if (table == nullptr || digits == nullptr) return -1;
  const auto length = table->table.find(digits);
  if (!length) return -2;
  return *length ? static_cast<int>(**length) : -1;
}

orvanel_tid* orvanel_tid_read(const char* text, size_t length, orvanel_refusal* refusal) {
  return guarded(refusal, static_cast<orvanel_tid*>(nullptr), [&]() -> orvanel_tid* {
    if (text == nullptr && length > 0) {
      fill(refusal, ORVANEL_BAD_ARGUMENT, 0, "", "no text");
      return nullptr;
    }
    auto tid = orvanel::Tid::read(std::string_view(text ? text : "", length));
    if (!tid) {
      fill(refusal, tid.refusal());
      return nullptr;
    }
    succeed(refusal);
    return new orvanel_tid{std::move(*tid)};
  });
}

void orvanel_tid_free(orvanel_tid* tid) { delete tid; }

unsigned orvanel_tid_mdid(const orvanel_tid* tid) { return tid == nullptr ? 0 : tid->tid.mdid; }

unsigned orvanel_tid_tmn(const orvanel_tid* tid) { return tid == nullptr ? 0 : tid->tid.tmn; }

unsigned orvanel_tid_flags(const orvanel_tid* tid) {
  if (tid == nullptr) return 0;
  const orvanel::Tid& t = tid->tid;
  return unsigned(t.xtid) * ORVANEL_TID_XTID | unsigned(t.security) * ORVANEL_TID_SECURITY |
         unsigned(t.file) * ORVANEL_TID_FILE;
}

long orvanel_tid_xtid_header(const orvanel_tid* tid) {
  return tid == nullptr || !tid->tid.xtidHeader ? -1 : long{*tid->tid.xtidHeader};
}

const char* orvanel_tid_part(const orvanel_tid* tid, int part) {
  // In the order of orvanel_tid_part_name.
  static constexpr std::string orvanel::Tid::*kParts[] = {
      &orvanel::Tid::serial, &orvanel::Tid::optionalCommandSupport, &orvanel::Tid::blockWriteErase,
      &orvanel::Tid::userMemory, &orvanel::Tid::rest};
  if (tid == nullptr || part < 0 || part >= static_cast<int>(std::size(kParts))) return nullptr;
  return (tid->tid.*kParts[part]).c_str();
}

size_t orvanel_tid_stid_uri(const orvanel_tid* tid, char* buffer, size_t size,
                            orvanel_refusal* refusal) {
  return guarded(refusal, std::size_t{0}, [&]() -> std::size_t {
    if (tid == nullptr || (buffer == nullptr && size > 0)) {
      fill(refusal, ORVANEL_BAD_ARGUMENT, 0, "", "no TID, or no buffer");
      return 0;
    }
    const auto uri = tid->tid.stidUri();
    if (!uri) {
      fill(refusal, uri.refusal());
      return 0;
    }
    return ended(uri->size(), buffer, size, refusal, *uri);
  });
}

orvanel_mdid_list* orvanel_mdid_list_parse(const char* bytes, size_t length,
                                           orvanel_refusal* refusal) {
  return parseTable<orvanel_mdid_list, orvanel::MdidList>(bytes, length, refusal, "OMDL");
}

void orvanel_mdid_list_free(orvanel_mdid_list* list) { delete list; }

const char* orvanel_mdid_list_manufacturer(const orvanel_mdid_list* list, unsigned mdid) {
  return list == nullptr ? "" : nameText(list->list.manufacturer(mdid));
}

const char* orvanel_mdid_list_model(const orvanel_mdid_list* list, unsigned mdid, unsigned tmn) {
  return list == nullptr ? "" : nameText(list->list.model(mdid, tmn));
}

}  // extern "C"
