// Orvanel: encodes UPC-A numbers with serials as SGTIN-96 EPCs and decodes
// them back, in one window. Only --version and --help are read, before any
// window exists; every other argument is left to Qt as before.
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

#include "orvanel/version.h"
#include "ui/application.h"
#include "ui/uMain.h"

namespace {

// Prints the version or the help and exits when asked to; needs no display.
void answerInformationOptions(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(
      QStringLiteral("Encodes UPC-A numbers with serials as GS1 SGTIN-96 EPCs and decodes them."));
  // Not addHelpOption(): its --help-all lists Qt's options, which need the
  // application object this runs before.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays help on commandline options."));
  parser.addOption(help);
  const QCommandLineOption version = parser.addVersionOption();
  // Qt's own options (-platform, -style, ...) are unknown here; they are not errors.
  parser.parse(arguments);
  if (parser.isSet(version)) parser.showVersion();
  if (parser.isSet(help)) {
    // helpText() names the program only once an application object exists.
    const QString text = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                   QCoreApplication::applicationName());
    std::fputs(qPrintable(text), stdout);
    std::exit(EXIT_SUCCESS);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("orvanel"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ORVANEL_VERSION));
  answerInformationOptions(argc, argv);
  // Ties the window to its desktop entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(ORVANEL_APP_ID));

  OrvanelApplication app(argc, argv);
  // The installed icon; none when run from the build tree, as before.
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(ORVANEL_APP_ID)));
  orvanel::ui::installQtTranslations(app);
  orvanel::ui::useChineseUiFont(app);

  TForm1 Form1;
  Form1.centreOnScreen();
  Form1.show();
  return app.exec();
}
