// The partition tables of GS1 EPC Tag Data Standard 1.13 section 14.5, typed here from the
// standard, against the binary options of the generated scheme tables. The encoder and decoder read
// those same tables, so a fault in them passes round trips; tables typed apart do not share it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "codec/tds/epc.h"

namespace orvanel::tds {
namespace {

// What a table's last two columns say of the field after the GS1 Company Prefix.
enum class Other : std::uint8_t {
  Digits,     // "Bits (N)", "Digits": N bits holding exactly that many digits (14.3.3)
  MaxDigits,  // "Bits (N)", "Max Digits (K)": an integer without leading zeros (14.3.4)
  MaxChars,   // "Bits (N)", "Maximum Characters": 7-bit characters, zeros up to N bits (14.3.5)
  MaxBits,    // "Maximum Bits (N)", "Maximum Characters": 6-bit characters, then 000000 (14.3.9)
};

struct Row {
  int p;      // partition value
  int m, l;   // GS1 Company Prefix bits and digits
  int n;      // the other field's bits
  int count;  // its digits or characters, as the last column gives them
};

struct Table {
  std::string_view name;
  std::string_view schemes[3];  // the schemes whose coding tables name it
  std::string_view field;       // the other field, as the codec names it
  Other other;
  Row rows[7];
};

const Table kTables[] = {
    {"14-2",
     {"SGTIN-96", "SGTIN-198"},
     "itemref",  // indicator or pad digit, then item reference
     Other::Digits,
     {
         {0, 40, 12, 4, 1},
         {1, 37, 11, 7, 2},
         {2, 34, 10, 10, 3},
         {3, 30, 9, 14, 4},
         {4, 27, 8, 17, 5},
         {5, 24, 7, 20, 6},
         {6, 20, 6, 24, 7},
     }},
    {"14-5",
     {"SSCC-96"},
     "serialref",  // extension digit, then serial reference
     Other::Digits,
     {
         {0, 40, 12, 18, 5},
         {1, 37, 11, 21, 6},
         {2, 34, 10, 24, 7},
         {3, 30, 9, 28, 8},
         {4, 27, 8, 31, 9},
         {5, 24, 7, 34, 10},
         {6, 20, 6, 38, 11},
     }},
    {"14-7",
     {"SGLN-96", "SGLN-195"},
     "locationref",
     Other::Digits,
     {
         {0, 40, 12, 1, 0},
         {1, 37, 11, 4, 1},
         {2, 34, 10, 7, 2},
         {3, 30, 9, 11, 3},
         {4, 27, 8, 14, 4},
         {5, 24, 7, 17, 5},
         {6, 20, 6, 21, 6},
     }},
    {"14-10",
     {"GRAI-96", "GRAI-170"},
     "assettype",
     Other::Digits,
     {
         {0, 40, 12, 4, 0},
         {1, 37, 11, 7, 1},
         {2, 34, 10, 10, 2},
         {3, 30, 9, 14, 3},
         {4, 27, 8, 17, 4},
         {5, 24, 7, 20, 5},
         {6, 20, 6, 24, 6},
     }},
    {"14-13",
     {"GIAI-96"},
     "indassetref",
     Other::MaxDigits,
     {
         {0, 40, 12, 42, 13},
         {1, 37, 11, 45, 14},
         {2, 34, 10, 48, 15},
         {3, 30, 9, 52, 16},
         {4, 27, 8, 55, 17},
         {5, 24, 7, 58, 18},
         {6, 20, 6, 62, 19},
     }},
    {"14-15",
     {"GIAI-202"},
     "indassetref",
     Other::MaxChars,
     {
         {0, 40, 12, 148, 18},
         {1, 37, 11, 151, 19},
         {2, 34, 10, 154, 20},
         {3, 30, 9, 158, 21},
         {4, 27, 8, 161, 22},
         {5, 24, 7, 164, 23},
         {6, 20, 6, 168, 24},
     }},
    {"14-17",
     {"GSRN-96", "GSRNP-96"},
     "serviceref",
     Other::Digits,
     {
         {0, 40, 12, 18, 5},
         {1, 37, 11, 21, 6},
         {2, 34, 10, 24, 7},
         {3, 30, 9, 28, 8},
         {4, 27, 8, 31, 9},
         {5, 24, 7, 34, 10},
         {6, 20, 6, 38, 11},
     }},
    {"14-20",
     {"GDTI-96", "GDTI-113", "GDTI-174"},
     "doctype",
     Other::Digits,
     {
         {0, 40, 12, 1, 0},
         {1, 37, 11, 4, 1},
         {2, 34, 10, 7, 2},
         {3, 30, 9, 11, 3},
         {4, 27, 8, 14, 4},
         {5, 24, 7, 17, 5},
         {6, 20, 6, 21, 6},
     }},
    {"14-24",
     {"CPI-96"},
     "comppartref",
     Other::MaxDigits,
     {
         {0, 40, 12, 11, 3},
         {1, 37, 11, 14, 4},
         {2, 34, 10, 17, 5},
         {3, 30, 9, 21, 6},
         {4, 27, 8, 24, 7},
         {5, 24, 7, 27, 8},
         {6, 20, 6, 31, 9},
     }},
    {"14-25",
     {"CPI-var"},
     "comppartref",
     Other::MaxBits,
     {
         {0, 40, 12, 114, 18},
         {1, 37, 11, 120, 19},
         {2, 34, 10, 126, 20},
         {3, 30, 9, 132, 21},
         {4, 27, 8, 138, 22},
         {5, 24, 7, 144, 23},
         {6, 20, 6, 150, 24},
     }},
    {"14-28",
     {"SGCN-96"},
     "couponref",
     Other::Digits,
     {
         {0, 40, 12, 1, 0},
         {1, 37, 11, 4, 1},
         {2, 34, 10, 7, 2},
         {3, 30, 9, 11, 3},
         {4, 27, 8, 14, 4},
         {5, 24, 7, 17, 5},
         {6, 20, 6, 21, 6},
     }},
    // Section 14.5.10 names Table 14-30 for both ITIP schemes; their coding tables (14-31, 14-32)
    // name the SGTIN's Table 14-2, whose rows are the same.
    {"14-30",
     {"ITIP-110", "ITIP-212"},
     "itemref",  // indicator or pad digit, then item reference
     Other::Digits,
     {
         {0, 40, 12, 4, 1},
         {1, 37, 11, 7, 2},
         {2, 34, 10, 10, 3},
         {3, 30, 9, 14, 4},
         {4, 27, 8, 17, 5},
         {5, 24, 7, 20, 6},
         {6, 20, 6, 24, 7},
     }},
};

const Table* tableOf(std::string_view scheme) {
  for (const Table& t : kTables) {
    for (std::string_view name : t.schemes) {
      if (name == scheme) return &t;
    }
  }
  return nullptr;
}

std::string partitionBits(int p) {
  return {char('0' + ((p >> 2) & 1)), char('0' + ((p >> 1) & 1)), char('0' + (p & 1))};
}

std::string_view slotName(const Scheme& s, const Token& t) {
  if (std::size_t(t.slot) >= s.slots.size()) return "(no such slot)";
  return s.slots[t.slot];
}

// The row's binary option: after the filter, the partition value, the GS1 Company Prefix and the
// other field, in the order of the scheme's coding table.
void checkRow(const Scheme& s, const Table& table, const Row& row) {
  const Option* option = nullptr;
  for (const Option& o : s.level(Level::Binary).options) {
    if (int(o.key) == row.l) {
      option = &o;
      break;
    }
  }
  ASSERT_NE(option, nullptr) << "no binary option for a " << row.l << "-digit company prefix";
  const std::span<const Token> g = option->grammar;
  std::size_t f = 0;
  while (f < g.size() && !(g[f].kind == TokenKind::Field && slotName(s, g[f]) == "filter")) ++f;
  ASSERT_LT(f + 3, g.size()) << "no filter followed by partition, company prefix and field";

  const Token& partition = g[f + 1];
  ASSERT_EQ(partition.kind, TokenKind::Literal);
  EXPECT_EQ(std::string(partition.literal), partitionBits(row.p));
  EXPECT_EQ(partition.literalBits, std::uint64_t(row.p));

  const Token& prefix = g[f + 2];
  ASSERT_EQ(prefix.kind, TokenKind::Field);
  EXPECT_EQ(slotName(s, prefix), "gs1companyprefix");
  EXPECT_EQ(int(prefix.bits), row.m);
  EXPECT_EQ(int(prefix.length), row.l);

  const Token& field = g[f + 3];
  ASSERT_EQ(field.kind, TokenKind::Field);
  EXPECT_EQ(slotName(s, field), table.field);
  switch (table.other) {
    case Other::Digits:
      EXPECT_EQ(int(field.bits), row.n);
      EXPECT_EQ(int(field.length), row.count);
      break;
    case Other::MaxDigits:  // any count of digits, up to K, that N bits hold
      EXPECT_EQ(int(field.bits), row.n);
      EXPECT_EQ(int(field.length), -1);
      ASSERT_TRUE(field.hasRange);
      EXPECT_EQ(int(std::to_string(field.maximum).size()), row.count)
          << "maximum " << field.maximum;
      break;
    case Other::MaxChars:
      EXPECT_EQ(int(field.bits), row.n);
      EXPECT_EQ(field.encoding, Encoding::String7);
      EXPECT_EQ(int(field.maxChars), row.count);
      break;
    case Other::MaxBits: {
      // As long as its characters: N is the most of them at 6 bits each, and six zero bits.
      EXPECT_EQ(int(field.bits), 0);
      EXPECT_EQ(field.encoding, Encoding::String6);
      EXPECT_EQ(int(field.maxChars), row.count);
      ASSERT_LT(f + 4, g.size()) << "no terminator";
      const Token& end = g[f + 4];
      EXPECT_EQ(end.kind, TokenKind::Literal);
      EXPECT_EQ(end.literal, "000000");
      EXPECT_EQ(6 * int(field.maxChars) + int(end.literal.size()), row.n);
      break;
    }
  }
}

TEST(PartitionTables, EveryRowAsTheStandardPrintsIt) {
  for (const Table& table : kTables) {
    for (std::string_view name : table.schemes) {
      if (name.empty()) continue;
      const Scheme* s = schemeNamed(name);
      if (s == nullptr) {
        ADD_FAILURE() << name << ": no such scheme";
        continue;
      }
      for (const Row& row : table.rows) {
        SCOPED_TRACE(std::string(name) + " P=" + std::to_string(row.p) + " (Table " +
                     std::string(table.name) + ")");
        checkRow(*s, table, row);
      }
    }
  }
}

// The schemes whose options are keyed by company prefix length are those with a table above, and
// each has one option per row: none missing, none added.
TEST(PartitionTables, OneBinaryOptionPerRow) {
  for (const Scheme* s : schemes()) {
    const Table* table = tableOf(s->name);
    EXPECT_EQ(s->companyPrefixOptions, table != nullptr) << s->name;
    if (table != nullptr) {
      EXPECT_EQ(s->level(Level::Binary).options.size(), std::size(table->rows)) << s->name;
    }
  }
}

}  // namespace
}  // namespace orvanel::tds
