// The run's trace as JSON Lines: one object per observation of the machine (mode requests, text
// screens, palette changes, colour sets, the end), written to a file that appears only whole.
#pragma once

#include <cstdio>
#include <string>

#include "screen/host.hpp"

namespace host {

// One event as a JSON object on one line, without the line end. Text bytes are shown as the
// characters of code page 437; control bytes are escaped as \u00XX.
std::string FormatTraceEvent(const screen::TraceEvent& event);

// Removes the temporaries of every WholeFile still being written. Safe inside a signal handler:
// a process that ends on a signal calls it so that no half-written file is left behind.
void RemoveUnfinishedFiles() noexcept;

// A file written under a temporary name in the same folder and renamed into place when done, so
// that its path holds the whole file or is left as it was. Never committed, it leaves nothing.
class WholeFile {
 public:
  explicit WholeFile(std::string path);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Creates the temporary file; on failure `error` names the file and the reason.
  bool Open(std::string& error);
  // The open temporary file (nullptr before Open and after Commit or Abandon).
  std::FILE* stream() const { return file_; }
  // Flushes and closes the temporary and renames it onto the path; on failure it is removed.
  bool Commit(std::string& error);
  // Closes and removes the temporary; the path is untouched.
  void Abandon();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

// Writes a trace, one event a line, into a WholeFile.
class TraceWriter {
 public:
  explicit TraceWriter(std::string path) : file_(std::move(path)) {}

  // Creates the temporary file; on failure `error` names the file and the reason.
  bool Open(std::string& error) { return file_.Open(error); }
  // Appends one event as a line; does nothing unless open.
  void Write(const screen::TraceEvent& event);
  // Renames the whole trace into place; on failure nothing is left behind.
  bool Close(std::string& error) { return file_.Commit(error); }
  // Drops the trace without touching the path.
  void Abandon() { file_.Abandon(); }

  const std::string& path() const { return file_.path(); }

 private:
  WholeFile file_;
};

}  // namespace host
