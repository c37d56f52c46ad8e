// Window tests run on Qt's offscreen platform by default, so they need no
// display, leave the desktop and its clipboard alone, and see the same screen
// everywhere. Set QT_QPA_PLATFORM to watch them on a real one.
#include <gtest/gtest.h>

#include "ui/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as test discovery does) needs no application.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  OrvanelApplication app(argc, argv);
  useChineseUiFont(app);
  return RUN_ALL_TESTS();
}
