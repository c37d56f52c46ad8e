// The SGTIN-96 encoder: a UPC-A text and a serial text (plus the fixed header,
// filter and partition texts) become a 24-digit EPC and its URN body, singly or
// as a batch of consecutive serials. The state mirrors the encode tab: inputs
// are read afresh on every run, results are kept between runs, and a run that
// throws leaves the fields it had already written with their new values.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvanel::window {

struct EncoderInputs {
  std::u16string upc;        // 12 characters; the 12th (check digit) is not used
  std::u16string serial;     // 9 characters
  std::u16string partition;  // decimal
  std::u16string header;     // hex
  std::u16string filter;     // bits
  std::u16string quantity;   // batch size
};

// The six bit strings an EPC is joined from, in layout order.
struct EncodeBitFields {
  std::u16string header, filter, partition, company, item, serial;
};

struct EncoderState {
  EncoderInputs inputs;
  std::u16string itemReference;  // characters 7 to 11 of the UPC-A text
  EncodeBitFields bits;
  std::u16string urn;
  std::u16string epc;  // the last EPC handed out; kept so that runs reuse its storage
};

// Receives each generated EPC (24 upper-case hex digits) with its URN body. A
// sink reads the state at most; a batch relies on its inputs staying put.
using EpcSink = std::function<void(const std::u16string& epc, const std::u16string& urn)>;

// An EpcSink that appends the EPCs to a list.
EpcSink appendTo(std::vector<std::u16string>& list);

// The serial field holds at most this many characters. A batch writes each
// next serial as plain decimal text, so its serials run from the first
// nine-digit number to the last.
constexpr std::size_t kSerialMaxLength = 9;
constexpr std::int64_t kFirstNineDigitSerial = 100000000;
constexpr std::int64_t kLastSerial = 999999999;

// Fills item reference and bit fields from the inputs.
void PrepareFields(EncoderState& state);

// One EPC from the current inputs. Returns false, changing nothing, when the
// UPC-A text is not 12 characters or the serial text not 9.
bool GenerateOne(EncoderState& state, const EpcSink& sink);

// Quantity EPCs for consecutive serials from the serial input on, leaving the
// serial input at the next unused serial (empty after 999999999). A quantity
// below 1 or a wrong length does nothing. A batch that would pass 999999999,
// or of more than one EPC whose next serial would be shorter than nine digits
// (a serial text such as "+12345678" or "000000005"), is refused before
// anything changes.
void GenerateBatch(EncoderState& state, const EpcSink& sink);

// The checks GenerateBatch makes before its first EPC, changing nothing:
// returns how many EPCs the batch makes (0 where it does nothing) or throws
// its refusal. The EPCs after the first differ from it only in the serial.
std::int32_t CheckBatch(const EncoderState& state);

}  // namespace orvanel::window
