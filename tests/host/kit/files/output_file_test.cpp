// The rules of output files, one row per kind of thing at the path: what is there after a whole
// write, what a refusal says and leaves, full devices, and which paths name the same file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <tuple>

#include "host/kit/cli/quote.hpp"
#include "host/kit/files/output_file.hpp"
#include "tools/tools_test_support.hpp"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchFolder;

const std::string kContents = "the whole output\n";

bool Root() { return geteuid() == 0; }

struct stat LinkStatus(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) status.st_mode = 0;
  return status;
}

mode_t Permissions(const std::string& path) { return LinkStatus(path).st_mode & 07777; }
mode_t KindOf(const std::string& path) { return LinkStatus(path).st_mode & S_IFMT; }

mode_t NewFilePermissions() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

std::string LinkTarget(const std::string& path) {
  std::error_code error;
  return std::filesystem::read_symlink(path, error).string();
}

void Write(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

// Check, Open, write `contents`, Commit: the first refusal, or empty when all went through.
std::string WriteWhole(const std::string& path, const std::string& contents = kContents) {
  host::OutputFile file(path);
  if (const host::Result<> checked = file.Check(); !checked) return checked.error();
  if (const host::Result<> opened = file.Open(); !opened) return opened.error();
  std::fwrite(contents.data(), 1, contents.size(), file.stream());
  if (const host::Result<> committed = file.Commit(); !committed) return committed.error();
  return {};
}

// Whether a row that makes a device node has to be left out (it says so): mknod needs root.
bool LeftOut(bool needsRoot, const char* what) {
  if (!needsRoot || Root()) return false;
  std::cout << "skipped row '" << what << "': making a device node needs root\n";
  return true;
}

// A scratch folder and what a row set up in it.
struct Scene {
  ScratchFolder folder;
  int reader = -1;  // the read end of a fifo
  ~Scene() {
    if (reader >= 0) close(reader);
  }
  std::string Path(const std::string& name) const { return folder.Path(name); }
};

struct WrittenCase {
  const char* what;
  bool needsRoot;
  std::function<std::string(Scene&)> setUp;  // returns the path to write
  std::function<void(Scene&)> check;
};

TEST(OutputFile, EachKindOfTargetIsWrittenTheSafeWay) {
  const std::vector<WrittenCase> cases{
      {"no file yet", false, [](Scene& s) { return s.Path("new.png"); },
       [](Scene& s) {
         EXPECT_EQ(ReadFile(s.Path("new.png")), kContents);
         EXPECT_EQ(Permissions(s.Path("new.png")), NewFilePermissions());
         EXPECT_EQ(s.folder.Entries(), std::vector<std::string>{"new.png"});
       }},
      {"a 0600 file keeps its permissions", false,
       [](Scene& s) {
         Write(s.Path("private.png"), "old", 0600);
         return s.Path("private.png");
       },
       [](Scene& s) {
         EXPECT_EQ(ReadFile(s.Path("private.png")), kContents);
         EXPECT_EQ(Permissions(s.Path("private.png")), 0600U);
         EXPECT_EQ(s.folder.Entries(), std::vector<std::string>{"private.png"});
       }},
      {"a symbolic link to a file in another folder", false,
       [](Scene& s) {
         std::filesystem::create_directory(s.Path("real"));
         Write(s.Path("real/shot.png"), "old", 0640);
         symlink("real/shot.png", s.Path("link.png").c_str());
         return s.Path("link.png");
       },
       [](Scene& s) {
         EXPECT_EQ(KindOf(s.Path("link.png")), S_IFLNK) << "the link is still a link";
         EXPECT_EQ(LinkTarget(s.Path("link.png")), "real/shot.png");
         EXPECT_EQ(ReadFile(s.Path("real/shot.png")), kContents)
             << "the file it points at holds the output";
         EXPECT_EQ(Permissions(s.Path("real/shot.png")), 0640U);
         EXPECT_EQ(s.folder.Entries(), (std::vector<std::string>{"link.png", "real"}));
         EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.Path("real")), {}), 1);
       }},
      {"a symbolic link to a file not there yet", false,
       [](Scene& s) {
         symlink("made.png", s.Path("link.png").c_str());
         return s.Path("link.png");
       },
       [](Scene& s) {
         EXPECT_EQ(KindOf(s.Path("link.png")), S_IFLNK);
         EXPECT_EQ(ReadFile(s.Path("made.png")), kContents);
       }},
      {"links through a linked folder", false,
       [](Scene& s) {
         std::filesystem::create_directory(s.Path("a"));
         Write(s.Path("a/f.png"), "old");
         symlink("a", s.Path("b").c_str());
         symlink("b/f.png", s.Path("c").c_str());
         return s.Path("c");
       },
       [](Scene& s) {
         EXPECT_EQ(KindOf(s.Path("c")), S_IFLNK);
         EXPECT_EQ(KindOf(s.Path("b")), S_IFLNK);
         EXPECT_EQ(ReadFile(s.Path("a/f.png")), kContents);
         EXPECT_EQ(s.folder.Entries(), (std::vector<std::string>{"a", "b", "c"}));
       }},
      {"a name of 255 bytes, the longest a name may be", false,
       [](Scene& s) { return s.Path(std::string(251, 'n') + ".png"); },
       [](Scene& s) {
         EXPECT_EQ(ReadFile(s.Path(std::string(251, 'n') + ".png")), kContents);
         EXPECT_EQ(s.folder.Entries().size(), 1U);
       }},
      {"a fifo with a reader is written, not replaced", false,
       [](Scene& s) {
         mkfifo(s.Path("pipe").c_str(), 0600);
         s.reader = open(s.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
         return s.Path("pipe");
       },
       [](Scene& s) {
         EXPECT_EQ(KindOf(s.Path("pipe")), S_IFIFO);
         std::string got(100, '\0');
         const ssize_t length = read(s.reader, got.data(), got.size());
         ASSERT_GT(length, 0);
         got.resize(static_cast<std::size_t>(length));
         EXPECT_EQ(got, kContents);
       }},
      {"a character device node is written, not replaced", true,
       [](Scene& s) {
         mknod(s.Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3));
         return s.Path("null");
       },
       [](Scene& s) {
         EXPECT_EQ(KindOf(s.Path("null")), S_IFCHR);
         EXPECT_EQ(LinkStatus(s.Path("null")).st_rdev, makedev(1, 3));
         EXPECT_EQ(s.folder.Entries(), std::vector<std::string>{"null"});
       }},
  };
  for (const WrittenCase& row : cases) {
    SCOPED_TRACE(row.what);
    if (LeftOut(row.needsRoot, row.what)) continue;
    Scene scene;
    const std::string path = row.setUp(scene);
    ASSERT_EQ(WriteWhole(path), "");
    row.check(scene);
  }
  if (!Root()) GTEST_SKIP() << "the device-node row needs root (mknod); every other row ran";
}

