#include "ui/application.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>

#include <algorithm>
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

QString errorBoxText(const QString& message, const std::function<bool(const QString&)>& fits) {
  // A box stays readable: a long message (a pasted text of a million digits quoted in a
  // conversion error), or one with a run of characters wider than the box can show (it wraps
  // at spaces alone, and clips what cannot wrap), keeps its two ends around its length.
  constexpr qsizetype kLongestShownWhole = 300, kShownEachSide = 60;
  const QString fullStop =
      !message.isEmpty() && message.back() > QLatin1Char('.') ? QStringLiteral(".") : QString();
  const auto everyRunFits = [&](const QString& text) {
    if (!fits) return true;
    for (const QString& run : text.split(QLatin1Char(' '))) {
      if (!fits(run)) return false;
    }
    return true;
  };
  if (message.size() <= kLongestShownWhole && everyRunFits(message + fullStop)) {
    return message + fullStop;
  }
  QString shown;
  for (qsizetype each = kShownEachSide; each > 0; each = each * 3 / 4) {
    shown = leftWhole(message, each) + QStringLiteral("……（共 %1 个字符）……").arg(message.size()) +
            rightWhole(message, each) + fullStop;
    if (everyRunFits(shown)) break;
  }
  return shown;
}

std::unique_ptr<QMessageBox> makeErrorBox(const QString& message, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Error"),
                                           QString(), QMessageBox::Ok, parent);
  // The message is text, whatever it quotes: never markup that would hide part of it.
  box->setTextFormat(Qt::PlainText);
  // QMessageBox wraps its text at no more than the smaller of 1000 pixels and its screen's
  // width less 480, of which its icon and margins take some 150.
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  const int widest = std::max(200, std::min(1000, screenWidth - 480) - 150);
  const QFontMetrics metrics(box->font());
  box->setText(errorBoxText(
      message, [&](const QString& run) { return metrics.horizontalAdvance(run) <= widest; }));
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
