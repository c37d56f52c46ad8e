// Window tests run on Qt's offscreen platform by default, so they need no
// display, leave the desktop and its clipboard alone, and see the same screen
// everywhere. Set QT_QPA_PLATFORM to watch them on a real one.
//
// Every event of every test is watched on its way out of Qt's delivery: an
// exception arriving there has already unwound through Qt's own frames, which
// the window must never let happen, and fails the running test.
#include <gtest/gtest.h>

#include "ui/application.h"

namespace {

class WatchedApplication : public OrvanelApplication {
 public:
  using OrvanelApplication::OrvanelApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "exception crossed Qt's event delivery: " << error.what();
      return false;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as test discovery does) needs no application.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  WatchedApplication app(argc, argv);
  orvanel::ui::useChineseUiFont(app);
  return RUN_ALL_TESTS();
}
