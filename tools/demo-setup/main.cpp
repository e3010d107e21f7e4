// Puts the demo server address and user into the local tables of the demo's
// data folder, so that the viewer's login is one click. Written on every run:
// the server may have been started on another port or with another password
// since, or the address edited in the login's server dialog.
// Used by scripts/demo.sh only.
#include "localdb/LocalTables.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString url, user, password;
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--url")
      url = args[i + 1];
    else if (args[i] == "--user")
      user = args[i + 1];
    else if (args[i] == "--password")
      password = args[i + 1];
  }
  if (url.isEmpty()) {
    std::fprintf(stderr, "usage: demo-setup --url URL [--user U --password P]\n");
    return 2;
  }
  try {
    localdb::SaveServerURL(url);
    if (!user.isEmpty())
      localdb::SaveRememberedLogin(true, user, password);
    localdb::CloseThreadDatabase();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo-setup: %s\n", e.what());
    return 1;
  }
  return 0;
}
