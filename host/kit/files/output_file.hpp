// Output files that never destroy what their path names: a regular file is replaced whole (an
// unnamed file in the file's real folder, named when done; a hidden temporary where the file
// system has no unnamed files), a device or a fifo is written to directly, and anything else
// there, or a file the user may not write, is refused before the run.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

namespace host {

// Removes the named temporaries of every OutputFile still being written. Safe inside a signal
// handler: a process that ends on a signal calls it so that no half-written file is left behind
// (the handlers are in host/kit/input/signals.hpp).
void RemoveUnfinishedFiles() noexcept;

// The cause of a failed file operation as a user reads it ("no space left on the device").
std::string FileErrorCause(int error);

// Who a file is, for telling whether two paths name the same one: an existing file by its
// device and inode, a file not there yet by the path it would be created at (folders and
// symbolic links resolved).
struct FileIdentity {
  bool exists = false;
  bool characterDevice = false;  // /dev/null, a terminal: writing it replaces nothing
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;
};

FileIdentity IdentityOf(const std::string& path);
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// The calls that make an output and give it its name, in one place so that a test can make each
// of them fail: the system's own unless a FileCallsInPlace is alive.
struct FileCalls {
  int (*openUnnamed)(const char* folder);  // an unnamed file in `folder` (O_TMPFILE), or -1
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*fsync)(int descriptor);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};
const FileCalls& SystemFileCalls();

// Puts `calls` in place of the system's for as long as it lives (one at a time).
class FileCallsInPlace {
 public:
  explicit FileCallsInPlace(const FileCalls& calls);
  ~FileCallsInPlace();
  FileCallsInPlace(const FileCallsInPlace&) = delete;
  FileCallsInPlace& operator=(const FileCallsInPlace&) = delete;
};

// One output. Check() looks without touching anything; Open() (once the run has started)
// creates the temporary or opens the device; Commit() completes it. Never committed, a
// replaced file is left as it was and no temporary remains.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Whether the path can take the output; on refusal `error` names the file, the reason and
  // what to do. Nothing is created or emptied; a fifo is opened (and kept open for the run),
  // which is how a fifo nobody reads is told.
  bool Check(std::string& error);
  // Checks again, then creates the unnamed file or temporary (or opens the device or fifo).
  bool Open(std::string& error);
  // The open stream (nullptr before Open and after Commit or Abandon).
  std::FILE* stream() const { return file_; }
  // Whether a write has failed so far, and why ("cannot write PATH: no space left on the
  // device"); empty while all is well.
  std::string WriteError() const;
  // Flushes, syncs and closes the output, and gives it the file's name; on failure nothing of
  // it remains and `error` names the cause.
  bool Commit(std::string& error);
  // Closes the output; a temporary is removed and the file left as it was.
  void Abandon();

  const std::string& path() const { return path_; }

 private:
  struct Sink;

  int NameUnnamed();  // links the unnamed file to final_ (or to temporary_ for a rename)
  void DropFifo();

  std::string path_;
  std::string temporary_;        // a named temporary while there is one
  std::string final_;            // the file's real path, where the output ends up
  std::string pattern_;          // the hidden name a temporary gets (".name.XXXXXX")
  bool unnamed_ = false;         // the output is an unnamed file (O_TMPFILE)
  bool mayLinkInPlace_ = false;  // no file was there: the unnamed file may take its name directly
  int fifo_ = -1;                // a fifo opened by Check, for Open
  std::FILE* file_ = nullptr;
  std::unique_ptr<Sink> sink_;  // the descriptor under file_ and its first write error
};

}  // namespace host
