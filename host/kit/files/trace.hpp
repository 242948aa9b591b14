// The run's trace as JSON Lines: one object per observation of the machine (mode requests, text
// screens, palette changes, colour sets, the end), written to an output file that appears only
// whole.
#pragma once

#include <cstdio>
#include <string>

#include "host/kit/files/output_file.hpp"
#include "host/kit/result.hpp"
#include "screen/host.hpp"

namespace host {

// One event as a JSON object on one line, without the line end. Text bytes are shown as the
// characters of code page 437; control bytes are escaped as \u00XX.
std::string FormatTraceEvent(const screen::TraceEvent& event);

// Writes a trace, one event a line, into an OutputFile that is opened by the first event: a run
// that never starts (no display to show it on) leaves the path as it was.
class TraceWriter {
 public:
  explicit TraceWriter(std::string path) : file_(std::move(path)) {}

  // Whether the path can take the trace; nothing is opened or created.
  Result<> Check() { return file_.Check(); }
  // Opens the output now rather than at the first event.
  Result<> Open();
  // Appends one event as a line, opening the output at the first one.
  void Write(const screen::TraceEvent& event);
  // Completes the trace (nothing to do when no event came); on failure nothing is left behind
  // and the error names the cause.
  Result<> Close();
  // Drops the trace without touching the path.
  void Abandon() { file_.Abandon(); }

  const std::string& path() const { return file_.path(); }

 private:
  OutputFile file_;
  bool opened_ = false;
  std::string openError_;  // why the first event could not open the output
};

}  // namespace host