struct RefusedCase {
  const char* what;
  bool needsRoot;
  std::function<std::string(Scene&)> setUp;
  std::string refusal;  // after "cannot write PATH: "
};

TEST(OutputFile, WhatCannotTakeAnOutputIsRefusedAndLeftAsItWas) {
  const std::vector<RefusedCase> cases{
      {"a folder", false,
       [](Scene& s) {
         std::filesystem::create_directories(s.Path("dir/inside"));
         return s.Path("dir");
       },
       "it is a folder; give the name of a file in it"},
      {"a path ending in a slash", false, [](Scene& s) { return s.Path("new/"); },
       "it names a folder; give the name of a file in it"},
      {"a name one byte too long", false,
       [](Scene& s) { return s.Path(std::string(252, 'n') + ".png"); },
       "its name is 256 bytes long, more than the 255 its file system allows"},
      {"a fifo nobody reads", false,
       [](Scene& s) {
         mkfifo(s.Path("pipe").c_str(), 0600);
         return s.Path("pipe");
       },
       "no program is reading from it; start the reader first"},
      {"a socket", false,
       [](Scene& s) {
         const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, s.Path("sock").c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         close(socket);
         return s.Path("sock");
       },
       "it is a socket; give a file"},
      {"a block device node", true,
       [](Scene& s) {
         mknod(s.Path("disk").c_str(), S_IFBLK | 0600, makedev(7, 0));
         return s.Path("disk");
       },
       "it is a block device (a disk), which an output never replaces; give a file"},
  };
  for (const RefusedCase& row : cases) {
    SCOPED_TRACE(row.what);
    if (LeftOut(row.needsRoot, row.what)) continue;
    Scene scene;
    const std::string path = row.setUp(scene);
    const std::vector<std::string> before = scene.folder.Entries();
    const mode_t kind = KindOf(path);
    EXPECT_EQ(WriteWhole(path), "cannot write " + host::Shown(path) + ": " + row.refusal);
    EXPECT_EQ(scene.folder.Entries(), before) << "nothing made, nothing left behind";
    EXPECT_EQ(KindOf(path), kind);
  }
  if (!Root()) GTEST_SKIP() << "the block-device row needs root (mknod); every other row ran";
}

