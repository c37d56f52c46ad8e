// The decode tab at work: an EPC typed or pasted into the field and decoded
// into the read-only result fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "form_fixture.h"
#include "qt_printers.h"

namespace {

const QString kExampleBits =
    "001100000011010000000001001100011100100001100001011011100100000000010001001010101000"
    "100000000001";

class DecodeTab : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->tbc1->setCurrentIndex(1);
  }

  void decode(const QString& epc) {
    form->edtEPC->clear();
    focus(form->edtEPC);
    QApplication::clipboard()->setText(epc);
    key(Qt::Key_V, Qt::ControlModifier);
    click(form->btn2);
  }

  QStringList shown() const {
    return {form->edtHead->text(),    form->edtfilter->text(),  form->edtPart->text(),
            form->edtFactory->text(), form->edtProduct->text(), form->edtitemno->text(),
            form->edtUrnEPC->text(),  form->mmo2->toPlainText()};
  }

  const QStringList example = {
      "30", "001", "5", "19570", "99769", "288000001", "19570.99769.288000001", kExampleBits};
};

TEST_F(DecodeTab, PastedExampleFillsTheFields) {
  decode("30340131C8616E40112A8801");
  EXPECT_EQ(shown(), example);
  EXPECT_EQ(form->mmo2->document()->blockCount(), 1);
  EXPECT_EQ(form->edtEpcBin->text(), "");

  form->edtEPC->clear();
  focus(form->edtEPC);
  type("30340131c8616e40112a8801");
  click(form->btn2);
  EXPECT_EQ(shown(), example);
}

TEST_F(DecodeTab, SecondEpcReplacesEverything) {
  decode("30340131C8616E40112A8801");
  decode("3020FFFFFFFFFFFFFFFFFFFF");
  EXPECT_EQ(shown().mid(0, 7), (QStringList{"30", "001", "0", "274877906943", "15", "274877906943",
                                            "274877906943.15.274877906943"}));
  EXPECT_EQ(form->mmo2->document()->blockCount(), 1);
}

TEST_F(DecodeTab, PastingKeepsTheFirst24Characters) {
  decode("30340131C8616E40112A8801FFFF");
  EXPECT_EQ(form->edtEPC->text(), "30340131C8616E40112A8801");
  EXPECT_EQ(shown(), example);
}

TEST_F(DecodeTab, ShortTextChangesNothing) {
  decode("30340131C8616E40112A8801");
  decode("3020FFFFFFFFFFFFFFFFFFF");
  EXPECT_EQ(shown(), example);
}

TEST_F(DecodeTab, BadCharacterIsShownAndLeavesTheOutputs) {
  RecordedErrors errors;
  decode("30340131C8616E40112A8801");
  decode("30340131C8616E40112A880G");
  EXPECT_EQ(errors.messages, QStringList{"'$G' is not a valid integer value"});
  EXPECT_EQ(shown(), example);
  EXPECT_EQ(form->edtEpcBin->text(), kExampleBits.left(88));
}

TEST_F(DecodeTab, PartitionSevenShowsNoNumbers) {
  RecordedErrors errors;
  decode("30340131C8616E40112A8801");
  decode("303C0131C8616E40112A8801");
  EXPECT_EQ(errors.messages, QStringList{u"分区值 7 无效：SGTIN-96 的分区值为 0 到 6"_qs});
  EXPECT_EQ(shown().mid(0, 7), (QStringList{"30", "001", "7", "", "", "", ""}));
}

}  // namespace
