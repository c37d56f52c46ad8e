#include "ui/application.h"

#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

#include "ui/errortext.h"

namespace {

OrvanelApplication::ErrorPresenter& presenter() {
  static OrvanelApplication::ErrorPresenter current;
  return current;
}

void showErrorBox(const QString& message) {
  makeErrorBox(message, QApplication::activeWindow())->exec();
}

}  // namespace

OrvanelApplication::OrvanelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool OrvanelApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    showError(windowMessage(error));
    return false;
  }
}

OrvanelApplication::ErrorPresenter OrvanelApplication::setErrorPresenter(ErrorPresenter next) {
  ErrorPresenter previous = std::move(presenter());
  presenter() = std::move(next);
  return previous;
}

void OrvanelApplication::showError(const QString& message) {
  if (presenter())
    presenter()(message);
  else
    showErrorBox(message);
}

QString errorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

std::unique_ptr<QMessageBox> makeErrorBox(const QString& message, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Error"),
                                           errorBoxText(message), QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

QTranslator* installQtTranslations(QCoreApplication& app, const QLocale& locale) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return nullptr;
  translator->setParent(&app);
  QCoreApplication::installTranslator(translator.get());
  return translator.release();
}

bool useChineseUiFont(QApplication& app) {
  const QString family = QStringLiteral("WenQuanYi Micro Hei");
  if (!QFontDatabase::families().contains(family)) return false;
  QFont font = app.font();
  font.setFamilies({family});
  QApplication::setFont(font);
  return true;
}
