#include "ui/errortext.h"

#include <orvanel/window/errors.h>

namespace {

QString number(std::int64_t value) { return QString::number(value); }

QString fieldName(orvanel::window::NumberField field) {
  switch (field) {
    case orvanel::window::NumberField::CompanyPrefix: return QStringLiteral("厂商识别代码");
    case orvanel::window::NumberField::ItemReference: return QStringLiteral("商品项目代码");
    case orvanel::window::NumberField::Serial: return QStringLiteral("产品序列号");
  }
  return {};
}

QString render(const orvanel::window::RefusalDetails& d) {
  using orvanel::window::InputRefusal;
  switch (d.kind) {
    case InputRefusal::PartitionOutOfRange:
      return QStringLiteral("分区值 %1 无效：SGTIN-96 的分区值为 %2 到 %3")
          .arg(number(d.value), number(d.minimum), number(d.maximum));
    case InputRefusal::FieldOutOfRange:
      return QStringLiteral("%1 %2 超出范围：应为 %3 到 %4")
          .arg(fieldName(d.field), number(d.value), number(d.minimum), number(d.maximum));
    case InputRefusal::BatchPastLastSerial:
      return QStringLiteral("产品序列号 %1 起批量产生 %2 个将超过 %3")
          .arg(number(d.value), number(d.quantity), number(d.maximum));
    case InputRefusal::BatchSerialNotNineDigits:
      return QStringLiteral("产品序列号 %1 无法批量产生：连续的序列号须为 %2 到 %3 的九位数字")
          .arg(QString::fromStdU16String(d.text), number(d.minimum), number(d.maximum));
    case InputRefusal::EpcWidthInvalid:
      return QStringLiteral("EPC 共 %1 位，SGTIN-96 应为 %2 位：请检查标头值和滤值")
          .arg(number(d.value), number(d.maximum));
  }
  return {};
}

}  // namespace

namespace orvanel::ui {

QString windowMessage(const std::exception& error) {
  if (const auto* refusal = dynamic_cast<const orvanel::window::InvalidInputError*>(&error))
    return render(refusal->details());
  // The codec's own message whole: what() is a C string, which a NUL in the text would end.
  if (const auto* codec = dynamic_cast<const orvanel::window::CodecError*>(&error))
    return QString::fromStdU16String(codec->message());
  return QString::fromUtf8(error.what());
}

}  // namespace orvanel::ui
