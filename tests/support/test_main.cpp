// One QApplication per test binary, on the offscreen platform unless
// MORWICK_TEST_PLATFORM names another (xcb, for a run on an X display).
#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>

int main(int argc, char** argv) {
  const QByteArray platform = qgetenv("MORWICK_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
  qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu");
  std::signal(SIGPIPE, SIG_IGN);
  QApplication app(argc, argv);
  // Qt has set the C library's locale from the environment; tests run under
  // a comma-decimal locale too, to catch locale-bound number text.
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
