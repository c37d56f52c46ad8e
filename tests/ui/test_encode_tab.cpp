// The encode tab at work, through the real widgets and real input events:
// key filters, click-to-clear, the serial fix-up, generating, batches,
// clearing and saving the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <orvanel/window/decoder.h>
#include "form_fixture.h"
#include "qt_printers.h"
#include "ui/listfile.h"

using namespace orvanel::window;

using namespace orvanel::ui;

namespace {

const QString kDefaultEpc = "30340131C8616E40112A8801";

QStringList lines(const QPlainTextEdit* memo) {
  const QString text = memo->toPlainText();
  return text.isEmpty() ? QStringList() : text.split('\n');
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class EncodeTab : public FormTest {
 protected:
  // Empties a field without going through its handlers.
  void emptyAndFocus(QLineEdit* field) {
    field->clear();
    focus(field);
  }
};

TEST_F(EncodeTab, DigitFilterOnTheNumericFields) {
  struct Case {
    QString typed;
    QString kept;
  } const cases[] = {
      {"123", "123"},
      {"1a2b", "12"},
      {"- +$x.", ""},
      {u"\uFF11\uFF12"_qs, u"\uFF11\uFF12"_qs},              // full-width digits
      {u"\u0663\u0968"_qs, u"\u0663\u0968"_qs},              // Arabic-Indic and Devanagari digits
      {u"\u2163\u00B2\u00BD"_qs, u"\u2163\u00B2\u00BD"_qs},  // letter and other numbers
      {u"一二\uFF21"_qs, ""},                                // CJK numerals are letters
  };
  for (QLineEdit* field : {form->edtCompanyCode, form->edtSerial, form->edtQty}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(field->objectName().toStdString() + " " + c.typed.toStdString());
      emptyAndFocus(field);
      typeCharacters(c.typed);
      EXPECT_EQ(field->text(), c.kept.left(field->maxLength()));
    }
  }
  // The fields without a filter take anything.
  emptyAndFocus(form->edtPartity16Hex);
  type("x5");
  EXPECT_EQ(form->edtPartity16Hex->text(), "x5");
}

TEST_F(EncodeTab, KeysWithoutCharactersAndShortcutsPass) {
  emptyAndFocus(form->edtCompanyCode);
  type("1234");
  key(Qt::Key_Backspace);
  key(Qt::Key_Left);
  type("9");
  EXPECT_EQ(form->edtCompanyCode->text(), "1293");
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "1293");
  key(Qt::Key_Delete);
  EXPECT_EQ(form->edtCompanyCode->text(), "");
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->edtCompanyCode->text(), "1293");
  key(Qt::Key_End);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->edtCompanyCode->text(), "12931293");
  key(Qt::Key_Tab);
  EXPECT_TRUE(form->edtSerial->hasFocus());
  // A thirteenth digit does not fit.
  emptyAndFocus(form->edtCompanyCode);
  type("0195709976961");
  EXPECT_EQ(form->edtCompanyCode->text(), "019570997696");
}

// Alt with a key is a shortcut and types nothing into the filtered fields.
TEST_F(EncodeTab, AltWithAKeyTypesNothing) {
  for (QLineEdit* field : {form->edtCompanyCode, form->edtSerial, form->edtQty}) {
    SCOPED_TRACE(field->objectName().toStdString());
    emptyAndFocus(field);
    type("01");
    for (const Qt::Key shortcut : {Qt::Key_A, Qt::Key_Minus, Qt::Key_Space, Qt::Key_Period})
      key(shortcut, Qt::AltModifier);
    type("2");
    EXPECT_EQ(field->text(), "012");
  }
}

TEST_F(EncodeTab, PastingIsNotFiltered) {
  RecordedErrors errors;
  emptyAndFocus(form->edtQty);
  QApplication::clipboard()->setText("12ab");
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->edtQty->text(), "12ab");
  click(form->btn1);
  EXPECT_EQ(errors.messages, QStringList{"'12ab' is not a valid integer value"});
  EXPECT_TRUE(lines(form->mmo1).isEmpty());

  emptyAndFocus(form->edtSerial);
  QApplication::clipboard()->setText("123456789012");
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->edtSerial->text(), "123456789");
}

