// The real program started where it cannot work as it should: with no display
// for the Qt platform it would use it ends with status 1 and one line on
// standard error instead of Qt's abort(); with no font for its Chinese texts it
// says so in one line and carries on. Qt's offscreen platform needs no display.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// ORVANEL_GUI_PROGRAM in the environment points the test at another copy,
// such as the one unpacked from the Debian package.
QString program() { return qEnvironmentVariable("ORVANEL_GUI_PROGRAM", ORVANEL_GUI_PROGRAM); }

struct Start {
  const char* what;
  QStringList arguments;
  // Set after DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM have been removed.
  QList<std::pair<QString, QString>> environment;
};

void start(QProcess& process, const Start& s) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
    env.remove(name);
  for (const auto& [name, value] : s.environment) env.insert(name, value);
  process.setProcessEnvironment(env);
  process.start(program(), s.arguments);
}

// The lines of standard error that the program wrote itself.
QStringList ownLines(const QByteArray& errors) {
  return QString::fromLocal8Bit(errors).split('\n').filter(QRegularExpression("^orvanel: "));
}

}  // namespace

TEST(ProgramStart, NoDisplayEndsWithOneLineAndStatusOne) {
  const Start cases[] = {
      {"Qt's default platform", {}, {}},
      {"xcb", {}, {{"QT_QPA_PLATFORM", "xcb"}}},
      {"wayland with options", {}, {{"QT_QPA_PLATFORM", "wayland:nodecorations"}}},
      {"a list of platforms", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}},
      {"the argument over the environment",
       {"-platform", "xcb"},
       {{"QT_QPA_PLATFORM", "offscreen"}}},
      {"the double-dash argument", {"--platform", "xcb"}, {}},
  };
  for (const Start& c : cases) {
    SCOPED_TRACE(c.what);
    QProcess process;
    start(process, c);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QByteArray errors = process.readAllStandardError();
    EXPECT_TRUE(errors.startsWith("orvanel: no display") && errors.endsWith('\n') &&
                errors.count('\n') == 1)
        << errors.toStdString();
  }
}

// A fontconfig configuration naming no font folder finds no font at all.
// (FONTCONFIG_FILE=/nonexistent is no such case: fontconfig then falls back to
// its built-in folders.) The platforms here need no display, so the program
// gets as far as its fonts, and it stays open.
TEST(ProgramStart, NoChineseFontSaysSoAndCarriesOn) {
  QTemporaryDir dir;
  const QString config = dir.filePath("fonts.conf");
  QFile file(config);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  file.close();
  const std::pair<QString, QString> noFonts = {"FONTCONFIG_FILE", config};
  const Start cases[] = {
      {"QT_QPA_PLATFORM", {}, {{"QT_QPA_PLATFORM", "offscreen"}, noFonts}},
      {"-platform", {"-platform", "offscreen"}, {noFonts}},
      {"a list ending in one that needs no display",
       {},
       {{"QT_QPA_PLATFORM", "xcb;offscreen"}, noFonts}},
  };
  for (const Start& c : cases) {
    SCOPED_TRACE(c.what);
    QProcess process;
    process.setReadChannel(QProcess::StandardError);
    start(process, c);
    QByteArray errors;
    const QDeadlineTimer deadline(10000);
    while (ownLines(errors).isEmpty() && process.waitForReadyRead(int(deadline.remainingTime())))
      errors += process.readAllStandardError();
    EXPECT_EQ(process.state(), QProcess::Running) << errors.toStdString();
    process.kill();
    process.waitForFinished(5000);
    const QStringList lines = ownLines(errors + process.readAllStandardError());
    ASSERT_EQ(lines.size(), 1) << errors.toStdString();
    EXPECT_TRUE(lines[0].contains("Noto Sans CJK SC")) << lines[0].toStdString();
  }
}
