// A client of the installed library: it includes the public header the way
// every client does and calls the two entry points that need no net.

#include <vondrel/vondrel.h>

#include <iostream>

int main() {
  std::cout << vondrel::version() << '\n';
  const int present = libvondrel_is_present();
  std::cout << "libvondrel_is_present() = " << present << '\n';
  return present == 0 ? 0 : 1;
}
