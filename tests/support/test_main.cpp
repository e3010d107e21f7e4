// One QApplication per test binary, on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu");
  std::signal(SIGPIPE, SIG_IGN);
  QApplication app(argc, argv);
  // Qt has set the C library's locale from the environment; tests run under
  // a comma-decimal locale too, to catch locale-bound number text.
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
