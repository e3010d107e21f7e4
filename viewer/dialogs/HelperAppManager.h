#pragma once
// The viewer's stateless helpers. HelperAppManager is a namespace so that
// its other members (the screen file reader, the print job writer) can live
// in headers of their own; this header holds the small shared ones.
#include "localdb/LocalTables.h"

#include <QString>
#include <functional>
#include <vector>

class QObject;
class QWidget;
class TFrmLoading;

namespace HelperAppManager {

enum MappingKind { RealtimeMapping = 1, LogMapping = 2 };

// Whether the mapping tables hold rows of the well and wellbore: kind 1 the
// real-time table, kind 2 the depth or time log tables. Any failure is
// logged and answers false.
bool CheckExistMapping(int kind, const QString& wellId, const QString& wellboreId);

// The multiple of ten at or below value; 0 for values of 0 or less.
int RoundUpDown_Ten(int value);

// The one failure box of a failed exchange with the server.
void ShowCommunicationError();

// Makes, shows (on top) and starts a loading window owned by owner; hand
// exactly that window to CloseLoadingForm, which frees it.
TFrmLoading* ShowLoadingForm(QWidget* owner);
void CloseLoadingForm(TFrmLoading* form);
// Moves form beside dialog (right of it, or left where the screen ends),
// so that the dialog's own buttons stay in sight and reach.
void PlaceLoadingBeside(TFrmLoading* form, const QWidget* dialog);

// How a wait with the loading window ended.
enum class WaitEnd { Done, Cancelled, TimedOut, OwnerGone };

// Waits for done() (looked at every 20 ms) with form up and its Cancel
// shown: the animation keeps drawing, only the form takes input, and the
// wait ends within boundMs. OwnerGone: owner was destroyed meanwhile (the
// caller then touches nothing of it, nor form, which went with it). form
// stays up otherwise, its Cancel as it was before the wait (a Cancel that
// ended this wait does not end the caller's wait too); the caller closes
// it. Where the caller shows no form of its own, pass nullptr: one is
// shown over owner for the wait.
WaitEnd WaitWithLoading(QWidget* owner, TFrmLoading* form, const std::function<bool()>& done,
                        int boundMs);
// The same wait with a loading window of its own beside dialog (the
// dialog's buttons stay in sight), closed when the wait ends.
WaitEnd WaitBeside(QWidget* dialog, const std::function<bool()>& done, int boundMs);
const char* WaitEndName(WaitEnd end);

// The user's name of a standard value and back, from the session's
// standard-value list: the first entry that matches exactly; empty when
// none does. Empty text matches nothing.
QString GetUserValue(const std::vector<localdb::StandardValue_Struct>& list,
                     const QString& standardValue);
QString GetStandardValue(const std::vector<localdb::StandardValue_Struct>& list,
                         const QString& userValue);

// Deletes the readable files below folder (sub-folders stay, emptied);
// names beginning with "." are left alone and symbolic links are removed
// themselves, never followed. A missing folder does nothing.
void DeleteFolderContents(const QString& folder);

} // namespace HelperAppManager
