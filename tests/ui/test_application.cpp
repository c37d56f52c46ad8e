// Errors escaping an event handler: the message box's text and look, and the
// window carrying on after the box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <stdexcept>

#include "qt_printers.h"
#include "form_fixture.h"
#include "ui/application.h"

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
      {"x-", "x-"},       // '-' comes before '.'
      {"(x)", "(x)"},     // so does ')'
      {"a/", "a/."},      // '/' comes after it
      {"9", "9."},
      {u"错误"_qs, u"错误."_qs},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message.toStdString();
}

TEST(ErrorBox, IsModalCriticalTitledErrorWithOneOk) {
  const auto box = makeErrorBox("'x' is not a valid integer value");
  EXPECT_EQ(box->windowTitle(), "Error");
  EXPECT_EQ(box->text(), "'x' is not a valid integer value.");
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(box->buttons().size(), 1);
}

// An error thrown by a click handler ends that handler (what it wrote stays),
// is shown, and the window carries on.
TEST_F(FormTest, ErrorEscapingHandlerIsShownAndWindowCarriesOn) {
  RecordedErrors errors;
  const QString message = u"'１２ab' is not a valid integer value"_qs;
  QObject::connect(form->btnToURI, &QPushButton::clicked, form.get(), [&] {
    form->edtUrn->setText("written before the error");
    throw ConversionError(message.toStdString());
  });

  click(form->btnToURI);
  EXPECT_EQ(errors.messages, QStringList{message});
  EXPECT_EQ(form->edtUrn->text(), "written before the error");

  click(form->btnToURI);
  EXPECT_EQ(errors.messages.size(), 2);
  EXPECT_FALSE(form->btnToURI->isDown());
  focus(form->edtQty);
  type("7");
  EXPECT_EQ(form->edtQty->text(), "07");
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
