#pragma once
// Message boxes and file dialogs behind one interface, so that tests can
// script the answers and read back every text that was shown.
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };

// Buttons offered (a combination) and the button chosen (one of them).
enum MsgButton : int {
  mbOK = 1,
  mbCancel = 2,
  mbYes = 4,
  mbNo = 8,
  mbRetry = 16,
  mbAbort = 32,
  mbIgnore = 64,
};

class Prompter {
public:
  virtual ~Prompter() = default;
  // Shows a message box; returns the button chosen (one MsgButton value).
  virtual int Message(QWidget* parent, const QString& caption, const QString& text,
                      MsgIcon icon, int buttons) = 0;
  // Returns the chosen path, or an empty text when the user cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) = 0;
  // defaultSuffix (without the dot) goes on a name typed without any
  // extension before the dialog asks whether to replace an existing file.
  virtual QString SaveFileName(QWidget* parent, const QString& caption,
                               const QString& defaultPath, const QString& filter,
                               const QString& defaultSuffix = QString()) = 0;
};

// The prompter every program uses; a QtPrompter unless one was installed.
Prompter& GetPrompter();
// Installs p (not owned); nullptr restores the Qt one.
void SetPrompter(Prompter* p);
// The installed prompter, or nullptr when the Qt one is in use.
Prompter* CurrentPrompterRaw();

// Convenience forms of the common boxes.
void ShowError(QWidget* parent, const QString& caption, const QString& text);
void ShowInfo(QWidget* parent, const QString& caption, const QString& text);
bool AskYesNo(QWidget* parent, const QString& caption, const QString& text);
// The save dialog for files of one extension (".csv"): the dialog puts it
// on a name typed without any and asks about replacing that file; a name
// that ends otherwise gets it appended (case-sensitive) and, when that file
// exists, the replace question is asked here. Empty when cancelled or the
// file is not to be replaced.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& extension);

class QtPrompter : public Prompter {
public:
  int Message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon,
              int buttons) override;
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& defaultPath,
                       const QString& filter, const QString& defaultSuffix = QString()) override;
};

// Test double: answers from a script, records everything it was asked.
class ScriptedPrompter : public Prompter {
public:
  enum class Kind { Message, Open, Save };
  struct Record {
    Kind kind;
    QString caption;
    QString text;  // message text, or the dialog's dir/default path
    MsgIcon icon = MsgIcon::None;
    int buttons = 0;
    QString filter;
    QString defaultSuffix;
  };

  // Answers are taken in order; with none left a message gets the first
  // offered of OK, Yes, Retry and a dialog gets an empty path (cancel).
  void PushAnswer(int button);
  // The next box answers button after staying up holdMs, running the event
  // loop meanwhile as a real modal box does: timers fire and late answers
  // arrive while the user reads it.
  void PushAnswer(int button, int holdMs);
  // Every box without a hold of its own stays up this long (0: answers at
  // once).
  void SetHoldMs(int ms);
  // Boxes held up now (one held open may see another come over it).
  int OpenBoxes() const;
  void PushPath(const QString& path);

  int Message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon,
              int buttons) override;
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& defaultPath,
                       const QString& filter, const QString& defaultSuffix = QString()) override;

  std::vector<Record> Records() const;
  QStringList MessageTexts() const;
  void Clear();

private:
  struct Answer {
    int button;
    int holdMs;  // -1: the default hold
  };
  mutable std::mutex m_lock;
  std::deque<Answer> m_answers;
  int m_holdMs = 0;
  std::atomic<int> m_open{0};
  std::deque<QString> m_paths;
  std::vector<Record> m_records;
};

// Installs a ScriptedPrompter for the lifetime of the object.
class ScopedPrompter {
public:
  explicit ScopedPrompter(Prompter* p);
  ~ScopedPrompter();
  ScopedPrompter(const ScopedPrompter&) = delete;
  ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
  Prompter* m_previous;
};

} // namespace platform
