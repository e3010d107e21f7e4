#pragma once
// The loading window: a small tool window with a busy animation, shown on
// top while the viewer waits for the server. Only HelperAppManager's
// ShowLoadingForm and CloseLoadingForm make, show and free it.
#include <QImage>
#include <QWidget>

class QPushButton;
class QTimer;

// A ring of dots turning round, 36 frames a turn. The dots are worked out
// pixel by pixel here, not filled by the painter: the painter may split a
// blended fill over the shared thread pool and wait for it, and on a busy
// machine the user's thread would then stall at every frame.
class TBusyAnimation : public QWidget {
  Q_OBJECT
public:
  static constexpr int FrameCount = 36;
  explicit TBusyAnimation(QWidget* parent = nullptr);
  void Start();
  void Stop();
  bool Active() const;
  int Frame() const { return m_frame; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QTimer* m_timer;
  int m_frame = 0;
  // The ring as last drawn and the head dot it was drawn for; the head
  // moves every third frame.
  QImage m_ring;
  int m_ringHead = -1;
};

class TFrmLoading : public QWidget {
  Q_OBJECT
public:
  explicit TFrmLoading(QWidget* owner);
  TBusyAnimation* loadingAnimation;
  // Shown only while a wait that may be given up runs (see
  // HelperAppManager::WaitWithLoading); a click sets Cancelled().
  QPushButton* btnCancel;
  void SetCancellable(bool on);
  bool Cancelled() const { return m_cancelled; }
  // As if Cancel was pressed (a wait that borrowed the form hands its
  // Cancel back to the form's owner).
  void MarkCancelled() { m_cancelled = true; }

private:
  bool m_cancelled = false;
};
