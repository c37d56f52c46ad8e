// The real program under a private Xvfb: its window comes up titled
// "Orvanel V1.0" with a 474 x 592 client area in the middle of the screen; a
// screenshot of the screen is left in the build folder.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

class Process : public QProcess {
 public:
  ~Process() override {
    if (state() != NotRunning) {
      terminate();
      if (!waitForFinished(3000)) {
        kill();
        waitForFinished(3000);
      }
    }
  }
};

// Runs `program` to its end (at most `timeoutMs`) and returns its output.
QString run(const QProcessEnvironment& env, const QString& program, const QStringList& args,
            int timeoutMs = 5000) {
  Process p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs)) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

}  // namespace

TEST(Smoke, RealProgramOpensItsWindow) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  const QString import = QStandardPaths::findExecutable("import");
  if (xvfb.isEmpty() || xdotool.isEmpty() || import.isEmpty())
    GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import";

  // Xvfb picks a free display itself and writes its number once it is ready.
  Process server;
  server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                      QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight)});
  ASSERT_TRUE(server.waitForStarted(3000));
  QByteArray displayNumber;
  const QDeadlineTimer ready(5000);
  while (!displayNumber.contains('\n') && server.waitForReadyRead(int(ready.remainingTime())))
    displayNumber += server.readAllStandardOutput();
  ASSERT_TRUE(displayNumber.contains('\n')) << "Xvfb did not start";

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", ":" + QString::fromLatin1(displayNumber.trimmed()));
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");

  Process program;
  program.setProcessEnvironment(env);
  program.start(ORVANEL_GUI_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted(3000));

  const QString window =
      run(env, xdotool, {"search", "--sync", "--onlyvisible", "--name", "^Orvanel V1\\.0$"}, 8000)
          .section('\n', 0, 0);
  ASSERT_FALSE(window.isEmpty()) << "no window titled \"Orvanel V1.0\"";
  const QString geometry = run(env, xdotool, {"getwindowgeometry", window});
  EXPECT_TRUE(geometry.contains("Geometry: 474x592")) << geometry.toStdString();
  EXPECT_TRUE(geometry.contains(QStringLiteral("Position: %1,%2")
                                    .arg((kScreenWidth - 474) / 2)
                                    .arg((kScreenHeight - 592) / 2)))
      << geometry.toStdString();

  const QString screenshot = ORVANEL_SMOKE_SCREENSHOT;
  QFile::remove(screenshot);
  run(env, import, {"-window", "root", screenshot});
  const QImage image(screenshot);
  ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
  // The window has been drawn: its area holds more than a blank fill.
  QSet<QRgb> colours;
  for (int y = (kScreenHeight - 592) / 2; y < (kScreenHeight + 592) / 2; y += 3)
    for (int x = (kScreenWidth - 474) / 2; x < (kScreenWidth + 474) / 2; x += 3) colours << image.pixel(x, y);
  EXPECT_GT(colours.size(), 20);

  program.terminate();
  EXPECT_TRUE(program.waitForFinished(5000));
}
