#pragma once
// Where the suite finds its files on Linux.
#include <QString>

namespace platform {

// The common data folder shared by the four programs: $PROGRAMDATA/Morwick
// when PROGRAMDATA is set, else $XDG_DATA_HOME/Morwick (~/.local/share/Morwick).
QString CommonDataFolder();

// The folder of the running executable; data files (XMLRequests, Icons, ...)
// are looked up there by their exact names. When the executable's link
// cannot be read, the application's own idea of its folder.
QString ProgramFolder();

// The program folder only when it is known for sure (the override, or the
// executable's link): empty otherwise. For files that decide whom to trust.
QString KnownProgramFolder();

// Tests stand another path in for the executable's link (/proc/self/exe);
// empty restores it.
void SetExecutableLinkOverride(const QByteArray& path);

// Tests point the program folder somewhere else; an empty path restores the
// executable's folder.
void SetProgramFolderOverride(const QString& path);

// folder + "/" + name, without doubling a separator.
QString JoinPath(const QString& folder, const QString& name);

// Reduces text from outside (server replies, files, user input) to a plain
// file name: the part after the last separator, never "." or "..". Empty
// when nothing usable is left.
QString PlainFileName(const QString& text);

} // namespace platform
