// The real program under a private Xvfb: its window comes up titled
// "Orvanel V1.0" with a 474 x 592 client area in the middle of the screen (a
// screenshot of the screen is left in the build folder), and a user's short
// session driven through xdotool and the clipboard through xclip.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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

// Asks `window` on `display` to close, as a window manager's close button
// does: the WM_DELETE_WINDOW message of the ICCCM's WM_PROTOCOLS.
// Speaks to the program's window as a window manager does, through the ICCCM's
// WM_PROTOCOLS messages.
class WindowManagerLink {
 public:
  WindowManagerLink(const QString& display, const QString& window)
      : connection_(xcb_connect(display.toLatin1().constData(), nullptr)),
        window_(window.toUInt()) {
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // The answer to a ping goes to the root window's structure listeners.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = atom("WM_PROTOCOLS");
    ping_ = atom("_NET_WM_PING");
    delete_ = atom("WM_DELETE_WINDOW");
  }
  ~WindowManagerLink() { xcb_disconnect(connection_); }
  WindowManagerLink(const WindowManagerLink&) = delete;
  WindowManagerLink& operator=(const WindowManagerLink&) = delete;

  // Asks the window to close, as a window manager's close button does.
  bool close() { return send(delete_, XCB_CURRENT_TIME); }

  // Waits until the program has handled every event sent to it before the
  // call: it answers an EWMH _NET_WM_PING from its event loop. Twice, since Qt
  // hands input read in one pass of its loop to the widgets in the next.
  bool settle(int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    for (int round = 0; round < 2; ++round) {
      const uint32_t stamp = ++pings_;
      if (!send(ping_, stamp)) return false;
      if (!awaitPong(stamp, deadline)) return false;
    }
    return true;
  }

 private:
  xcb_atom_t atom(const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  }

  bool send(xcb_atom_t protocol, uint32_t stamp) {
    if (xcb_connection_has_error(connection_)) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = protocols_;
    message.data.data32[0] = protocol;
    message.data.data32[1] = stamp;
    message.data.data32[2] = window_;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    return xcb_flush(connection_) > 0;
  }

  bool awaitPong(uint32_t stamp, const QDeadlineTimer& deadline) {
    while (!deadline.hasExpired()) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection_);
      if (event == nullptr) {
        if (xcb_connection_has_error(connection_)) return false;
        QThread::msleep(2);
        continue;
      }
      const auto free = qScopeGuard([&] { std::free(event); });
      if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      if (message->data.data32[0] == ping_ && message->data.data32[1] == stamp) return true;
    }
    return false;
  }

  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, ping_ = XCB_ATOM_NONE, delete_ = XCB_ATOM_NONE;
  uint32_t pings_ = 0;
};

}  // namespace

