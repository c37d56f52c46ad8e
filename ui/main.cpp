// Orvanel: encodes UPC-A numbers with serials as SGTIN-96 EPCs and decodes
// them back, in one window. Only --version and --help are read, before any
// window exists, and -platform to see that a display is there; every other
// argument is left to Qt as before.
#include <QCommandLineParser>
#include <QIcon>

#include <algorithm>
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

// The display each Qt platform plugin needs, named by its environment
// variable; the plugins not named here (offscreen, vnc, eglfs...) need none.
struct DisplayVariable {
  const char* platform;
  const char* variable;
};
constexpr DisplayVariable kDisplayVariables[] = {
    {"xcb", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}, {"wayland-egl", "WAYLAND_DISPLAY"}};

// The platforms Qt will try, in its notation "name[:options][;name...]": the
// last -platform argument, else QT_QPA_PLATFORM; empty for Qt's default.
QByteArray requestedPlatforms(int argc, char** argv) {
  QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument == "-platform" || argument == "--platform") platforms = argv[++i];
  }
  return platforms;
}

// Why no window can be opened, or empty when one of the platforms Qt will try
// has its display. Qt itself would end the program through abort().
QString missingDisplay(const QByteArray& platforms) {
  if (platforms.isEmpty()) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
      return QStringLiteral("DISPLAY and WAYLAND_DISPLAY are both unset");
    return {};
  }
  QStringList unset;
  for (const QByteArray& entry : platforms.split(';')) {
    const QByteArray name = entry.split(':').constFirst();
    const auto* display =
        std::find_if(std::begin(kDisplayVariables), std::end(kDisplayVariables),
                     [&](const DisplayVariable& known) { return name == known.platform; });
    if (display == std::end(kDisplayVariables) || !qEnvironmentVariableIsEmpty(display->variable))
      return {};
    unset += QStringLiteral("the Qt platform %1 needs %2, which is unset")
                 .arg(QString::fromLocal8Bit(name), QLatin1String(display->variable));
  }
  return unset.join(QStringLiteral("; "));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("orvanel"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ORVANEL_VERSION));
  answerInformationOptions(argc, argv);
  if (const QString reason = missingDisplay(requestedPlatforms(argc, argv)); !reason.isEmpty()) {
    std::fprintf(stderr, "orvanel: no display to open the window on (%s)\n", qPrintable(reason));
    return EXIT_FAILURE;
  }
  // Ties the window to its desktop entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(ORVANEL_APP_ID));

  OrvanelApplication app(argc, argv);
  // The installed icon; none when run from the build tree, as before.
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(ORVANEL_APP_ID)));
  orvanel::ui::installQtTranslations(app);
  if (!orvanel::ui::useChineseUiFont(app)) {
    std::fputs(
        "orvanel: fontconfig finds neither Noto Sans CJK SC nor WenQuanYi Micro Hei, so the "
        "window's texts show as empty boxes (install fonts-noto-cjk, or check FONTCONFIG_FILE)\n",
        stderr);
  }

  TForm1 Form1;
  Form1.centreOnScreen();
  Form1.show();
  return app.exec();
}
