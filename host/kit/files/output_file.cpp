// Output files: what is at the path decides how it is written. A regular file (or none yet) is
// written as a file without a name in its real folder (O_TMPFILE), given its name only when it
// is whole, so that the path holds the whole file or the old one and a process killed on the
// way leaves nothing behind; where the file system has no such files, a hidden temporary name
// stands in. A device or fifo is written to as it is; a folder, a block device or a socket is
// refused, and so is a file or folder the user may not write to.
#include "host/kit/files/output_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/kit/cli/quote.hpp"
#include "host/kit/files/descriptors.hpp"
#include "host/kit/input/signals.hpp"

namespace host {

namespace {

int OpenUnnamedFile(const char* folder) {
  return open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

constexpr FileCalls kSystemCalls{OpenUnnamedFile, ::linkat, ::fsync, ::rename, ::unlink};
const FileCalls* calls = &kSystemCalls;

// The temporaries being written, as plain buffers a signal handler can read. A path too long
// for a slot, or more files than slots, only loses the clean-up on a signal.
constexpr std::size_t kUnfinishedSlots = 8;
constexpr std::size_t kPathRoom = PATH_MAX;
char unfinished[kUnfinishedSlots][kPathRoom];

void NoteUnfinished(const std::string& temporary) {
  if (temporary.size() >= kPathRoom) return;
  for (char* slot : unfinished) {
    if (slot[0] != '\0') continue;
    std::memcpy(slot, temporary.c_str(), temporary.size() + 1);
    return;
  }
}

void NoteFinished(const std::string& temporary) {
  for (char* slot : unfinished)
    if (temporary == slot) slot[0] = '\0';
}

constexpr int kMaxLinks = 40;  // as many symbolic links as the kernel follows in one path
constexpr std::size_t kTemporaryExtra = 8;  // "." before the name, ".XXXXXX" after it

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::optional<std::string> RealPath(const std::string& path, int& error) {
  char real[PATH_MAX];
  if (realpath(path.c_str(), real) == nullptr) {
    error = errno;
    return std::nullopt;
  }
  return std::string(real);
}

// Where `path` leads once its symbolic links are followed (the last one may point at nothing
// yet), and whether the way went through /proc, where a process's open descriptors live
// (/dev/stdout, /dev/fd/N): such a file is already open elsewhere and is written as it is.
struct Chain {
  std::string end;
  bool throughProc = false;
  int error = 0;
};

bool InProc(const std::string& folder) {
  int ignored = 0;
  const auto real = RealPath(folder, ignored);
  return real && (*real == "/proc" || real->starts_with("/proc/"));
}

Chain Follow(const std::string& path) {
  Chain chain{path};
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    const std::string folder = FolderOf(chain.end);
    if (InProc(folder)) chain.throughProc = true;
    struct stat status {};
    if (lstat(chain.end.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return chain;
    std::vector<char> link(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t length = readlink(chain.end.c_str(), link.data(), link.size() - 1);
    if (length < 0) {
      chain.error = errno;
      return chain;
    }
    const std::string target(link.data(), static_cast<std::size_t>(length));
    chain.end = target.starts_with('/') ? target : Join(folder, target);
  }
  chain.error = ELOOP;
  return chain;
}

std::string CannotWrite(const std::string& path, const std::string& why) {
  return "cannot write " + Shown(path) + ": " + why;
}

std::string CannotWrite(const std::string& path, int error) {
  std::string message = CannotWrite(path, FileErrorCause(error));
  if (error == ENOENT || error == ENOTDIR) message += " (check that its folder exists)";
  if (error == EACCES || error == EPERM) message += " (check that you may write there)";
  if (error == ENOSPC || error == EDQUOT) message += " (free some space, or write it elsewhere)";
  return message;
}

// Why a device could not be opened when the kernel says it is not there.
std::string NoDevice(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
      status.st_rdev == makedev(5, 0))
    return "the program has no controlling terminal for /dev/tty to lead to; run it from a "
           "terminal, or give a file";
  return "the device is not there (no such device or address); give a file";
}

// How an output reaches its path.
struct Target {
  enum class Way : uint8_t { Create, Replace, Direct };
  Way way = Way::Create;
  std::string place;   // Direct: the path to open; else the file's real path
  std::string folder;  // Create, Replace: the real folder the temporary goes in
  std::string name;
  mode_t mode = 0666;  // permission bits of the finished file
  uid_t owner = 0;
  gid_t group = 0;
  bool fifo = false;
  bool regular = false;  // Direct: an open regular file (written at its end)
};

// The longest name a file in `folder` may have.
std::size_t NameLimit(const std::string& folder) {
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// A folder and a name for a file written through a temporary, checked for the name's length
// and the folder's permission.
std::optional<std::string> InFolder(const std::string& path, const std::string& end,
                                    Target& target) {
  target.name = NameOf(end);
  if (target.name.empty() || target.name == "." || target.name == "..")
    return CannotWrite(path, "it names a folder; give the name of a file in it");
  int error = 0;
  const auto folder = RealPath(FolderOf(end), error);
  if (!folder && error == ENOENT)
    return CannotWrite(path, "its folder " + Shown(FolderOf(end)) +
                                 " does not exist; create it first or give another path");
  if (!folder) return CannotWrite(path, error);
  target.folder = *folder;
  target.place = Join(target.folder, target.name);
  const std::size_t nameLimit = NameLimit(target.folder);
  if (target.name.size() > nameLimit)
    return CannotWrite(path, "its name is " + std::to_string(target.name.size()) +
                                 " bytes long, more than the " + std::to_string(nameLimit) +
                                 " its file system allows");
  if (target.place.size() + kTemporaryExtra >= PATH_MAX)
    return CannotWrite(path, FileErrorCause(ENAMETOOLONG));
  if (faccessat(AT_FDCWD, target.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const int reason = errno;
    if (reason == EACCES || reason == EPERM)
      return CannotWrite(path, "its folder " + Shown(target.folder) +
                                   " is not writable by you; write the file elsewhere");
    if (reason == EROFS)
      return CannotWrite(path, "its folder " + Shown(target.folder) +
                                   " is on a read-only file system; write the file elsewhere");
    return CannotWrite(path, reason);
  }
  return std::nullopt;
}

// As the shell's `>` does: a file that the user may not write is left alone, even where
// replacing it through its folder would be allowed.
std::optional<std::string> WriteProtected(const std::string& path) {
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
  const int error = errno;
  if (error == EACCES || error == EPERM)
    return CannotWrite(path,
                       "it is write-protected; write the output elsewhere, or make the "
                       "file writable first");
  return CannotWrite(path, error);
}

// A fifo is written only while a program reads it: opened now, without waiting, so that a fifo
// nobody reads is refused before the run (ENXIO).
std::optional<std::string> OpenFifo(const std::string& path, int& descriptor) {
  descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return CannotWrite(path, errno);
  // Writes wait for the reader from here on, rather than failing while its pipe is full.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return std::nullopt;
}

std::optional<std::string> Examine(const std::string& path, Target& target) {
  target = Target{};
  if (path.empty()) return "an output file needs a name";
  if (path.ends_with('/'))
    return CannotWrite(path, "it names a folder; give the name of a file in it");
  const Chain chain = Follow(path);
  if (chain.error != 0) return CannotWrite(path, chain.error);
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    const int error = errno;
    // A name too long for the file system is named with its limit below.
    if (error != ENOENT && error != ENAMETOOLONG) return CannotWrite(path, error);
    if (chain.throughProc) return CannotWrite(path, "no file can be made there");
    target.way = Target::Way::Create;
    target.mode = NewFileMode();
    return InFolder(path, chain.end, target);
  }
  const mode_t kind = status.st_mode & S_IFMT;
  if (kind == S_IFDIR) return CannotWrite(path, "it is a folder; give the name of a file in it");
  if (kind == S_IFBLK)
    return CannotWrite(
        path, "it is a block device (a disk), which an output never replaces; give a file");
  if (kind == S_IFSOCK) return CannotWrite(path, "it is a socket; give a file");
  if (kind == S_IFCHR || kind == S_IFIFO || (kind == S_IFREG && chain.throughProc)) {
    // A descriptor of ours (/dev/stdout) is already open for writing, whoever owns its file.
    if (!chain.throughProc)
      if (auto refusal = WriteProtected(path)) return refusal;
    target.way = Target::Way::Direct;
    target.place = path;
    target.fifo = kind == S_IFIFO;
    target.regular = kind == S_IFREG;
    return std::nullopt;
  }
  if (kind != S_IFREG) return CannotWrite(path, "it is not a regular file; give a file");
  if (auto refusal = WriteProtected(path)) return refusal;
  target.way = Target::Way::Replace;
  target.mode = static_cast<mode_t>(status.st_mode & 0777);  // no set-id bits on an output
  target.owner = status.st_uid;
  target.group = status.st_gid;
  return InFolder(path, chain.end, target);
}

// The temporary's pattern: a hidden name beside the file, cut short where the file system's
// name limit needs it (at a character boundary of UTF-8).
std::string TemporaryPattern(const Target& target) {
  std::size_t keep = std::min(target.name.size(), NameLimit(target.folder) - kTemporaryExtra);
  while (keep > 0 && keep < target.name.size() &&
         (static_cast<unsigned char>(target.name[keep]) & 0xC0) == 0x80)
    --keep;
  // Appended piece by piece: GCC 12's Release build misreads `"." + name + ...` (-Wrestrict).
  std::string name = ".";
  name.append(target.name, 0, keep);
  name.append(".XXXXXX");
  return Join(target.folder, name);
}

}  // namespace

std::string FileErrorCause(int error) {
  switch (error) {
    case ENOSPC: return "no space left on the device";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file would be larger than allowed";
    case EROFS: return "the file system is read-only";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOENT: return "no such file or folder";
    case ENOTDIR: return "a part of the path is not a folder";
    case ENAMETOOLONG: return "the name is too long";
    case ELOOP: return "too many symbolic links";
    case EIO: return "input/output error (the device failed)";
    case EPIPE: return "the program reading from it has stopped";
    case EAGAIN:
      return "the program reading from it took nothing more after the run was asked to stop";
    case ENXIO: return "no program is reading from it; start the reader first";
    default: return Shown(std::strerror(error));  // the C library's words, as outside text
  }
}

const FileCalls& SystemFileCalls() { return kSystemCalls; }

FileCallsInPlace::FileCallsInPlace(const FileCalls& replacement) { calls = &replacement; }

FileCallsInPlace::~FileCallsInPlace() { calls = &kSystemCalls; }

void RemoveUnfinishedFiles() noexcept {
  for (char* slot : unfinished)
    if (slot[0] != '\0') unlink(slot);
}

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.characterDevice = S_ISCHR(status.st_mode);
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    return identity;
  }
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path end = fs::absolute(Follow(path).end, error);
  const fs::path canonical = fs::weakly_canonical(end, error);
  identity.resolved = (error ? end.lexically_normal() : canonical).string();
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return a.resolved == b.resolved;
  return !a.characterDevice && a.device == b.device && a.inode == b.inode;
}

// How long, once a stop is requested, an output may take nothing before it is given up: a fifo
// whose reader holds it open without reading must not keep the run from ending.
constexpr int kStoppedWriteWaitMs = 250;

// Whether `descriptor` takes more within kStoppedWriteWaitMs (at once for a file).
bool TakesMore(int descriptor) {
  pollfd writable{descriptor, POLLOUT, 0};
  for (;;) {
    const int ready = poll(&writable, 1, kStoppedWriteWaitMs);
    if (ready >= 0 || errno != EINTR) return ready > 0;
  }
}

// The descriptor under an output's stream, keeping the cause of the first failed write (stdio
// and the image libraries only see that a write failed). After it, the output takes nothing
// more: a later write would only wait on the same reader or fail on the same disk.
struct OutputFile::Sink {
  int descriptor = -1;
  int error = 0;