// Starts a private Xvfb and the real program on it, and drives it.
class RealProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb = QStandardPaths::findExecutable("Xvfb");
    xdotoolPath = QStandardPaths::findExecutable("xdotool");
    import = QStandardPaths::findExecutable("import");
    xclip = QStandardPaths::findExecutable("xclip");
    if (xvfb.isEmpty() || xdotoolPath.isEmpty() || import.isEmpty() || xclip.isEmpty())
      GTEST_SKIP() << "needs Xvfb, xdotool, xclip and ImageMagick's import";

    // Xvfb picks a free display itself and writes its number once it is ready.
    server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                        QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight)});
    ASSERT_TRUE(server.waitForStarted(3000));
    QByteArray displayNumber;
    const QDeadlineTimer ready(5000);
    while (!displayNumber.contains('\n') && server.waitForReadyRead(int(ready.remainingTime())))
      displayNumber += server.readAllStandardOutput();
    ASSERT_TRUE(displayNumber.contains('\n')) << "Xvfb did not start";

    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(displayNumber.trimmed()));
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");

    program.setProcessEnvironment(env);
    // ORVANEL_GUI_PROGRAM in the environment points the test at another copy,
    // such as the one unpacked from the Debian package.
    const QString gui = qEnvironmentVariable("ORVANEL_GUI_PROGRAM", ORVANEL_GUI_PROGRAM);
    const QString session = QStandardPaths::findExecutable("dbus-run-session");
    if (inSession() && !session.isEmpty())
      program.start(session, {"--", gui});
    else
      program.start(gui, {});
    ASSERT_TRUE(program.waitForStarted(3000));

    window = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Orvanel V1\\.0$"}, 8000)
                 .section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no window titled \"Orvanel V1.0\"";
    link = std::make_unique<WindowManagerLink>(env.value("DISPLAY"), window);
    ASSERT_TRUE(link->settle(8000)) << "the program does not answer a ping";
  }

  // Whether the program runs in a private message-bus session, as on a
  // desktop. Without any session bus, Qt's attempt to find one makes libdbus
  // start its X11 autolaunch, whose failure leaks a read buffer at start-up.
  virtual bool inSession() const { return false; }

  QString xdotool(const QStringList& args, int timeoutMs = 5000) {
    return run(env, xdotoolPath, args, timeoutMs);
  }

  // Each action returns once the program has handled it.
  // Clicks the point (x, y) of the window's client area.
  void clickAt(int x, int y) {
    xdotool(
        {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
    EXPECT_TRUE(link->settle());
  }

  void typeText(const QString& text) {
    xdotool({"type", "--delay", "5", text});
    EXPECT_TRUE(link->settle());
  }

  void keys(const QString& chord) {
    xdotool({"key", chord});
    EXPECT_TRUE(link->settle());
  }

  // The clipboard once it holds `expected`, or what it holds after a while.
  QString clipboardOnce(const QString& expected) {
    const QDeadlineTimer deadline(5000);
    QString text;
    do {
      text = run(env, xclip, {"-o", "-selection", "clipboard"});
      if (text == expected) break;
      QThread::msleep(20);
    } while (!deadline.hasExpired());
    return text;
  }

  QString xvfb, xdotoolPath, import, xclip;
  QProcessEnvironment env;
  Process server, program;
  QString window;
  std::unique_ptr<WindowManagerLink> link;
};

TEST_F(RealProgram, OpensItsWindow) {
  const QString geometry = xdotool({"getwindowgeometry", window});
  EXPECT_TRUE(geometry.contains("Geometry: 474x592")) << geometry.toStdString();
  EXPECT_TRUE(geometry.contains(QStringLiteral("Position: %1,%2")
                                    .arg((kScreenWidth - 474) / 2)
                                    .arg((kScreenHeight - 592) / 2)))
      << geometry.toStdString();

  // Overridable like the program, so a second run in parallel keeps its own.
  const QString screenshot =
      qEnvironmentVariable("ORVANEL_SMOKE_SCREENSHOT", ORVANEL_SMOKE_SCREENSHOT);
  QFile::remove(screenshot);
  run(env, import, {"-window", "root", screenshot});
  const QImage image(screenshot);
  ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
  // The window has been drawn: its area holds more than a blank fill.
  QSet<QRgb> colours;
  for (int y = (kScreenHeight - 592) / 2; y < (kScreenHeight + 592) / 2; y += 3)
    for (int x = (kScreenWidth - 474) / 2; x < (kScreenWidth + 474) / 2; x += 3)
      colours << image.pixel(x, y);
  EXPECT_GT(colours.size(), 20);

  program.terminate();
  EXPECT_TRUE(program.waitForFinished(5000));
  // With its display and fonts there, the program has nothing to complain of.
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_FALSE(errors.contains("orvanel: ")) << errors.toStdString();
}

// Type, click, batch and copy the list out; then decode a typed EPC and copy
// its URN body. Places are the design's, the window being at its design size.
TEST_F(RealProgram, UserSessionThroughTheClipboard) {
  clickAt(260, 185);  // the UPC-A field empties on the click
  typeText("0614141abc123455");
  clickAt(260, 222);  // the serial field
  typeText("012345678");
  clickAt(404, 93);   // 生成EPC: the serial's leading 0 becomes 1 first
  clickAt(432, 221);  // the quantity
  keys("BackSpace");
  typeText("2");
  clickAt(404, 169);  // 批量产生EPC
  clickAt(200, 400);  // the list
  keys("ctrl+a");
  keys("ctrl+c");
  const QString batch =
      "303403BF980AF88006B2424E\n303403BF980AF88006B2424E\n303403BF980AF88006B2424F";
  EXPECT_EQ(clipboardOnce(batch), batch);

  clickAt(112, 577);  // the EPC解码 tab
  clickAt(300, 20);   // the EPC field
  typeText("30340131c8616e40112a8801");
  clickAt(80, 526);   // EPC解码
  clickAt(300, 463);  // the URN body
  keys("ctrl+a");
  keys("ctrl+c");
  EXPECT_EQ(clipboardOnce("19570.99769.288000001"), "19570.99769.288000001");
}

// Alt with a key is a shortcut and types nothing into the filtered fields
// (X11 reports the character it would type); Ctrl shortcuts still work. Space
// with a modifier does not click the focused button; Space alone does.
TEST_F(RealProgram, ShortcutsTypeNothingAndModifiedSpaceClicksNothing) {
  clickAt(260, 185);  // the UPC-A field empties on the click
  typeText("0195");
  for (const char* shortcut : {"alt+a", "alt+minus", "alt+space", "alt+period"}) keys(shortcut);
  typeText("70997696");
  keys("ctrl+a");
  keys("ctrl+c");
  EXPECT_EQ(clipboardOnce("019570997696"), "019570997696");

  clickAt(432, 221);  // the quantity
  keys("BackSpace");
  typeText("1");
  keys("shift+Tab");  // back to 批量产生EPC
  for (const char* space : {"shift+space", "ctrl+space", "alt+space"}) keys(space);
  keys("space");
  clickAt(200, 400);  // the list
  keys("ctrl+a");
  keys("ctrl+c");
  EXPECT_EQ(clipboardOnce("30340131C8616E40112A8801"), "30340131C8616E40112A8801");
}

class RealProgramInSession : public RealProgram {
 protected:
  bool inSession() const override { return true; }
};

// A dozen error boxes, then the window is closed through its frame: the
// program ends normally, and a sanitizer build finds nothing left behind.
TEST_F(RealProgramInSession, ErrorBoxesThenClosedThroughItsWindow) {
  clickAt(222, 150);  // the partition
  keys("ctrl+a");
  typeText("x");
  for (int shown = 0; shown < 12; ++shown) {
    SCOPED_TRACE(shown);
    clickAt(404, 93);  // 生成EPC
    const QString box = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Error$"}, 8000);
    ASSERT_FALSE(box.isEmpty()) << "no box titled \"Error\"";
    keys("Return");
    const QDeadlineTimer closed(5000);
    while (!xdotool({"search", "--onlyvisible", "--name", "^Error$"}).isEmpty() &&
           !closed.hasExpired())
      QThread::msleep(20);
    ASSERT_FALSE(closed.hasExpired()) << "the box did not close";
  }
  ASSERT_TRUE(link->close());
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
}