TEST_F(EncodeTab, InputMethodCommitsAreFiltered) {
  focus(form->edtSerial);
  form->edtSerial->clear();
  QInputMethodEvent commit;
  commit.setCommitString(u"1二3a\uFF14"_qs);
  QApplication::sendEvent(form->edtSerial, &commit);
  EXPECT_EQ(form->edtSerial->text(), u"13\uFF14"_qs);
}

TEST_F(EncodeTab, ClickEmptiesTheField) {
  for (QLineEdit* field : {form->edtCompanyCode, form->edtSerial}) {
    SCOPED_TRACE(field->objectName().toStdString());
    ASSERT_FALSE(field->text().isEmpty());
    click(field);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->hasFocus());
  }
  // Not the quantity, and not a right click.
  click(form->edtQty);
  EXPECT_EQ(form->edtQty->text(), "0");
  form->edtSerial->setText("288000001");
  click(form->edtSerial, Qt::RightButton);
  if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  EXPECT_EQ(form->edtSerial->text(), "288000001");
}

TEST_F(EncodeTab, ReleaseEndingADoubleClickOrOutsideDoesNotClear) {
  QLineEdit* field = form->edtSerial;
  const QPointF inside = QRectF(field->rect()).center();
  auto send = [&](QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, field->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(field, &event);
  };
  field->setText("123");
  send(QEvent::MouseButtonDblClick, inside);
  send(QEvent::MouseButtonRelease, inside);
  EXPECT_EQ(field->text(), "123");
  send(QEvent::MouseButtonPress, inside);
  send(QEvent::MouseButtonRelease, QPointF(-5, -5));  // released outside
  EXPECT_EQ(field->text(), "123");
  send(QEvent::MouseButtonPress, inside);
  send(QEvent::MouseButtonRelease, inside);
  EXPECT_EQ(field->text(), "");
}

TEST_F(EncodeTab, KeyboardFocusDoesNotClear) {
  focus(form->edtCompanyCode);
  key(Qt::Key_Tab);
  EXPECT_TRUE(form->edtSerial->hasFocus());
  EXPECT_EQ(form->edtSerial->text(), "288000001");
  EXPECT_EQ(form->edtCompanyCode->text(), "019570997696");
}

TEST_F(EncodeTab, ClickedEmptySerialGeneratesNothing) {
  click(form->edtSerial);
  click(form->btnToURI);
  EXPECT_TRUE(lines(form->mmo1).isEmpty());
}