// The unnamed files this process has open in `folder` (as /proc shows them: "folder/#N
// (deleted)").
int UnnamedFilesIn(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(folder + "/") && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

// A file that keeps what is there takes only a free name: anything at the path (a dangling
// link too) is taken, before the open or when it appears meanwhile, and stays as it was.
TEST(OutputFile, AKeptNameIsNeverWrittenOver) {
  Scene scene;
  Write(scene.Path("there.png"), "old");
  symlink("nowhere", scene.Path("dangling.png").c_str());
  for (const char* name : {"there.png", "dangling.png"}) {
    host::OutputFile file(scene.Path(name), host::OutputFile::Existing::Keep);
    EXPECT_FALSE(file.Check()) << name;
    EXPECT_TRUE(file.taken()) << name;
    EXPECT_FALSE(file.Open()) << name;
  }
  EXPECT_EQ(ReadFile(scene.Path("there.png")), "old");

  host::OutputFile late(scene.Path("late.png"), host::OutputFile::Existing::Keep);
  ASSERT_TRUE(late.Open());
  std::fputs("new", late.stream());
  Write(scene.Path("late.png"), "first");  // another writer gets there before the commit
  const host::Result<> committed = late.Commit();
  ASSERT_FALSE(committed);
  EXPECT_TRUE(late.taken());
  EXPECT_EQ(ReadFile(scene.Path("late.png")), "first");

  host::OutputFile free(scene.Path("free.png"), host::OutputFile::Existing::Keep);
  ASSERT_TRUE(free.Open());
  std::fputs("new", free.stream());
  ASSERT_TRUE(free.Commit());
  EXPECT_FALSE(free.taken());
  EXPECT_EQ(ReadFile(scene.Path("free.png")), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scene.folder.Path("")), {}), 4)
      << "no temporary is left";
}

// Complete commits what its writer finished, and abandons what it gave up on, with its reason.
TEST(OutputFile, CompleteCommitsOnlyAFinishedWrite) {
  Scene scene;
  Write(scene.Path("keep.png"), "old");
  host::OutputFile failed(scene.Path("keep.png"));
  ASSERT_TRUE(failed.Open());
  std::fputs("half", failed.stream());
  const host::Result<> abandoned = failed.Complete(host::Error{"the PNG encoder failed: x"});
  ASSERT_FALSE(abandoned);
  EXPECT_EQ(abandoned.error(),
            "cannot write " + scene.Path("keep.png") + ": the PNG encoder failed: x");
  EXPECT_EQ(ReadFile(scene.Path("keep.png")), "old");

  host::OutputFile done(scene.Path("keep.png"));
  ASSERT_TRUE(done.Open());
  std::fputs("new", done.stream());
  ASSERT_TRUE(done.Complete({}));
  EXPECT_EQ(ReadFile(scene.Path("keep.png")), "new");
}

