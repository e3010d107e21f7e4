/*
 * Routes message boxes and file dialogs through one process-wide pointer to the prompter in use.
 * The free functions fetch it through GetPrompter at each question, so a newly installed prompter
 * answers from the next one on. QtPrompter turns the calls into real dialogs, while
 * ScriptedPrompter takes answers and paths from queues and keeps a record of each call.
 * ScopedPrompter swaps the pointer and puts the former one back.
 */
#include "platform/Prompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {
// Atomic for the pointer alone: whoever installs a prompter must keep the object alive until
// another is installed and no call into it is still running.
std::atomic<Prompter*> g_prompter{nullptr};

QtPrompter& DefaultPrompter() {
  static QtPrompter p;
  return p;
}

// Picks by this fixed order, not by the bit values: mbNo | mbCancel (10) gives mbNo. A mask
// without a known button gives mbOK.
int FirstDefault(int buttons) {
  for (int b : {mbOK, mbYes, mbRetry, mbIgnore, mbNo, mbCancel, mbAbort})
    if (buttons & b)
      return b;
  return mbOK;
}
} // namespace

Prompter& GetPrompter() {
  Prompter* p = g_prompter.load();
  return p ? *p : DefaultPrompter();
}

Prompter* CurrentPrompterRaw() { return g_prompter.load(); }

void SetPrompter(Prompter* p) { g_prompter.store(p); }

void ShowError(QWidget* parent, const QString& caption, const QString& text) {
  GetPrompter().Message(parent, caption, text, MsgIcon::Error, mbOK);
}

void ShowInfo(QWidget* parent, const QString& caption, const QString& text) {
  GetPrompter().Message(parent, caption, text, MsgIcon::Information, mbOK);
}

// Anything but mbYes counts as a no, a scripted mbCancel included.
bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  return GetPrompter().Message(parent, caption, text, MsgIcon::Question, mbYes | mbNo) == mbYes;
}

int QtPrompter::Message(QWidget* parent, const QString& caption, const QString& text,
                        MsgIcon icon, int buttons) {
  QMessageBox box(parent);
  box.setWindowTitle(caption);
  box.setText(text);
  switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
  }
  struct Map { int ours; QMessageBox::StandardButton qt; };
  // Read in both directions: the offered mask to Qt's buttons before the box opens, and Qt's
  // result back to ours afterwards.
  static const Map map[] = {{mbOK, QMessageBox::Ok},       {mbCancel, QMessageBox::Cancel},
                            {mbYes, QMessageBox::Yes},     {mbNo, QMessageBox::No},
                            {mbRetry, QMessageBox::Retry}, {mbAbort, QMessageBox::Abort},
                            {mbIgnore, QMessageBox::Ignore}};
  QMessageBox::StandardButtons qb;
  for (const auto& m : map)
    if (buttons & m.ours)
      qb |= m.qt;
  // A mask without a known button still gets a button to close the box with; the loop below then
  // reports mbOK.
  if (!qb)
    qb = QMessageBox::Ok;
  box.setStandardButtons(qb);
  const int r = box.exec();
  for (const auto& m : map)
    if (r == m.qt)
      return m.ours;
  // Reached when the result matches no entry of the table: the most cautious button offered is
  // reported, so mbOK | mbCancel gives mbCancel.
  return (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
}

