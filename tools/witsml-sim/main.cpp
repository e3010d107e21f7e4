#include <cstdio>

int main() {
  std::puts("witsml-sim: the loopback data server.");
  return 0;
}