TEST(OutputFile, UntilTheCommitTheOldFileStaysAndNoTemporaryHasAName) {
  Scene scene;
  std::filesystem::create_directory(scene.Path("real"));
  std::filesystem::create_directory(scene.Path("links"));
  Write(scene.Path("real/shot.png"), "old");
  symlink("../real/shot.png", scene.Path("links/shot.png").c_str());
  host::OutputFile file(scene.Path("links/shot.png"));
  ASSERT_TRUE(file.Check());
  ASSERT_TRUE(file.Open());
  std::fputs("new", file.stream());
  EXPECT_EQ(ReadFile(scene.Path("real/shot.png")), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scene.Path("real")), {}), 1)
      << "no named temporary: a process killed now leaves nothing behind";
  EXPECT_EQ(UnnamedFilesIn(std::filesystem::canonical(scene.Path("real")).string()), 1)
      << "the unnamed file is in the real file's folder, so that naming it cannot cross file "
         "systems";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scene.Path("links")), {}), 1);
  file.Abandon();
  EXPECT_EQ(ReadFile(scene.Path("real/shot.png")), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scene.Path("real")), {}), 1);
  EXPECT_EQ(UnnamedFilesIn(std::filesystem::canonical(scene.Path("real")).string()), 0);
}

// The unprivileged user the permission rows run as.
constexpr uid_t kNobody = 65534;

// Runs WriteWhole(path) as user nobody in a child process: its refusal ("" when written).
std::string WriteWholeAsNobody(const std::string& path) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe[0]);
    std::string result = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0
                             ? WriteWhole(path)
                             : "cannot become nobody";
    if (result.empty()) result = "written";
    (void)!write(pipe[1], result.data(), result.size());
    _exit(0);
  }
  close(pipe[1]);
  std::string result;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(pipe[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<std::size_t>(got));
  close(pipe[0]);
  waitpid(child, nullptr, 0);
  return result == "written" ? "" : result;
}

struct PermissionCase {
  const char* what;
  mode_t folderMode;
  bool fileThere;
  uid_t fileOwner;
  mode_t fileMode;
  std::string refusal;  // after "cannot write PATH: "; empty: written
};

TEST(OutputFile, WhatTheUserMayNotWriteIsRefusedAsTheShellRefusesIt) {
  if (!Root()) GTEST_SKIP() << "the rows run as user nobody, which only root can become";
  const std::string protectedFile =
      "it is write-protected; write the output elsewhere, or make the file writable first";
  const std::vector<PermissionCase> cases{
      {"another user's 0644 file in a 0777 folder without the sticky bit", 0777, true, 0, 0644,
       protectedFile},
      {"an own file of mode 0444", 0777, true, kNobody, 0444, protectedFile},
      {"an own 0644 file in a 0777 folder", 0777, true, kNobody, 0644, ""},
      {"a new file in a folder nobody may write", 0755, false, 0, 0, "its folder"},
      {"an own file in a folder nobody may write", 0755, true, kNobody, 0644, "its folder"},
  };
  for (const PermissionCase& row : cases) {
    SCOPED_TRACE(row.what);
    Scene scene;
    const std::string folder = scene.Path("out");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chmod(scene.Path("").c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), row.folderMode), 0);
    const std::string path = folder + "/shot.png";
    if (row.fileThere) {
      Write(path, "old", row.fileMode);
      ASSERT_EQ(chown(path.c_str(), row.fileOwner, row.fileOwner), 0);
    }
    const std::string got = WriteWholeAsNobody(path);
    if (row.refusal.empty()) {
      EXPECT_EQ(got, "");
      EXPECT_EQ(ReadFile(path), kContents);
      EXPECT_EQ(Permissions(path), row.fileMode);
      continue;
    }
    if (row.refusal == "its folder") {
      EXPECT_EQ(got, "cannot write " + path + ": its folder " +
                         std::filesystem::canonical(folder).string() +
                         " is not writable by you; write the file elsewhere");
    } else {
      EXPECT_EQ(got, "cannot write " + path + ": " + row.refusal);
    }
    EXPECT_EQ(ReadFile(path), row.fileThere ? "old" : "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), row.fileThere ? 1 : 0)
        << "nothing made, nothing left behind";
  }
}

