#pragma once
// The viewer's stateless helpers. HelperAppManager is a namespace so that
// its other members (the screen file reader, the print job writer) can live
// in headers of their own; this header holds the small shared ones.
#include "localdb/LocalTables.h"

#include <QString>
#include <vector>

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