TEST_F(EncodeTab, LeadingZeroFixUpWhenLeavingTheSerial) {
  struct Case {
    const char* name;
    QString before, after;
    std::function<void()> leave;
  } const cases[] = {
      {"tab", "012345678", "112345678", [&] { key(Qt::Key_Tab); }},
      {"another field", "000000001", "100000001", [&] { click(form->edtQty); }},
      {"tab header", "012345678", "112345678",
       [&] {
         QTabBar* bar = form->tbc1->tabBar();
         clickAt(bar->mapTo(form.get(), bar->tabRect(2).center()));
         form->tbc1->setCurrentIndex(0);
       }},
      {"empty", "", "", [&] { key(Qt::Key_Tab); }},
      {"no leading zero", "288000001", "288000001", [&] { key(Qt::Key_Tab); }},
      {"enter stays", "012345678", "012345678", [&] { key(Qt::Key_Return); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->edtSerial->setText(c.before);
    focus(form->edtSerial);
    c.leave();
    EXPECT_EQ(form->edtSerial->text(), c.after);
  }
}

TEST_F(EncodeTab, FixUpRunsBeforeTheButtonReadsTheSerial) {
  form->edtSerial->setText("012345678");
  focus(form->edtSerial);
  click(form->btnToURI);
  EXPECT_EQ(form->edtSerial->text(), "112345678");
  EXPECT_EQ(form->edtUrn->text(), "19570.99769.112345678");
}

TEST_F(EncodeTab, GenerateTwiceThenBatch) {
  click(form->btnToURI);
  click(form->btnToURI);
  EXPECT_EQ(lines(form->mmo1), (QStringList{kDefaultEpc, kDefaultEpc}));
  EXPECT_EQ(form->edtSerial->text(), "288000001");
  EXPECT_EQ(form->edtUrn->text(), "19570.99769.288000001");
  EXPECT_EQ(form->edtItemReference->text(), "99769");
  EXPECT_EQ(form->edtCompanyCode2Hex->text(), "000000000100110001110010");

  form->edtQty->setText("3");
  click(form->btn1);
  EXPECT_EQ(lines(form->mmo1).mid(2),
            (QStringList{"30340131C8616E40112A8801", "30340131C8616E40112A8802",
                         "30340131C8616E40112A8803"}));
  EXPECT_EQ(form->edtSerial->text(), "288000004");

  // A double-click is two clicks: two batches, the second going on.
  QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                     windowPointOf(form->btn1));
  EXPECT_EQ(lines(form->mmo1).size(), 11);
  EXPECT_EQ(lines(form->mmo1).last(), "30340131C8616E40112A8809");
  EXPECT_EQ(form->edtSerial->text(), "288000010");

  click(form->btnClear);
  EXPECT_TRUE(lines(form->mmo1).isEmpty());
  click(form->btnClear);
  EXPECT_TRUE(lines(form->mmo1).isEmpty());
}

TEST_F(EncodeTab, FullBatchLandsAtOnce) {
  form->edtQty->setText("9999");
  click(form->btn1);
  const QStringList generated = lines(form->mmo1);
  ASSERT_EQ(generated.size(), 9999);
  orvanel::window::DecoderOutputs last;
  ASSERT_TRUE(orvanel::window::Decode(generated.last().toStdU16String(), last));
  EXPECT_EQ(last.urn, u"19570.99769.288009999");
  EXPECT_EQ(form->edtSerial->text(), "288010000");
  EXPECT_EQ(form->mmo1->verticalScrollBar()->value(), 0);  // not scrolled along
}

TEST_F(EncodeTab, ConversionErrorLeavesWhatWasWritten) {
  RecordedErrors errors;
  form->edtPartity16Hex->setText("5a");
  click(form->btnToURI);
  EXPECT_EQ(errors.messages, QStringList{"'5a' is not a valid integer value"});
  EXPECT_EQ(form->edtItemReference->text(), "99769");
  EXPECT_EQ(form->edtHead2Hex->text(), "00110000");
  EXPECT_EQ(form->edtfilter2->text(), "001");
  EXPECT_EQ(form->edtPartity2Hex->text(), "");
  EXPECT_EQ(form->edtUrn->text(), "");
  EXPECT_TRUE(lines(form->mmo1).isEmpty());

  // The window carries on.
  form->edtPartity16Hex->setText("6");
  click(form->btnToURI);
  EXPECT_EQ(lines(form->mmo1), QStringList{"3038131C80616E40112A8801"});
}

TEST_F(EncodeTab, RefusalsShowTheirMessage) {
  RecordedErrors errors;
  form->edtPartity16Hex->setText("7");
  click(form->btnToURI);
  form->edtPartity16Hex->setText("5");
  form->edtSerial->setText("999999998");
  form->edtQty->setText("3");
  click(form->btn1);
  EXPECT_EQ(form->edtSerial->text(), "999999998");
  form->edtSerial->setText("+12345678");
  click(form->btn1);
  EXPECT_EQ(form->edtSerial->text(), "+12345678");
  EXPECT_EQ(
      errors.messages,
      (QStringList{
          u"分区值 7 无效：SGTIN-96 的分区值为 0 到 6"_qs,
          u"产品序列号 999999998 起批量产生 3 个将超过 999999999"_qs,
          u"产品序列号 +12345678 无法批量产生：连续的序列号须为 100000000 到 999999999 的九位数字"_qs}));
  EXPECT_TRUE(lines(form->mmo1).isEmpty());
}

TEST_F(EncodeTab, HiddenPrepareButtonFillsTheFields) {
  form->btnTo2hex->click();
  EXPECT_EQ(form->edtSerial2Hex->text(), "00000000010001001010101000100000000001");
  EXPECT_EQ(form->edtitem2Hex->text(), "00011000010110111001");
  EXPECT_TRUE(lines(form->mmo1).isEmpty());
}

class SaveList : public EncodeTab {
 protected:
  void SetUp() override {
    EncodeTab::SetUp();
    form->chooseSaveFile = [this](const QStringList& filters, QString& selected) {
      ++asked;
      offered = filters;
      selected = filters.value(chosenType);
      return chosenPath;
    };
  }
  QTemporaryDir dir;
  QString chosenPath;
  int chosenType = 0;
  int asked = 0;
  QStringList offered;
};

TEST_F(SaveList, EmptyListAsksNothing) {
  form->btnSaveFile->click();
  EXPECT_EQ(asked, 0);
}

TEST_F(SaveList, WritesTheLinesExactly) {
  click(form->btnToURI);
  chosenPath = dir.filePath("one.csv");
  form->btnSaveFile->click();
  EXPECT_EQ(offered, (QStringList{u"'CSV文本文件(*.csv)"_qs, u"'TXT文本文件(*.txt)"_qs}));
  EXPECT_EQ(readAll(chosenPath), kDefaultEpc.toLatin1());

  form->edtQty->setText("2");
  click(form->btn1);
  chosenPath = dir.filePath("three");
  chosenType = 1;
  form->btnSaveFile->click();
  EXPECT_EQ(readAll(chosenPath + ".txt"),
            "30340131C8616E40112A8801\r\n30340131C8616E40112A8801\r\n30340131C8616E40112A8802");
  EXPECT_EQ(readAll(chosenPath + ".txt").size(), 26 * 3 - 2);
}

TEST_F(SaveList, CancelWritesNothing) {
  click(form->btnToURI);
  chosenPath.clear();
  form->btnSaveFile->click();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A missing folder, and a FIFO that no program reads from (which must not
// hold the window waiting for a reader).
TEST_F(SaveList, UncreatableFileIsShownAndKeepsTheList) {
  click(form->btnToURI);
  ASSERT_EQ(mkfifo(dir.filePath("fifo.csv").toLocal8Bit().constData(), 0600), 0);
  for (const char* name : {"missing/list.csv", "fifo.csv"}) {
    SCOPED_TRACE(name);
    RecordedErrors errors;
    chosenPath = dir.filePath(name);
    form->btnSaveFile->click();
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(errors.messages[0].section(". ", 0, 0), "Cannot create file \"" + chosenPath + "\"");
    EXPECT_EQ(lines(form->mmo1), QStringList{kDefaultEpc});
  }
}

// The real dialog: both file types with the first selected, no preset name,
// and no question before replacing a file.
TEST_F(EncodeTab, SaveDialogAsSetUp) {
  click(form->btnToURI);
  QStringList filters;
  QString selected;
  QStringList files;
  bool confirms = true;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    selected = dialog->selectedNameFilter();
    files = dialog->selectedFiles();
    confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    dialog->reject();
  });
  form->btnSaveFileClick();
  EXPECT_EQ(filters, (QStringList{u"'CSV文本文件(*.csv)"_qs, u"'TXT文本文件(*.txt)"_qs}));
  EXPECT_EQ(selected, filters.value(0));
  EXPECT_TRUE(files.isEmpty() || QFileInfo(files.value(0)).isDir())
      << files.join(",").toStdString();
  EXPECT_FALSE(confirms);
}

}  // namespace
