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

#include <algorithm>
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

// Seventeen bytes, few enough to wait in the stream's buffer, so on a full device the failure of
// this output shows up at Commit and not at the fwrite.
const std::string kContents = "the whole output\n";

bool Root() { return geteuid() == 0; }

// Uses lstat, not stat, so a symbolic link is reported as a link and not as the file behind it.
// When nothing is there the mode is 0, which matches no S_IF kind, so KindOf can be compared
// before and after a refusal even for a path that does not exist.
struct stat LinkStatus(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) status.st_mode = 0;
  return status;
}

// The mask 07777 keeps the set-id and sticky bits besides the nine ordinary ones; a mask of 0777
// would hide a set-id bit carried over from a 07755 file.
mode_t Permissions(const std::string& path) { return LinkStatus(path).st_mode & 07777; }
mode_t KindOf(const std::string& path) { return LinkStatus(path).st_mode & S_IFMT; }

// The umask can only be read by setting it, so it is put to 0 and back at once. With a umask of
// 022 the result is 0666 & ~022 = 0644, the mode an ordinary new file gets.
mode_t NewFilePermissions() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// With the error_code overload a path that is missing or no link gives an empty string instead of
// an exception, so a replaced link fails the comparison and the rest of the row still runs.
std::string LinkTarget(const std::string& path) {
  std::error_code error;
  return std::filesystem::read_symlink(path, error).string();
}

