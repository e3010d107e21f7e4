// Channel requests: each screen object, curve and toolbar entry whose
// standard value the real-time mapping table maps to a channel of the
// screen's well contributes one request fragment, and its channel's
// mnemonic is kept in the screen model, where the refresh matches values.
#include "viewer/screen/MDIScreenForm.h"

#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "viewer/document/RequestTemplate.h"
#include "viewer/screen/ScreenHost.h"

#include <QSqlRecord>
#include <QTimer>

#include <exception>

QString TMDIForm::RequestFragment(const QString& mnemonic) const {
  // Read once per fragment, as the template may change between starts.
  const QString text = ReadFile_AsQString(
      screen::Host().RequestTemplatePath(QStringLiteral("RealTimeChannelRequest.txt")));
  return reqtpl::FillTemplate(text, {reqtpl::Text(QStringLiteral("@mnemonic"), mnemonic)});
}

QString TMDIForm::ObjectChannelRequest(viewer::ScreenObject* object) {
  if (!object)
    return QString();
  // The request follows what the table holds now: a value without a row
  // asks for nothing, though its record keeps what an earlier start found.
  auto row = localdb::FindRealtimeMapping(WellID, WellboreID, object->standardvalue);
  if (!row)
    return QString();
  object->RealtimeUID = row->RealtimeUID;
  object->RealtimeMnemonic = row->RealtimeMnemonic;
  if (object->RealtimeUID.trimmed().isEmpty() || object->RealtimeMnemonic.trimmed().isEmpty())
    return QString();
  return RequestFragment(object->RealtimeMnemonic);
}

QString TMDIForm::CurveChannelRequest(viewer::CurveObj* curve) {
  if (!curve)
    return QString();
  auto row = localdb::FindRealtimeMapping(WellID, WellboreID, curve->standardvalue);
  if (!row)
    return QString();
  curve->RealtimeUID = row->RealtimeUID;
  curve->RealtimeMnemonic = row->RealtimeMnemonic;
  if (curve->RealtimeUID.trimmed().isEmpty() || curve->RealtimeMnemonic.trimmed().isEmpty())
    return QString();
  return RequestFragment(curve->RealtimeMnemonic);
}

QString TMDIForm::DepthCurveChannelRequest(viewer::CurveObj* curve) {
  if (!curve)
    return QString();
  auto row = localdb::FindRealtimeMapping(WellID, WellboreID, curve->Depthstandardvalue);
  if (!row)
    return QString();
  curve->DepthRealtimeMnemonic = row->RealtimeMnemonic;
  if (curve->DepthRealtimeMnemonic.trimmed().isEmpty())
    return QString();
  return RequestFragment(curve->DepthRealtimeMnemonic);
}

QString TMDIForm::ToolbarChannelRequest(ToolBarStruct* entry) {
  if (!entry)
    return QString();
  QString found;
  if (auto row = localdb::FindRealtimeMapping(WellID, WellboreID, entry->StandardValue)) {
    entry->RealtimeMnemonic = row->RealtimeMnemonic;
    found = row->RealtimeMnemonic;
  }
  // Only what this start found counts; a mnemonic of an earlier start does
  // not.
  if (found.trimmed().isEmpty())
    return QString();
  return RequestFragment(found);
}

void TMDIForm::CreateRealTimeThread() {
  using namespace viewer::ObjectType;
  try {
    QString request;
    for (const auto& rec : ScreenObjects) {
      viewer::ScreenObject* r = rec.get();
      switch (r->type) {
        case ValueBox:
        case TextBox:
        case Label:
        case AnalogGauge:
        case LinearGauge:
        case Tank: request += ObjectChannelRequest(r); break;
        case TimeGraph:
        case DataTable:
          for (viewer::CurveObj& c : r->Curves)
            request += CurveChannelRequest(&c);
          break;
        case DepthGraph:
          request += ObjectChannelRequest(r);
          for (viewer::CurveObj& c : r->Curves) {
            request += CurveChannelRequest(&c);
            request += DepthCurveChannelRequest(&c);
          }
          break;
        case Lithology:
          request += ObjectChannelRequest(r);
          CreateLithologyRealtimeRequest(r);
          break;
        default: break;
      }
    }
    for (ToolBarStruct& t : ToolBarValues)
      request += ToolbarChannelRequest(&t);
    RealTimeRequest = request;
    RealTimeUID.clear();
    if (auto row = localdb::SelectFirst(
            QStringLiteral("SELECT RealtimeUID FROM WitsmlRealtimeMapping WHERE WitsmlWellID = ? "
                           "AND WitsmlWellboreID = ? ORDER BY rowid LIMIT 1"),
            {WellID, WellboreID}))
      RealTimeUID = row->value(0).toString();
    Shared->RealTimeGate = true;
    Shared->StopFlag = false;
    if (m_seams.StartRealTime)
      m_seams.StartRealTime(this);
    else
      StartRealTimeThread();
    RealTimeTimer->start();
  } catch (const std::exception& e) {
    LogFailure("CreateRealTimeThread", e);
  }
}

float TMDIForm::getLastDepth_ByStandardValue(viewer::ScreenObject* object) {
  if (m_prefetchedDepth)
    return *m_prefetchedDepth;
  if (!object || !viewer::HasStandardValue(object->standardvalue.trimmed()))
    return 0;
  try {
    return m_seams.LastDepthLookup ? m_seams.LastDepthLookup(this, object) : LastDepthFromServer(object);
  } catch (const std::exception& e) {
    LogFailure("getLastDepth_ByStandardValue", e);
    return 0;
  }
}
