#include <cstdio>

int main() {
  std::puts("Quillet: the engine configuration tool.");
  return 0;
}