// The stream is a temporary that is closed at the end of its statement, so the chmod comes after
// the text is in. That order lets a file end up 0444, and the chmod gives the exact mode whatever
// the umask took away at creation. A file already at the path is truncated and written in place.
void Write(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

// Check, Open, write `contents`, Commit: the first refusal, or empty when all went through.
std::string WriteWhole(const std::string& path, const std::string& contents = kContents) {
  // The object lives until the function returns, so after a refusal it is destroyed uncommitted
  // before the caller looks at the folder. The result of the fwrite is ignored on purpose of the
  // rule under test: a short write has to come back as a refusal from Commit.
  host::OutputFile file(path);
  std::string error;
  if (!file.Check(error) || !file.Open(error)) return error;
  std::fwrite(contents.data(), 1, contents.size(), file.stream());
  if (!file.Commit(error)) return error;
  return {};
}

// Whether a row that needs root (mknod, chown) has to be left out (it says so).
bool LeftOut(bool needsRoot, const char* what) {
  if (!needsRoot || Root()) return false;
  std::cout << "skipped row '" << what << "': it needs root\n";
  return true;
}

// A scratch folder and what a row set up in it.
struct Scene {
  // A destructor's body runs before the members are destroyed, so the fifo's reader is closed
  // first and the folder goes after it. Since the Scene lives through set-up, write and check, the
  // reader stays open for all three.
  ScratchFolder folder;
  int reader = -1;  // the read end of a fifo
  ~Scene() {
    if (reader >= 0) close(reader);
  }
  std::string Path(const std::string& name) const { return folder.Path(name); }
};

// One row of the written table: setUp prepares the folder and returns the path, the test writes to
// it, and check looks at the result. The two functions share nothing but the Scene, so check
// builds its paths again from the same names.
struct WrittenCase {
  const char* what;
  bool needsRoot;
  std::function<std::string(Scene&)> setUp;  // returns the path to write
  std::function<void(Scene&)> check;
};

// A file `name` of mode `before` replaced: the output in a file of mode `after`, nothing beside.
WrittenCase Replaced(const char* what, const std::string& name, mode_t before, mode_t after) {
  // The lambdas capture by copy because name, before and after are parameters of this function,
  // gone by the time the row runs.
  return {what, false,
          [=](Scene& s) {
            Write(s.Path(name), "old", before);
            return s.Path(name);
          },
          [=](Scene& s) {
            EXPECT_EQ(ReadFile(s.Path(name)), kContents);
            EXPECT_EQ(Permissions(s.Path(name)), after);
            EXPECT_EQ(s.folder.Entries(), std::vector<std::string>{name});
          }};
}

// Every row gets a fresh Scene, so a folder listing that equals the expected names exactly also
// shows that no temporary was left beside the output.
TEST(OutputFile, EachKindOfTargetIsWrittenTheSafeWay) {
  const std::vector<WrittenCase> cases{
      {"no file yet", false, [](Scene& s) { return s.Path("new.png"); },
       [](Scene& s) {
         EXPECT_EQ(ReadFile(s.Path("new.png")), kContents);
         EXPECT_EQ(Permissions(s.Path("new.png")), NewFilePermissions());
         EXPECT_EQ(s.folder.Entries(), std::vector<std::string>{"new.png"});
       }},
      Replaced("a 0600 file keeps its permissions", "private.png", 0600, 0600),
      Replaced("set-id bits are not carried over to the new file", "tool", 07755, 0755),
      Replaced("a file with a name of 255 bytes: its temporary's name is cut to fit",
               std::string(251, 'n') + ".png", 0644, 0644),
      {"another user's file keeps its owner, group and permissions; so does another group's", true,
       [](Scene& s) {
         // Two files are tested in one row. The loop writes only the path that setUp returns, so
         // group.png is written here, inside the set-up, and the check then looks at both. For
         // group.png the owner stays the caller and only the group is foreign.
         Write(s.Path("theirs.png"), "old", 0640);
         EXPECT_EQ(chown(s.Path("theirs.png").c_str(), 65534, 100), 0);
         Write(s.Path("group.png"), "old", 0660);
         EXPECT_EQ(chown(s.Path("group.png").c_str(), geteuid(), 65534), 0);
         EXPECT_EQ(WriteWhole(s.Path("group.png")), "");
         return s.Path("theirs.png");
       },
       [](Scene& s) {
         EXPECT_EQ(ReadFile(s.Path("theirs.png")), kContents);
         EXPECT_EQ(LinkStatus(s.Path("theirs.png")).st_uid, 65534U);
         EXPECT_EQ(LinkStatus(s.Path("theirs.png")).st_gid, 100U);
         EXPECT_EQ(Permissions(s.Path("theirs.png")), 0640U);
         EXPECT_EQ(ReadFile(s.Path("group.png")), kContents);
         EXPECT_EQ(LinkStatus(s.Path("group.png")).st_uid, geteuid());
         EXPECT_EQ(LinkStatus(s.Path("group.png")).st_gid, 65534U);
         EXPECT_EQ(Permissions(s.Path("group.png")), 0660U);
       }},
      {"a symbolic link to a file in another folder", false,
       [](Scene& s) {
         std::filesystem::create_directory(s.Path("real"));
         Write(s.Path("real/shot.png"), "old", 0640);
         // A relative target is resolved from the folder of the link, not from the working folder,
         // so this one leads to real/shot.png inside the scratch folder.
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
         // The default-constructed iterator is the end, so the distance counts the entries: 1
         // means shot.png alone. The listing above covers the link's own folder, so a leftover
         // temporary would be noticed in either place.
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
         // Two links have to be followed: c leads to b/f.png, and b leads to a, so the output
         // belongs in a/f.png. Both links must still be links afterwards.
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
         // 251 letters and the 4 bytes of ".png" make 255. A temporary name made by adding
         // anything to this one would be too long, so a successful write shows that the length is
         // taken into account.
         EXPECT_EQ(ReadFile(s.Path(std::string(251, 'n') + ".png")), kContents);
         EXPECT_EQ(s.folder.Entries().size(), 1U);
       }},
      {"a fifo with a reader is written, not replaced", false,
       [](Scene& s) {
         mkfifo(s.Path("pipe").c_str(), 0600);
         // Without O_NONBLOCK this open would wait for a writer, which comes only after setUp
         // returns, and the test would hang.
         s.reader = open(s.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
         return s.Path("pipe");
       },
       [](Scene& s) {
         EXPECT_EQ(KindOf(s.Path("pipe")), S_IFIFO);
         std::string got(100, '\0');
         // The writer has closed its end by now, but the bytes stay in the pipe while the reader
         // is open. A length of 0 would mean that nothing was written. The buffer of 100 bytes has
         // room for the whole output and would also show extra bytes after it.
         const ssize_t length = read(s.reader, got.data(), got.size());
         ASSERT_GT(length, 0);
         got.resize(static_cast<std::size_t>(length));
         EXPECT_EQ(got, kContents);
       }},
      {"a character device node is written, not replaced", true,
       [](Scene& s) {
         // Major 1, minor 3 is the null device on Linux. It swallows what is written, so there is
         // no content to read back, and the check compares the kind and the device number instead:
         // a regular file put in its place would differ in both.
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
    // An ASSERT, not an EXPECT: the check reads what was written, so after a refusal it would only
    // add failures that follow from the first.
    ASSERT_EQ(WriteWhole(path), "");
    row.check(scene);
  }
  // Without root the test is reported as skipped even though the other rows ran, so that the gap
  // shows in the summary and not just in the output of LeftOut.
  if (!Root()) GTEST_SKIP() << "the rows that need root (mknod, chown) were left out";
}

struct RefusedCase {
  const char* what;
  bool needsRoot;
  std::function<std::string(Scene&)> setUp;
  std::string refusal;  // after "cannot write PATH: "
};

TEST(OutputFile, WhatCannotTakeAnOutputIsRefusedAndLeftAsItWas) {
  // The overlong name is 252 letters and 4 bytes of ".png", 256 in all, one more than the longest
  // name that the written table accepts.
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
         // The Scene holds no reader here. An open for writing that waited for one would hang the
         // test, so the row also shows that the refusal comes without waiting.
         mkfifo(s.Path("pipe").c_str(), 0600);
         return s.Path("pipe");
       },
       "no program is reading from it; start the reader first"},
      {"a descriptor that is not open", false, [](Scene&) { return std::string("/dev/fd/987"); },
       "no file can be made there"},
      {"a socket", false,
       [](Scene& s) {
         const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The address starts zeroed and at most its size less one is copied, so the path keeps
         // its terminating zero.
         std::strncpy(address.sun_path, s.Path("sock").c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         // Closing the descriptor does not remove the socket's entry from the folder, so a path of
         // kind S_IFSOCK remains for the row.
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
    // The state is taken after the set-up and before the write. Entries shows anything made or
    // removed in the scratch folder, and the kind shows whether the target itself was swapped; for
    // a path with nothing there, such as the descriptor that is not open, it is 0 both times.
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
  // The folder must be given in canonical form, since /proc shows resolved paths. The slash added
  // to it keeps a sibling such as "real2" from matching "real". The descriptor that the iteration
  // itself holds is listed too, but its target has neither the prefix nor the ending. Entries that
  // cannot be read are passed over.
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(folder + "/") && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

TEST(OutputFile, UntilTheCommitTheOldFileStaysAndNoTemporaryHasAName) {
  Scene scene;
  // The link and the file it leads to are in different folders, so that the checks can tell in
  // which of them the temporary was made.
  std::filesystem::create_directory(scene.Path("real"));
  std::filesystem::create_directory(scene.Path("links"));
  Write(scene.Path("real/shot.png"), "old");
  symlink("../real/shot.png", scene.Path("links/shot.png").c_str());
  host::OutputFile file(scene.Path("links/shot.png"));
  std::string error;
  ASSERT_TRUE(file.Check(error)) << error;
  ASSERT_TRUE(file.Open(error)) << error;
  std::fputs("new", file.stream());
  EXPECT_EQ(ReadFile(scene.Path("real/shot.png")), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scene.Path("real")), {}), 1)
      << "no named temporary: a process killed now leaves nothing behind";
  EXPECT_EQ(UnnamedFilesIn(std::filesystem::canonical(scene.Path("real")).string()), 1)
      << "the unnamed file is in the real file's folder, so that naming it cannot cross file "
         "systems";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scene.Path("links")), {}), 1);
  // An unnamed file lasts as long as something holds it open, so the count going from 1 to 0 shows
  // that Abandon closed the descriptor and with it gave the space back.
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
  // Giving up root cannot be undone in the process that does it, so it is done in a child, and the
  // text of the refusal comes back through a pipe.
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe[0]);
    // The order matters: after setuid the process may no longer change its groups. The
    // supplementary groups go first, because one kept from root could still grant access that
    // nobody does not have.
    std::string result = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0
                             ? WriteWhole(path)
                             : "cannot become nobody";
    if (result.empty()) result = "written";
    (void)!write(pipe[1], result.data(), result.size());
    // Unlike exit, _exit runs no exit handlers and does not flush the stdio buffers copied from
    // the parent, which could print the test's output twice.
    _exit(0);
  }
  // The read below returns 0 only when every copy of the write end is closed. With the parent's
  // own copy left open, the loop would wait forever after the child has ended.
  close(pipe[1]);
  std::string result;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(pipe[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<std::size_t>(got));
  close(pipe[0]);
  // Waiting comes after the pipe is drained, so a child blocked on a full pipe cannot hold up the
  // parent; the call also keeps the ended child from staying a zombie.
  waitpid(child, nullptr, 0);
  return result == "written" ? "" : result;
}

