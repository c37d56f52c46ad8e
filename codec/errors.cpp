#include "codec/errors.h"

#include "codec/convert.h"
#include "codec/text.h"

namespace orvanel {
namespace {

constexpr std::u16string_view kConversionPrefix = u"'";
constexpr std::u16string_view kConversionSuffix = u"' is not a valid integer value";

std::u16string fieldName(NumberField field) {
  switch (field) {
    case NumberField::CompanyPrefix: return u"厂商识别代码";
    case NumberField::ItemReference: return u"商品项目代码";
    case NumberField::Serial: return u"产品序列号";
  }
  return {};
}

}  // namespace

CodecError::CodecError(std::u16string message)
    : message_(std::move(message)), utf8_(toUtf8(message_)) {}

ConversionError::ConversionError(std::u16string_view offendingText)
    : CodecError(std::u16string(kConversionPrefix) + std::u16string(offendingText) +
                 std::u16string(kConversionSuffix)),
      offendingText_(offendingText) {}

InvalidInputError partitionOutOfRange(std::int64_t partition) {
  return InvalidInputError(u"分区值 " + IntToText(partition) + u" 无效：SGTIN-96 的分区值为 0 到 6");
}

InvalidInputError fieldOutOfRange(NumberField field, std::int64_t value, std::int64_t maximum) {
  return InvalidInputError(fieldName(field) + u" " + IntToText(value) + u" 超出范围：应为 0 到 " +
                           IntToText(maximum));
}

InvalidInputError batchPastLastSerial(std::int64_t firstSerial, std::int64_t quantity) {
  return InvalidInputError(u"产品序列号 " + IntToText(firstSerial) + u" 起批量产生 " +
                           IntToText(quantity) + u" 个将超过 999999999");
}

InvalidInputError epcWidthInvalid(std::size_t bits) {
  return InvalidInputError(u"EPC 共 " + IntToText(static_cast<std::int64_t>(bits)) +
                           u" 位，SGTIN-96 应为 96 位：请检查标头值和滤值");
}

}  // namespace orvanel
