#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarrow"));
  std::puts("Tarrow: the print program.");
  return 0;
}