// One row of the permission table. The refusal "its folder" is a marker and not the text, because
// the real message holds the path of the scratch folder, known only at run time. Owner and mode of
// the file mean nothing when fileThere is false.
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
  // In the first two rows the folder's rights would let nobody rename a new file over the old one,
  // yet the file's own mode forbids writing, and that decides, as with the shell's ">". In the
  // last row the file is writable but the folder is not, and the write is refused rather than done
  // in place.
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
    // Nobody must be able to pass through the scratch folder to reach "out"; otherwise every row
    // would fail at the outer folder and not at the one it is about. The chmod of "out" sets the
    // exact mode, which the umask would have narrowed at creation.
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
    // An empty text could also come from an empty file, so the count below is what shows that no
    // file was made.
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
  // The inode is what tells writing in place from replacing: a file renamed over log.txt would
  // bring a different one, even with the same text in it. The descriptor stays open until the
  // write is done, since the path goes through it.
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
  // If there were no such device the output would be made as an ordinary file, so the test stops
  // here unless the path really is a character device.
  ASSERT_EQ(KindOf(full), S_IFCHR);
  const std::string cause =
      ": no space left on the device (free some space, or write it elsewhere)";
  EXPECT_EQ(WriteWhole(full), "cannot write " + full + cause);
  // This second output goes through Open without Check. 1 << 16 is 65536 bytes, so the failure
  // happens while writing: WriteError must report it before the commit, and Commit must still
  // refuse and give the same message.
  host::OutputFile file(full);
  std::string error;
  ASSERT_TRUE(file.Open(error)) << error;
  const std::string big(1 << 16, 'x');  // past the stream's buffer: the write itself fails
  std::fwrite(big.data(), 1, big.size(), file.stream());
  EXPECT_EQ(file.WriteError(), "cannot write " + full + cause);
  EXPECT_FALSE(file.Commit(error));
  EXPECT_EQ(error, "cannot write " + full + cause);
  EXPECT_EQ(KindOf(full), S_IFCHR);
}