QString QtPrompter::OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtPrompter::SaveFileName(QWidget* parent, const QString& caption,
                                 const QString& defaultPath, const QString& filter,
                                 const QString& defaultSuffix) {
  // Built as an object because the static getSaveFileName takes no default suffix.
  QFileDialog dialog(parent, caption, defaultPath, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().constFirst();
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& extension) {
  // The dialog wants the suffix without its dot: ".csv" is passed as "csv".
  const QString chosen = GetPrompter().SaveFileName(parent, caption, QString(), filter, extension.mid(1));
  if (chosen.isEmpty() || chosen.endsWith(extension, Qt::CaseSensitive))
    return chosen;
  // The dialog asked about the name as chosen, not about this longer one, hence the second
  // question. "data.txt" becomes "data.txt.csv", and "data.CSV" becomes "data.CSV.csv".
  const QString path = chosen + extension;
  if (QFileInfo::exists(path) &&
      GetPrompter().Message(parent, caption,
                            QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                .arg(QFileInfo(path).fileName()),
                            MsgIcon::Warning, mbYes | mbNo) != mbYes)
    return QString();
  return path;
}

void ScriptedPrompter::PushAnswer(int button) { PushAnswer(button, -1); }

void ScriptedPrompter::PushAnswer(int button, int holdMs) {
  std::lock_guard<std::mutex> l(m_lock);
  m_answers.push_back({button, holdMs});
}

void ScriptedPrompter::SetHoldMs(int ms) {
  std::lock_guard<std::mutex> l(m_lock);
  m_holdMs = std::max(0, ms);
}

int ScriptedPrompter::OpenBoxes() const { return m_open.load(); }

void ScriptedPrompter::PushPath(const QString& path) {
  std::lock_guard<std::mutex> l(m_lock);
  m_paths.push_back(path);
}

int ScriptedPrompter::Message(QWidget*, const QString& caption, const QString& text,
                              MsgIcon icon, int buttons) {
  int answer = 0;
  int hold = 0;
  {
    std::lock_guard<std::mutex> l(m_lock);
    // Recorded before the hold, so a test can read the text while the box is still up.
    m_records.push_back({Kind::Message, caption, text, icon, buttons, QString(), QString()});
    hold = m_holdMs;
    answer = FirstDefault(buttons);
    if (!m_answers.empty()) {
      // A scripted answer is returned as it stands, without a check that its button was offered.
      answer = m_answers.front().button;
      // A hold of 0 counts as the answer's own: with a default of 50, an answer with 0 returns at
      // once and one with -1 waits 50 ms.
      if (m_answers.front().holdMs >= 0)
        hold = m_answers.front().holdMs;
      m_answers.pop_front();
    }
  }
  if (hold > 0) {
    // The lock is not held here: a box shown from a timer under this one
    // is answered as any other.
    ++m_open;
    // Nested boxes end from the inside out. If one held 50 ms sees another open at 40 ms for 100
    // ms, the outer call returns at about 140 ms, since its loop cannot unwind before the inner
    // one.
    QEventLoop loop;
    QTimer::singleShot(hold, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    --m_open;
  }
  return answer;
}

QString ScriptedPrompter::OpenFileName(QWidget*, const QString& caption, const QString& dir,
                                       const QString& filter) {
  std::lock_guard<std::mutex> l(m_lock);
  // The folder goes into the record's text field; MessageTexts leaves it out by checking the kind.
  m_records.push_back({Kind::Open, caption, dir, MsgIcon::None, 0, filter, QString()});
  if (m_paths.empty())
    return QString();
  QString p = m_paths.front();
  m_paths.pop_front();
  return p;
}

QString ScriptedPrompter::SaveFileName(QWidget*, const QString& caption,
                                       const QString& defaultPath, const QString& filter,
                                       const QString& defaultSuffix) {
  std::lock_guard<std::mutex> l(m_lock);
  m_records.push_back({Kind::Save, caption, defaultPath, MsgIcon::None, 0, filter, defaultSuffix});
  if (m_paths.empty())
    return QString();
  // Open and save dialogs draw on the same queue, so paths must be pushed in the order in which
  // the dialogs will come.
  QString p = m_paths.front();
  m_paths.pop_front();
  return p;
}

std::vector<ScriptedPrompter::Record> ScriptedPrompter::Records() const {
  // Hands out a copy made under the lock, which later boxes do not change.
  std::lock_guard<std::mutex> l(m_lock);
  return m_records;
}

QStringList ScriptedPrompter::MessageTexts() const {
  std::lock_guard<std::mutex> l(m_lock);
  QStringList out;
  for (const auto& r : m_records)
    if (r.kind == Kind::Message)
      out << r.text;
  return out;
}

// Drops records and unused answers and paths; the default hold set by SetHoldMs stays.
void ScriptedPrompter::Clear() {
  std::lock_guard<std::mutex> l(m_lock);
  m_records.clear();
  m_answers.clear();
  m_paths.clear();
}

// The initializer reads the former prompter before the body replaces it. Nested scopes must end in
// reverse order, or an earlier prompter is put back too soon.
ScopedPrompter::ScopedPrompter(Prompter* p) : m_previous(CurrentPrompterRaw()) { SetPrompter(p); }
// A null m_previous brings the Qt prompter back.
ScopedPrompter::~ScopedPrompter() { SetPrompter(m_previous); }

} // namespace platform
