#include "ui/application.h"

#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

#include "ui/errortext.h"
#include "ui/textcut.h"

namespace {

OrvanelApplication::ErrorPresenter& presenter() {
  static OrvanelApplication::ErrorPresenter current;
  return current;
}

void showErrorBox(const QString& message) {
  orvanel::ui::makeErrorBox(message, QApplication::activeWindow())->exec();
}

}  // namespace

OrvanelApplication::OrvanelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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

namespace orvanel::ui {

void runHandler(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    OrvanelApplication::showError(windowMessage(error));
  }
}

QString errorBoxText(const QString& message) {
  // A box stays readable: a long message (a pasted text of a million digits
  // quoted in a conversion error) keeps its two ends around its length.
  constexpr qsizetype kLongestShownWhole = 300, kShownEachSide = 60;
  QString shown = message;
  if (message.size() > kLongestShownWhole) {
    shown = leftWhole(message, kShownEachSide) +
            QStringLiteral("……（共 %1 个字符）……").arg(message.size()) +
            rightWhole(message, kShownEachSide);
  }
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) shown += QLatin1Char('.');
  return shown;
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
  // Noto Sans CJK has a bold face for the semi-bold texts; WenQuanYi Micro Hei
  // has one weight only, so semi-bold looks regular in it.
  static const QString kFamilies[] = {QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("WenQuanYi Micro Hei")};
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : kFamilies) {
    if (!installed.contains(family)) continue;
    QFont font = app.font();
    font.setFamilies({family});
    QApplication::setFont(font);
    return true;
  }
  return false;
}

}  // namespace orvanel::ui