TEST(OutputFile, AFullFileSystemLeavesTheOldFileAndNoTemporary) {
  if (!Root()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  Scene scene;
  const std::string small = scene.Path("small");
  std::filesystem::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  // Declared after the Scene and so destroyed before it: the file system is unmounted before the
  // scratch folder is removed. MNT_DETACH lets the unmount go through even if something in it is
  // still in use. The output is 1 MiB, sixteen times the 64 KiB mounted.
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

// A file system whose calls are logged, and one of which fails as a row asks: the label of the
// call to fail ("fsync file", "link final", ...), with `error`, `times` times (-1: every time).
struct Faults {
  std::string failing;
  int error = EIO;
  int times = -1;
  bool noUnnamedFiles = false;     // as a file system without O_TMPFILE
  std::function<void()> atRename;  // runs as the rename is called
  std::vector<std::string> log;
};
// Shared by the file calls below, which capture nothing and so read it from here. Each test
// assigns a whole new value before it puts the calls in place, so the log and the count of
// failures start fresh for every row.
Faults faults;

Faults Failing(std::string label, int error, int times = -1) {
  Faults failing;
  failing.failing = std::move(label);
  failing.error = error;
  failing.times = times;
  return failing;
}

// The call is logged before its fate is decided, so a failed call is in the log too. With "link
// final" failing once, the first such call uses up the count and returns -1, and a second would go
// through. A count of -1 is never lowered, and an empty label matches no call. errno is set last,
// just before the return.
int Logged(const std::string& label, const std::function<int()>& call) {
  faults.log.push_back(label);
  if (label == faults.failing && faults.times != 0) {
    if (faults.times > 0) --faults.times;
    errno = faults.error;
    return -1;
  }
  return call();
}

bool Hidden(const char* path) { return std::filesystem::path(path).filename().string()[0] == '.'; }

// Real file calls with a label in front. Opening an unnamed file is not logged, so the expected
// lists begin with the data's fsync; unlink is, so a list without it also says that nothing was
// removed that way.
const host::FileCalls kFaultyCalls{
    [](const char* folder) {
      if (faults.noUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
      }
      return host::SystemFileCalls().openUnnamed(folder);
    },
    [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
      // A name that begins with a dot counts as a temporary. Linking to "shot.png" gives "link
      // final", and with AT_EMPTY_PATH set, where the descriptor itself is linked and no source
      // path is used, "link final by descriptor".
      const std::string label = std::string("link ") + (Hidden(to) ? "temporary" : "final") +
                                ((flags & AT_EMPTY_PATH) != 0 ? " by descriptor" : "");
      return Logged(label, [&] { return linkat(fromFolder, from, toFolder, to, flags); });
    },
    [](int descriptor) {
      // One call syncs both files and folders, so the descriptor's kind decides the label; the
      // order of the two is what the commit test compares.
      struct stat status {};
      fstat(descriptor, &status);
      return Logged(S_ISDIR(status.st_mode) ? "fsync folder" : "fsync file",
                    [&] { return fsync(descriptor); });
    },
    [](const char* from, const char* to) {
      // The hook runs before Logged looks at the failing label, so a hook that sets it to "rename"
      // makes this very call fail.
      if (faults.atRename) faults.atRename();
      return Logged("rename", [&] { return rename(from, to); });
    },
    [](const char* path) { return Logged("unlink", [&] { return unlink(path); }); },
};

struct FaultCase {
  const char* what;
  std::string failing;
  int error;
  bool noUnnamedFiles;
  bool fileThere;
  std::string cause;  // after "cannot write PATH: "
};

TEST(OutputFile, AFailedCallAtTheCommitIsReportedAndLeavesTheOldFileAndNoTemporary) {
  const std::string io = "input/output error (the device failed)";
  const std::string space = "no space left on the device (free some space, or write it elsewhere)";
  // The two flags choose the way a commit goes. An unnamed file is linked straight to a new name,
  // or to a temporary name and then renamed when a file is there; without unnamed files the
  // temporary has a name from the start and is renamed in both cases. The failing call of each row
  // must lie on its way.
  const std::vector<FaultCase> cases{
      {"the data's fsync, replacing", "fsync file", EIO, false, true, io},
      {"the data's fsync, a named temporary", "fsync file", ENOSPC, true, false, space},
      {"naming a new file", "link final", EIO, false, false, io},
      {"naming the file for its rename", "link temporary", EDQUOT, false, true,
       "the disk quota is used up (free some space, or write it elsewhere)"},
      {"the rename, replacing", "rename", EIO, false, true, io},
      {"the rename of a named temporary, replacing", "rename", ENOSPC, true, true, space},
      {"the rename of a named temporary, a new file", "rename", EIO, true, false, io},
  };
  for (const FaultCase& row : cases) {
    SCOPED_TRACE(row.what);
    Scene scene;
    const std::string path = scene.Path("shot.png");
    if (row.fileThere) Write(path, "old");
    // No count is given, so the call fails every time: trying again cannot hide the failure,
    // unlike in the rows of the commit test that recover.
    faults = Failing(row.failing, row.error);
    faults.noUnnamedFiles = row.noUnnamedFiles;
    const host::FileCallsInPlace inPlace(kFaultyCalls);
    EXPECT_EQ(WriteWhole(path), "cannot write " + path + ": " + row.cause);
    EXPECT_NE(std::find(faults.log.begin(), faults.log.end(), row.failing), faults.log.end())
        << "the call was made";
    EXPECT_EQ(ReadFile(path), row.fileThere ? "old" : "");
    EXPECT_EQ(scene.folder.Entries(),
              row.fileThere ? std::vector<std::string>{"shot.png"} : std::vector<std::string>{})
        << "no temporary left";
  }
}

struct CommitCase {
  const char* what;
  bool noUnnamedFiles;
  bool fileThere;
  bool takenDuringRun;  // another program makes a file at the path before the commit
  bool needsRoot;       // naming an unnamed file by its descriptor needs CAP_DAC_READ_SEARCH
  Faults faults;        // a call that fails and is recovered from
  std::vector<std::string> calls;
};

// The data is on the disk before it takes the file's name, and the name with its folder after.
TEST(OutputFile, TheCommitSyncsTheDataThenNamesItThenSyncsTheFolder) {
  // A link cannot take a name that exists, while a rename replaces it in one step. So when the
  // name is taken during the run, "link final" fails with EEXIST and the commit goes on by way of
  // a temporary name and a rename. The named temporary needs no such detour, and its list is the
  // same with or without a file there.
  const std::vector<CommitCase> cases{
      {"a new file", false, false, false, false, {}, {"fsync file", "link final", "fsync folder"}},
      {"a replaced file",
       false,
       true,
       false,
       false,
       {},
       {"fsync file", "link temporary", "rename", "fsync folder"}},
      {"a new file by a named temporary",
       true,
       false,
       false,
       false,
       {},
       {"fsync file", "rename", "fsync folder"}},
      {"a replaced file by a named temporary",
       true,
       true,
       false,
       false,
       {},
       {"fsync file", "rename", "fsync folder"}},
      {"the name taken during the run is replaced",
       false,
       false,
       true,
       false,
       {},
       {"fsync file", "link final", "link temporary", "rename", "fsync folder"}},
      {"the name taken during the run, by a named temporary",
       true,
       false,
       true,
       false,
       {},
       {"fsync file", "rename", "fsync folder"}},
      {"no /proc: the unnamed file is named by its descriptor",
       false,
       false,
       false,
       true,
       Failing("link final", ENOENT, 1),
       {"fsync file", "link final", "link final by descriptor", "fsync folder"}},
      {"a temporary name already taken: another is tried",
       false,
       true,
       false,
       false,
       Failing("link temporary", EEXIST, 1),
       {"fsync file", "link temporary", "link temporary", "rename", "fsync folder"}},
  };
  for (const CommitCase& row : cases) {
    SCOPED_TRACE(row.what);
    if (LeftOut(row.needsRoot, row.what)) continue;
    Scene scene;
    const std::string path = scene.Path("shot.png");
    if (row.fileThere) Write(path, "old", 0640);
    faults = row.faults;
    faults.noUnnamedFiles = row.noUnnamedFiles;
    const host::FileCallsInPlace inPlace(kFaultyCalls);
    host::OutputFile file(path);
    std::string error;
    ASSERT_TRUE(file.Check(error) && file.Open(error)) << error;
    std::fputs(kContents.c_str(), file.stream());
    // Written after Open, so the output was begun with nothing at the path. It goes through an
    // ordinary stream and not through the logged calls, so it adds nothing to the log.
    if (row.takenDuringRun) Write(path, "made meanwhile by another program", 0600);
    EXPECT_TRUE(file.Commit(error)) << error;
    // The whole list is compared, so a call that is missing, repeated or out of order fails the
    // row.
    EXPECT_EQ(faults.log, row.calls);
    EXPECT_EQ(ReadFile(path), kContents);
    // The file made meanwhile has mode 0600, but the result is expected to have the permissions of
    // a new file: those of a file that appeared during the run are not taken over.
    EXPECT_EQ(Permissions(path), row.fileThere ? 0640U : NewFilePermissions());
    EXPECT_EQ(scene.folder.Entries(), std::vector<std::string>{"shot.png"});
  }
}

// A process that ends on a signal removes a named temporary, also the one held for a rename, and
// also after many outputs were finished or abandoned before it.
TEST(OutputFile, UnfinishedNamedTemporariesAreRemovedOnRequest) {
  {
    Scene earlier;
    faults = Faults{};
    faults.noUnnamedFiles = true;
    const host::FileCallsInPlace inPlace(kFaultyCalls);
    // Twenty outputs, the even ones abandoned and the odd ones committed, come and go first, so
    // that the removal below is tested after others have ended in both ways.
    for (int i = 0; i < 20; ++i) {
      host::OutputFile file(earlier.Path(std::to_string(i)));
      std::string error;
      ASSERT_TRUE(file.Check(error) && file.Open(error)) << error;
      if (i % 2 == 0) {
        file.Abandon();
      } else {
        EXPECT_TRUE(file.Commit(error)) << error;
      }
    }
  }
  for (const bool noUnnamedFiles : {true, false}) {
    SCOPED_TRACE(noUnnamedFiles ? "a named temporary" : "the name held for the rename");
    Scene scene;
    const std::string path = scene.Path("shot.png");
    Write(path, "old");
    std::vector<std::string> before, after;
    faults = Faults{};
    faults.noUnnamedFiles = noUnnamedFiles;
    // The rename is the last moment at which both ways have a name in the folder: the temporary
    // had one from the start, or the unnamed file was just linked to one. The locals captured by
    // reference are still alive, as the hook runs inside Commit.
    faults.atRename = [&] {  // as a signal's handler would at this moment
      before = scene.folder.Entries();
      host::RemoveUnfinishedFiles();
      after = scene.folder.Entries();
      faults.failing = "rename";  // the process would be gone by now
    };
    const host::FileCallsInPlace inPlace(kFaultyCalls);
    host::OutputFile file(path);
    std::string error;
    ASSERT_TRUE(file.Check(error) && file.Open(error)) << error;
    std::fputs(kContents.c_str(), file.stream());
    EXPECT_FALSE(file.Commit(error));
    EXPECT_EQ(before.size(), 2U) << "a temporary beside the file";
    EXPECT_EQ(after, std::vector<std::string>{"shot.png"});
    EXPECT_EQ(ReadFile(path), "old");
  }
}

TEST(OutputFile, TheSameFileIsKnownUnderEverySpelling) {
  Scene scene;
  Write(scene.Path("a.png"), "a");
  Write(scene.Path("b.png"), "b");
  std::filesystem::create_directory(scene.Path("sub"));
  symlink("a.png", scene.Path("soft.png").c_str());
  link(scene.Path("a.png").c_str(), scene.Path("hard.png").c_str());
  symlink("new.png", scene.Path("dangling.png").c_str());
  // The spellings below are mostly relative, so they need the scratch folder as the working
  // folder; the set-up above used full paths and did not.
  const testing_support::WorkingFolder inside(scene.Path(""));
  // Each row holds two spellings and whether they name the same file. "sub/../a.png" works because
  // sub exists, and hard.png shares a.png's inode without any link to follow. /dev/null is not the
  // same even as itself, because two outputs to it cannot replace each other.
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
