#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Selvane"));
  std::puts("Selvane: the screen editor.");
  return 0;
}
