// Errors escaping an event handler: the message box's text and look, and the
// window carrying on after the box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <stdexcept>

#include <orvanel/window/errors.h>
#include "form_fixture.h"
#include "qt_printers.h"
#include "ui/application.h"
#include "ui/errortext.h"

using namespace orvanel::ui;

namespace {

// Stands in for the codec's errors: derived from std::exception, what() is the
// UTF-8 message.
struct ConversionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

TEST(ErrorBox, AppendsFullStopAfterCharactersPastThePeriod) {
  const struct {
    QString message, shown;
  } cases[] = {
      {"'12ab' is not a valid integer value", "'12ab' is not a valid integer value."},
      {"Stream write error", "Stream write error."},
      {"Done.", "Done."},
      {"x-", "x-"},    // '-' comes before '.'
      {"(x)", "(x)"},  // so does ')'
      {"a/", "a/."},   // '/' comes after it
      {"9", "9."},
      {u"错误"_qs, u"错误."_qs},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message.toStdString();
}

// A long message keeps its two ends and says how long it is; the full stop
// follows its real last character. A character is never cut in half.
TEST(ErrorBox, ShortensLongMessagesInTheMiddle) {
  const QString digits(1000000, u'7');
  const QString message = "'" + digits + "' is not a valid integer value";
  const QString shown = errorBoxText(message);
  EXPECT_LT(shown.size(), 200);
  EXPECT_TRUE(shown.startsWith("'777")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("777' is not a valid integer value.")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("1000031")) << shown.toStdString();

  const QString exactlyShown(300, u'8');
  EXPECT_EQ(errorBoxText(exactlyShown), exactlyShown + ".");

  // Cut between two halves of a pair, either end would hold a lone surrogate,
  // which a round trip through code points would turn into U+FFFD.
  const QString pairs = "x" + QString::fromUcs4(U"\U0001D7CE").repeated(400) + "x";
  const QString shownPairs = errorBoxText(pairs);
  const QList<uint> codePoints = shownPairs.toUcs4();
  EXPECT_EQ(QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                              codePoints.size()),
            shownPairs);
}

// A run of characters with no space to wrap at, wider than the box shows on a line, is shortened
// too, until every run fits: its end and its quote stay in sight.
TEST(ErrorBox, ShortensARunTooWideForTheBox) {
  const QString message = "'" + QString(200, u'9') + "' is not a valid integer value";
  const auto fits = [](const QString& run) { return run.size() <= 50; };
  const QString shown = errorBoxText(message, fits);
  EXPECT_TRUE(shown.startsWith("'999")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("999' is not a valid integer value.")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("231")) << shown.toStdString();
  for (const QString& run : shown.split(' ')) EXPECT_TRUE(fits(run)) << run.toStdString();
  // What fits is shown whole.
  const QString fitting = "'" + QString(40, u'9') + "' is not a valid integer value";
  EXPECT_EQ(errorBoxText(fitting, fits), fitting + ".");
}

// The message is plain text, whatever it quotes, and whole: markup is shown as typed, and a NUL
// does not end it.
TEST(ErrorBox, ShowsTheWholeMessageAsPlainText) {
  const auto markup = makeErrorBox("'<b>5</b>' is not a valid integer value");
  EXPECT_EQ(markup->textFormat(), Qt::PlainText);
  EXPECT_EQ(markup->text(), "'<b>5</b>' is not a valid integer value.");
  const orvanel::window::ConversionError nul(
      std::u16string(u"5\0"
                     u"7",
                     3));
  const QString message = windowMessage(nul);
  const std::u16string whole =
      u"'5" + std::u16string(1, u'\0') + u"7' is not a valid integer value";
  EXPECT_EQ(message, QString::fromStdU16String(whole));
  EXPECT_EQ(makeErrorBox(message)->text(), message + ".");
}

TEST(ErrorBox, IsModalCriticalTitledErrorWithOneOk) {
  const auto box = makeErrorBox("'x' is not a valid integer value");
  EXPECT_EQ(box->windowTitle(), "Error");
  EXPECT_EQ(box->text(), "'x' is not a valid integer value.");
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(box->buttons().size(), 1);
}

// An error raised in a handler ends that handler where it was raised (what it
// wrote stays), is shown, and the window carries on; nothing leaves the
// handler, whether the toolkit called it from a mouse click, a keyboard click
// or the program's own click().
TEST_F(FormTest, ErrorEndsTheHandlerIsShownAndWindowCarriesOn) {
  RecordedErrors errors;
  const QString message = u"'１２ab' is not a valid integer value"_qs;
  QObject::connect(form->btnToURI, &QPushButton::clicked, form.get(), [&] {
    runHandler([&] {
      form->edtUrn->setText("written before the error");
      throw ConversionError(message.toStdString());
      form->edtUrn->setText("never written");
    });
  });

  click(form->btnToURI);
  EXPECT_EQ(errors.messages, QStringList{message});
  EXPECT_EQ(form->edtUrn->text(), "written before the error");

  key(Qt::Key_Space);
  form->btnToURI->click();
  EXPECT_EQ(errors.messages.size(), 3);
  EXPECT_FALSE(form->btnToURI->isDown());
  focus(form->edtQty);
  type("7");
  EXPECT_EQ(form->edtQty->text(), "07");
}

// The window's own handlers: each error is shown once, and none escapes into
// the toolkit (main.cpp fails the test) or into a caller of click() (which
// would end the test program).
TEST_F(FormTest, HandlersShowTheirErrors) {
  RecordedErrors errors;
  form->edtPartity16Hex->setText("5a");
  form->btnToURI->click();
  form->btnTo2hex->click();
  form->edtPartity16Hex->setText("5");
  form->edtQty->setText("1x");
  form->btn1->click();
  form->edtEPC->setText("30340131C8616E40112A88G1");
  form->btn2->click();
  form->mmo1->setPlainText("30340131C8616E40112A8801");
  form->chooseSaveFile = [](const QStringList&, QString&) {
    return QStringLiteral("/nonexistent/list.csv");
  };
  form->btnSaveFile->click();

  ASSERT_EQ(errors.messages.size(), 5);
  EXPECT_EQ(errors.messages.mid(0, 3),
            (QStringList{"'5a' is not a valid integer value", "'5a' is not a valid integer value",
                         "'1x' is not a valid integer value"}));
  EXPECT_EQ(errors.messages[3], "'$G' is not a valid integer value");
  EXPECT_TRUE(errors.messages[4].startsWith("Cannot create file \"/nonexistent/list.csv\". "));
}

// Without a replacement the error opens the real modal box.
TEST(ErrorBox, ShownModallyByDefault) {
  QString title, text;
  int buttons = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    buttons = box->buttons().size();
    box->button(QMessageBox::Ok)->click();
  });
  OrvanelApplication::showError("Stream write error");
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(text, "Stream write error.");
  EXPECT_EQ(buttons, 1);
}

// Qt's own texts (dialog buttons, context menus) follow the system language.
TEST(QtTranslations, LoadedForTheLocale) {
  QTranslator* chinese = installQtTranslations(*qApp, QLocale(QLocale::Chinese, QLocale::China));
  ASSERT_NE(chinese, nullptr);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), u"确定"_qs);
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), u"粘贴(&P)"_qs);
  QCoreApplication::removeTranslator(chinese);
  delete chinese;

  EXPECT_EQ(installQtTranslations(*qApp, QLocale(QLocale::Zulu)), nullptr);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "OK");
}
