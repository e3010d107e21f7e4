#pragma once
// "The application has been told to terminate": set by the login's Cancel,
// by SIGTERM/SIGINT and by the desktop session ending. Once set, modal
// dialogs are closed and the message loop ends when it runs again.
namespace apptermination {

// Installs the signal handlers (call once the QApplication exists).
void Install();
// Asks the application to end.
void Request();
bool Requested();
// Clears the flag (tests only).
void ResetForTests();

} // namespace apptermination