TEST(OutputFile, AnOpenDescriptorIsWrittenAtItsEndNeverReplaced) {
  Scene scene;
  Write(scene.Path("log.txt"), "earlier lines\n");
  const int descriptor = open(scene.Path("log.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(descriptor, 0);
  const ino_t inode = LinkStatus(scene.Path("log.txt")).st_ino;
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor);  // as /dev/stdout is
  EXPECT_EQ(WriteWhole(path), "");
  close(descriptor);
  EXPECT_EQ(ReadFile(scene.Path("log.txt")), "earlier lines\n" + kContents);
  EXPECT_EQ(LinkStatus(scene.Path("log.txt")).st_ino, inode);
  EXPECT_EQ(scene.folder.Entries(), std::vector<std::string>{"log.txt"});
}

TEST(OutputFile, AFullDeviceIsNamedAsTheCause) {
  // As root a node of our own stands in for /dev/full, so that a fault here could never
  // replace the real one.
  Scene scene;
  const std::string full = Root() ? scene.Path("full") : "/dev/full";
  if (Root()) {
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  }
  ASSERT_EQ(KindOf(full), S_IFCHR);
  const std::string cause =
      ": no space left on the device (free some space, or write it elsewhere)";
  EXPECT_EQ(WriteWhole(full), "cannot write " + full + cause);
  host::OutputFile file(full);
  ASSERT_TRUE(file.Open());
  const std::string big(1 << 16, 'x');  // past the stream's buffer: the write itself fails
  std::fwrite(big.data(), 1, big.size(), file.stream());
  EXPECT_EQ(file.WriteError(), "cannot write " + full + cause);
  const host::Result<> committed = file.Commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error(), "cannot write " + full + cause);
  EXPECT_EQ(KindOf(full), S_IFCHR);
}

TEST(OutputFile, AFullFileSystemLeavesTheOldFileAndNoTemporary) {
  if (!Root()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  Scene scene;
  const std::string small = scene.Path("small");
  std::filesystem::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  Write(small + "/shot.png", "old");
  const std::string path = small + "/shot.png";
  EXPECT_EQ(WriteWhole(path, std::string(1 << 20, 'x')),
            "cannot write " + path +
                ": no space left on the device (free some space, or write it elsewhere)");
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small), {}), 1);
}

TEST(OutputFile, TheSameFileIsKnownUnderEverySpelling) {
  Scene scene;
  Write(scene.Path("a.png"), "a");
  Write(scene.Path("b.png"), "b");
  std::filesystem::create_directory(scene.Path("sub"));
  symlink("a.png", scene.Path("soft.png").c_str());
  link(scene.Path("a.png").c_str(), scene.Path("hard.png").c_str());
  symlink("new.png", scene.Path("dangling.png").c_str());
  const testing_support::WorkingFolder inside(scene.Path(""));
  const std::vector<std::tuple<std::string, std::string, bool>> cases{
      {"./a.png", "a.png", true},        {scene.Path("a.png"), "sub/../a.png", true},
      {"a.png", "soft.png", true},       {"a.png", "hard.png", true},
      {"new.png", "./new.png", true},     // not there yet: the same place
      {"new.png", "dangling.png", true},  // the link would create it
      {"sub/new.png", "new.png", false}, {"a.png", "b.png", false},
      {"/dev/null", "/dev/null", false},  // a device is written, never replaced
  };
  for (const auto& [first, second, same] : cases) {
    EXPECT_EQ(host::SameFile(host::IdentityOf(first), host::IdentityOf(second)), same)
        << first << " and " << second;
  }
}

}  // namespace
