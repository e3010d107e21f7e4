#pragma once
// A file whose reader is held until the test lets it go, as a reader of a
// stalled network folder is: the file is replaced by a named pipe, and a
// worker that opens it stays in that read, where no stop reaches it, until
// Release(). It then reads the file's text and the file is put back.
//
//   testenv::StalledFile stalled(folder + "/XMLRequests/SubmitMessageRequest.txt");
//   ... start the send; WaitFor([&] { return stalled.Reading(); });
//   stalled.ReleaseAfter(5000);   // or Release()
//
// One reader is served; the destructor releases it and joins.
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testenv {

class StalledFile {
public:
  explicit StalledFile(const QString& path);
  ~StalledFile();
  StalledFile(const StalledFile&) = delete;
  StalledFile& operator=(const StalledFile&) = delete;

  // False when the pipe could not be made (the test cannot run).
  bool Made() const { return m_made; }
  // A reader has opened the file and waits for its text.
  bool Reading() const { return m_reading.load(); }
  // The text was handed over (or is about to be: Release was called).
  bool Released() const { return m_released.load(); }
  void Release();
  // Releases ms from now, whatever the test's own thread is doing.
  void ReleaseAfter(int ms);

private:
  void Serve();
  void PutBack();

  std::string m_path;
  std::string m_text;
  bool m_made = false;
  std::atomic<bool> m_reading{false};
  std::atomic<bool> m_released{false};
  std::atomic<bool> m_putBack{false};
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::chrono::steady_clock::time_point m_releaseAt = std::chrono::steady_clock::time_point::max();
  std::thread m_thread;
};

} // namespace testenv
