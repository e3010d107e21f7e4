#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Morwick"));
  std::puts("Morwick: the viewer will log in to the data server and show its main window.");
  return 0;
}