  static ssize_t Write(void* cookie, const char* bytes, std::size_t size) {
    auto* sink = static_cast<Sink*>(cookie);
    if (sink->error != 0) {
      errno = sink->error;
      return -1;
    }
    std::size_t done = 0;
    while (done < size) {
      // A write that waits on its reader is interrupted by a stop request; from then on the
      // reader gets a short while to take each part.
      if (StopRequest() != 0 && !TakesMore(sink->descriptor)) {
        sink->error = EAGAIN;
        return done > 0 ? static_cast<ssize_t>(done) : -1;
      }
      const ssize_t written =
          WriteWithoutBrokenPipeSignal(sink->descriptor, bytes + done, size - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        if (sink->error == 0) sink->error = written < 0 ? errno : EIO;
        return done > 0 ? static_cast<ssize_t>(done) : -1;
      }
      done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(done);
  }
  static int Close(void* cookie) {
    auto* sink = static_cast<Sink*>(cookie);
    const int closed = close(sink->descriptor);
    if (closed != 0 && sink->error == 0) sink->error = errno;
    sink->descriptor = -1;
    return closed;
  }
};

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
  Abandon();
  DropFifo();
}

void OutputFile::DropFifo() {
  if (fifo_ >= 0) close(fifo_);
  fifo_ = -1;
}

bool OutputFile::Check(std::string& error) {
  Target target;
  if (auto refusal = Examine(path_, target)) {
    error = *refusal;
    return false;
  }
  // The fifo stays open until the run writes it: closing it here would end its reader's input.
  if (target.fifo && fifo_ < 0)
    if (auto refusal = OpenFifo(path_, fifo_)) {
      error = *refusal;
      return false;
    }
  return true;
}

namespace {

// The unnamed file that becomes the output, in `folder`; -1 where the file system makes none.
int OpenUnnamed(const std::string& folder) { return calls->openUnnamed(folder.c_str()); }

// `pattern` with its trailing XXXXXX made random (for a name linkat must not find taken).
std::string RandomName(std::string pattern) {
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const auto mix = static_cast<unsigned>(getpid()) * 2654435761U;
    for (std::size_t i = 0; i < sizeof random; ++i)
      random[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
  for (std::size_t i = 0; i < sizeof random; ++i)
    pattern[pattern.size() - sizeof random + i] = kLetters[random[i] % kLetters.size()];
  return pattern;
}

// Gives the unnamed file open at `descriptor` the name `name`: through its /proc/self/fd entry
// (any user may), or where /proc is missing by the descriptor itself (AT_EMPTY_PATH). 0, or the
// error.
int LinkUnnamed(int descriptor, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  if (calls->linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return 0;
  const int error = errno;
  if (error != ENOENT) return error;
  if (calls->linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

}  // namespace

bool OutputFile::Open(std::string& error) {
  Abandon();
  Target target;
  if (auto refusal = Examine(path_, target)) {
    error = *refusal;
    DropFifo();
    return false;
  }
  int descriptor = -1;
  if (target.way == Target::Way::Direct) {
    if (target.fifo && fifo_ < 0)
      if (auto refusal = OpenFifo(path_, fifo_)) {
        error = *refusal;
        return false;
      }
    if (target.fifo) {
      descriptor = fifo_;
      fifo_ = -1;
    } else {
      // Never created or emptied: a device is written as it is, an open file at its end.
      descriptor = open(target.place.c_str(),
                        O_WRONLY | O_NOCTTY | O_CLOEXEC | (target.regular ? O_APPEND : 0));
      if (descriptor < 0) {
        // ENXIO here is a device that is not there: /dev/tty without a controlling terminal.
        error =
            errno == ENXIO ? CannotWrite(path_, NoDevice(target.place)) : CannotWrite(path_, errno);
        return false;
      }
    }
  } else {
    final_ = target.place;
    pattern_ = TemporaryPattern(target);
    mayLinkInPlace_ = target.way == Target::Way::Create;
    descriptor = OpenUnnamed(target.folder);
    unnamed_ = descriptor >= 0;
    if (!unnamed_) {
      // No unnamed files here (an old kernel, a file system without them): a hidden name.
      std::string named = pattern_;
      descriptor = mkostemp(named.data(), O_CLOEXEC);
      if (descriptor < 0) {
        error = CannotWrite(path_, errno);
        return false;
      }
      temporary_ = named;
      NoteUnfinished(temporary_);
    }
    // Both are made private; the finished file gets the old file's permissions (and owner,
    // where we may give it), or the usual ones for a new file.
    (void)fchmod(descriptor, target.mode);
    if (target.way == Target::Way::Replace &&
        (target.owner != geteuid() || target.group != getegid()))
      (void)fchown(descriptor, target.owner, target.group);
  }
  sink_ = std::make_unique<Sink>();
  sink_->descriptor = descriptor;
  file_ = fopencookie(sink_.get(), "wb",
                      cookie_io_functions_t{nullptr, Sink::Write, nullptr, Sink::Close});
  if (file_ == nullptr) {
    const int reason = errno;
    close(descriptor);
    sink_->descriptor = -1;
    Abandon();
    error = CannotWrite(path_, reason);
    return false;
  }
  return true;
}

std::string OutputFile::WriteError() const {
  if (sink_ == nullptr || sink_->error == 0) return {};
  return CannotWrite(path_, sink_->error);
}

int OutputFile::NameUnnamed() {
  if (mayLinkInPlace_) {
    // A new file takes its name at once, unless something has taken the name since the check.
    const int error = LinkUnnamed(sink_->descriptor, final_);
    if (error != EEXIST) return error;
  }
  // An existing file is replaced by a rename, from a name held for that instant only.
  constexpr int kTries = 16;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::string name = RandomName(pattern_);
    const int error = LinkUnnamed(sink_->descriptor, name);
    if (error == EEXIST) continue;
    if (error != 0) return error;
    temporary_ = name;
    NoteUnfinished(temporary_);
    return 0;
  }
  return EEXIST;
}

bool OutputFile::Commit(std::string& error) {
  if (file_ == nullptr) {
    error = CannotWrite(path_, "it was never opened");
    return false;
  }
  if (std::fflush(file_) != 0 && sink_->error == 0) sink_->error = errno != 0 ? errno : EIO;
  const bool toFile = unnamed_ || !temporary_.empty();
  if (toFile && sink_->error == 0 && calls->fsync(sink_->descriptor) != 0) sink_->error = errno;
  int reason = sink_->error;
  if (reason == 0 && unnamed_) reason = NameUnnamed();
  std::fclose(file_);  // the data is on the disk: a failed close loses nothing now
  file_ = nullptr;
  if (reason == 0 && !toFile) reason = sink_->error;  // a device reports at the close
  if (reason == 0 && !temporary_.empty()) {
    if (calls->rename(temporary_.c_str(), final_.c_str()) != 0) reason = errno;
  }
  if (reason == 0 && toFile) {
    // The new name reaches the disk with the folder.
    const int folder = open(FolderOf(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      (void)calls->fsync(folder);
      close(folder);
    }
    if (!temporary_.empty()) NoteFinished(temporary_);
    temporary_.clear();
  }
  sink_.reset();
  unnamed_ = false;
  if (reason != 0) {
    Abandon();
    error = CannotWrite(path_, reason);
    return false;
  }
  return true;
}

void OutputFile::Abandon() {
  if (file_ != nullptr) {
    std::fclose(file_);  // an unnamed file goes with its last descriptor
    file_ = nullptr;
  }
  sink_.reset();
  unnamed_ = false;
  if (!temporary_.empty()) {
    calls->unlink(temporary_.c_str());
    NoteFinished(temporary_);
    temporary_.clear();
  }
}

}  // namespace host
