// The comment box: a message typed into its memo is sent to the server on
// a thread of its own while the window stays usable; its grid's rows take
// the box's two colours; scrolled to its top, the grid loads one more day
// of older messages.
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenCommands.h"

#include "common/ErrorLog.h"
#include "platform/Prompter.h"
#include "platform/TimeUtil.h"
#include "viewer/threads/SubmitMessage.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

using viewer::ScreenObject;

namespace {

int SenderTag(const QObject* o) { return o ? o->property("Tag").toInt() : 0; }

// A busy indicator of the window (made on first use), placed at pos.
QProgressBar* Animation(QWidget* window, const char* name, QSize size, QPoint pos) {
  auto* a = window->findChild<QProgressBar*>(QString::fromLatin1(name));
  if (!a) {
    a = new QProgressBar(window);
    a->setObjectName(QString::fromLatin1(name));
    a->setRange(0, 0);
    a->setTextVisible(false);
  }
  a->setGeometry(QRect(pos, size));
  a->show();
  a->raise();
  return a;
}

// One message on its way: holds its request and gives the memo back when
// the answer is in. It lives in the memo's panel, so closing the window
// gives the send up: its request is cut and the worker is left to end by
// itself, never waited for.
class TCommentSend : public QObject {
public:
  TCommentSend(QWidget* panel, QPlainTextEdit* memo, QWidget* animation, TAnswerJob<bool>::Work work)
      : QObject(panel), m_memo(memo), m_animation(animation),
        m_pending("TCommentSend", std::move(work)) {
    setObjectName(QStringLiteral("CommentSend"));
    m_poll.setInterval(20);
    connect(&m_poll, &QTimer::timeout, this, &TCommentSend::Poll);
    m_poll.start();
  }

private:
  void Poll() {
    if (!m_pending.Finished())
      return;
    m_poll.stop();
    const bool sent = m_pending.Take().value_or(false);
    if (m_memo) {
      m_memo->setEnabled(true);
      if (sent)
        m_memo->clear();
    }
    if (m_animation)
      m_animation->hide();
    const QPointer<QWidget> owner = m_memo ? m_memo->window() : nullptr;
    // Nothing of this object is touched after this: the box may go while
    // the message below is up.
    deleteLater();
    // The text stays in the memo for another try.
    if (!sent)
      platform::GetPrompter().Message(owner, QString(), QStringLiteral("Message not Sent..."),
                                      platform::MsgIcon::None, platform::mbOK);
  }

  QPointer<QPlainTextEdit> m_memo;
  QPointer<QWidget> m_animation;
  TPendingAnswer<bool> m_pending;
  QTimer m_poll;
};

// Paints each grid row in the colour the window gives it.
class TMessageRowDelegate : public QStyledItemDelegate {
public:
  TMessageRowDelegate(TMDIForm* window, QTableWidget* grid)
      : QStyledItemDelegate(grid), m_window(window), m_grid(grid) {}

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    TColor color = 0;
    if (m_window && m_window->MessageGridCellColoring(
                        m_grid, index.row(), option->state.testFlag(QStyle::State_Selected), color))
      option->backgroundBrush = platform::TColorToQColor(color);
  }

private:
  QPointer<TMDIForm> m_window;
  QTableWidget* m_grid;
};

} // namespace

ScreenObject* TMDIForm::CommentBoxRecord(const QWidget* sender) const {
  const QString name = QStringLiteral("CommentBox") + QString::number(SenderTag(sender));
  for (const auto& r : ScreenObjects)
    if (r->Name == name)
      return r.get();
  return nullptr;
}

void TMDIForm::WireCommentBox(ScreenObject*, QWidget* grid, QWidget* send) {
  if (auto* button = qobject_cast<QAbstractButton*>(send))
    connect(button, &QAbstractButton::clicked, this, [this, button] {
      try {
        SendMessageClick(button);
      } catch (const std::exception& e) {
        LogException(objectName(), "SendMessageClick", e);
      }
    });
  if (auto* table = qobject_cast<QTableWidget*>(grid)) {
    table->setItemDelegate(new TMessageRowDelegate(this, table));
    // Only the user's own scrolling asks for older messages, not a grid
    // that empties or refills.
    QScrollBar* bar = table->verticalScrollBar();
    connect(bar, &QScrollBar::actionTriggered, this, [this, table, bar](int) {
      try {
        NextGrid1VerticalScroll(table, bar->sliderPosition());
      } catch (const std::exception& e) {
        LogException(objectName(), "NextGrid1VerticalScroll", e);
      }
    });
  }
}

void TMDIForm::SendMessageClick(QWidget* sender) {
  if (!sender || !sender->parentWidget())
    return;
  QWidget* animation = Animation(this, "SendComment_Animation", QSize(32, 32),
                                 sender->mapTo(this, QPoint(-35, 10)));
  QPlainTextEdit* memo = sender->parentWidget()->findChild<QPlainTextEdit*>();
  // A second click while the memo is on its way sends nothing more.
  if (!memo || !memo->isEnabled()) {
    if (!memo)
      animation->hide();
    return;
  }
  Session* session = screen::Commands().MessageSession();
  const QString time = platform::QFormatUtc(screen::Commands().UtcNow(), "%Y-%m-%d %H:%M:%S");
  if (!session) {
    animation->hide();
    platform::GetPrompter().Message(this, QString(), QStringLiteral("Message not Sent..."),
                                    platform::MsgIcon::None, platform::mbOK);
    return;
  }
  memo->setEnabled(false);
  new TCommentSend(sender->parentWidget(), memo, animation,
                   SubmitMessageWork(*session, WellID, WellboreID, time, memo->toPlainText()));
}

bool TMDIForm::MessageGridCellColoring(QWidget* grid, int row, bool selected,
                                       TColor& color) const {
  auto* table = qobject_cast<QTableWidget*>(grid);
  if (!table || row < 0 || row >= table->rowCount() || selected)
    return false;
  const bool even = row % 2 == 0;
  if (const ScreenObject* r = CommentBoxRecord(grid))
    color = even ? r->Msg1Color : r->Msg2Color;
  else
    color = even ? 0xFF0000 : 0x0000FF;
  return true;
}

bool TMDIForm::HistoryDownloadRunning() const {
  // After the last window one more check tick only joins the threads.
  // Its end runs until the last window is counted, its box included.
  return Download.HistoryWindowsLeft > 0 &&
         (Download.Ending || CheckLogThreadTimer->isActive() || logValueTimer->isActive());
}

void TMDIForm::NextGrid1VerticalScroll(QWidget* grid, int position) {
  if (position > 0 || !grid)
    return;
  ScreenObject* r = CommentBoxRecord(grid);
  // One download at a time: a scroll while one runs asks for nothing.
  if (!r || HistoryDownloadRunning())
    return;
  QWidget* animation =
      Animation(this, "OlderMessagesAnimation", QSize(64, 29),
                grid->mapTo(this, QPoint(grid->width() / 2 - 32, 2)));
  r->WindowTime -= 86400;
  r->LoadFlag = true;
  // Only the box's own messages are fetched; the rest of the screen stays
  // live (history mode would stop the tracks with no way back).
  GraphAutoScrollTimer->stop();
  HistoryScrolled = true;
  GraphAutoScrollTimer->start();
  QPointer<TMDIForm> self(this);
  StartHistoryDownload();
  if (self)
    animation->hide();
}
