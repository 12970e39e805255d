#include "library_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "schema.h"
#include "velmora/system_reason.h"

namespace velmora {

std::filesystem::path DefaultLibraryPath() {
  if (const char* chosen = std::getenv("VELMORA_LIBRARY"); chosen != nullptr && *chosen != '\0') return chosen;
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
    return std::filesystem::path(data) / "velmora" / "charts.db";
  // Without HOME there is no default; Open() then says so. (The password
  // database is not asked: a static program could not read it portably.)
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return std::filesystem::path(home) / ".local" / "share" / "velmora" / "charts.db";
}

namespace store {
namespace {

std::string SystemReason() { return velmora::SystemReason(errno); }

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
  int fd;
  explicit FileDescriptor(int value) : fd(value) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
};

std::uint32_t BigEndian32(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         std::uint32_t{bytes[3]};
}

constexpr char kMagic[] = "SQLite format 3";  // followed by its NUL: 16 bytes
constexpr std::size_t kHeaderSize = 100;

[[noreturn]] void FailCorrupt(const std::filesystem::path& path, const std::string& reason) {
  Fail(StoreError::Kind::kCorrupt,
       "命例库文件已损坏（" + reason + "），为免丢失数据不作任何改动：" + path.string() + "。请从导出的备份恢复。");
}

[[noreturn]] void FailNotALibrary(const std::filesystem::path& path, const std::string& reason) {
  Fail(StoreError::Kind::kNotALibrary, "这不是 Velmora 命例库（" + reason + "），未作任何改动：" + path.string());
}

}  // namespace

static std::string NotARegularFile(unsigned mode) {
  if (S_ISDIR(mode)) return "是一个文件夹";
  if (S_ISFIFO(mode)) return "是一个 FIFO（命名管道）";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "是一个设备";
  if (S_ISSOCK(mode)) return "是一个套接字";
  return "不是普通文件";
}

bool CheckRegularFile(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return false;
    Fail(StoreError::Kind::kUnreadable, "无法读取命例库 " + path.string() + "：" + SystemReason());
  }
  if (!S_ISREG(status.st_mode))
    Fail(StoreError::Kind::kBadPath,
         "命例库的路径" + NotARegularFile(status.st_mode) + "，不是命例库文件，未作任何改动：" + path.string());
  return true;
}

// The header's own facts, read as bytes: nothing of SQLite runs on a file
// before it has passed these. Opened without blocking: a FIFO put in the
// file's place since the check above does not hang the program.
void CheckHeader(const std::filesystem::path& path) {
  if (!CheckRegularFile(path)) Fail(StoreError::Kind::kUnreadable, "命例库不存在：" + path.string());
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) Fail(StoreError::Kind::kUnreadable, "无法读取命例库 " + path.string() + "：" + SystemReason());
  struct stat status {};
  if (fstat(file.fd, &status) != 0)
    Fail(StoreError::Kind::kUnreadable, "无法读取命例库 " + path.string() + "：" + SystemReason());
  if (!S_ISREG(status.st_mode))
    Fail(StoreError::Kind::kBadPath,
         "命例库的路径" + NotARegularFile(status.st_mode) + "，不是命例库文件，未作任何改动：" + path.string());
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size == 0) FailNotALibrary(path, "文件是空的");

  std::array<unsigned char, kHeaderSize> header{};
  std::size_t read_bytes = 0;
  while (read_bytes < header.size()) {
    const ssize_t got =
        pread(file.fd, header.data() + read_bytes, header.size() - read_bytes, static_cast<off_t>(read_bytes));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(StoreError::Kind::kUnreadable, "无法读取命例库 " + path.string() + "：" + SystemReason());
    if (got == 0) break;
    read_bytes += static_cast<std::size_t>(got);
  }
  const bool magic = std::memcmp(header.data(), kMagic, std::min(read_bytes, sizeof kMagic)) == 0;
  if (!magic) FailNotALibrary(path, "不是 SQLite 数据库");
  if (read_bytes < kHeaderSize) FailCorrupt(path, "文件被截短，只有 " + std::to_string(size) + " 字节");

  std::uint32_t page_size = (std::uint32_t{header[16]} << 8) | header[17];
  if (page_size == 1) page_size = 65536;
  if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0)
    FailCorrupt(path, "文件头的页大小无效");

  const std::uint32_t user_version = BigEndian32(&header[60]);
  const std::uint32_t application_id = BigEndian32(&header[68]);
  if (application_id != static_cast<std::uint32_t>(kApplicationId))
    FailNotALibrary(path, "是另一个程序的 SQLite 数据库");
  if (user_version > static_cast<std::uint32_t>(kLibrarySchemaVersion)) FailNewerVersion(path, user_version);

  // The length says nothing while a write-ahead log holds pages: a
  // checkpoint, in this process or another, writes page 1 with the new
  // page count before the pages that lengthen the file. The quick check
  // reads the file through the log instead.
  struct stat log {};
  if (stat((path.string() + "-wal").c_str(), &log) == 0 && log.st_size > 0) return;
  if (size % page_size != 0) FailCorrupt(path, "文件长度不是整页，可能被截短");
  // The page count in the header is valid when its version-valid-for
  // number matches the change counter.
  const std::uint32_t pages = BigEndian32(&header[28]);
  if (BigEndian32(&header[92]) == BigEndian32(&header[24]) && size < std::uint64_t{pages} * page_size)
    FailCorrupt(path, "文件被截短：应有 " + std::to_string(std::uint64_t{pages} * page_size) + " 字节，只有 " +
                          std::to_string(size) + " 字节");
}

void CreateFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    prefix /= part;
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
      Fail(StoreError::Kind::kUnreadable, "无法建立命例库的文件夹 " + prefix.string() + "：" + SystemReason());
  }
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    Fail(StoreError::Kind::kUnreadable, "命例库的文件夹不可用：" + folder.string());
}

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool HoldsPages(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && status.st_size > 0;
}

[[noreturn]] void FailOpen(sqlite3* db, const std::filesystem::path& path) {
  Fail(StoreError::Kind::kUnreadable,
       "无法打开命例库 " + path.string() + "：" + (db ? SqliteReason(db) : std::string("内存不足")));
}

// A file: URI of `path` for SQLite, every byte but the unreserved ones
// percent-encoded.
std::string FileUri(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : std::filesystem::absolute(path).string()) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// The checks of CheckExistingLibrary() through SQLite, read-only.
void CheckThroughSqlite(const std::filesystem::path& path, bool verify) {
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  Database db(opened);
  if (result != SQLITE_OK) FailOpen(db.get(), path);
  sqlite3_busy_timeout(db.get(), 5000);
  CheckOpenedLibrary(db.get(), path, verify);
}

}  // namespace

bool CanWrite(const std::filesystem::path& path) {
  if (access(FolderOf(path).c_str(), W_OK) != 0) return false;
  return access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

void CheckOpenedLibrary(sqlite3* db, const std::filesystem::path& path, bool verify) {
  int version = 0;
  try {
    version = SchemaVersion(db);
  } catch (const StoreFailure& failure) {
    if (failure.error.kind == StoreError::Kind::kCorrupt) FailCorrupt(path, SqliteReason(db));
    throw;
  }
  if (version > kLibrarySchemaVersion) FailNewerVersion(path, version);
  if (verify) VerifyIntegrity(db, path);
}

Database OpenForReading(const std::filesystem::path& path, bool& writable) {
  writable = CanWrite(path);
  const std::string wal = path.string() + "-wal", journal = path.string() + "-journal";
  sqlite3* opened = nullptr;
  int result = SQLITE_OK;
  if (writable) {
    // No SQLITE_OPEN_CREATE: a file removed since the checks is not made anew.
    result = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  } else if (HoldsPages(wal) || HoldsPages(journal)) {
    // Pages beside the file count: SQLite reads them (or says that only a
    // write could recover them).
    result = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  } else {
    // Nobody can write here, so nothing changes while it is read: SQLite
    // then needs neither locks nor a -shm file it could not make.
    result = sqlite3_open_v2((FileUri(path) + "?immutable=1").c_str(), &opened,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  Database db(opened);
  if (result != SQLITE_OK) FailOpen(db.get(), path);
  sqlite3_extended_result_codes(db.get(), 1);
  if (writable) Execute(db.get(), "PRAGMA query_only = ON");
  return db;
}

void VerifyIntegrity(sqlite3* db, const std::filesystem::path& path) {
  std::string verdict;
  try {
    Statement check(db, "PRAGMA quick_check(1)");
    check.Step();
    verdict = check.Text(0);
  } catch (const StoreFailure& failure) {
    if (failure.error.kind == StoreError::Kind::kCorrupt) FailCorrupt(path, SqliteReason(db));
    throw;
  }
  if (verdict != "ok") FailCorrupt(path, verdict);
}

void CheckExistingLibrary(const std::filesystem::path& path, bool verify) {
  CheckHeader(path);

  // Read-only: SQLite neither checkpoints a write-ahead log into this file
  // nor changes its header. The log, if any, counts: the schema version is
  // read again through it. Reading a file in WAL mode makes its -wal and
  // -shm files; those this check made are removed again when the file is
  // refused, so that a refused file is left as it was found.
  const std::string wal = path.string() + "-wal", shm = path.string() + "-shm";
  const bool had_wal = Exists(wal), had_shm = Exists(shm);
  try {
    CheckThroughSqlite(path, verify);
  } catch (const StoreFailure& failure) {
    if (failure.error.kind == StoreError::Kind::kUnreadable || failure.error.kind == StoreError::Kind::kDatabase) throw;
    struct stat status {};
    if (!had_wal && stat(wal.c_str(), &status) == 0 && status.st_size == 0) unlink(wal.c_str());
    if (!had_shm) unlink(shm.c_str());
    throw;
  }
}

void CreateLibrary(const std::filesystem::path& path) {
  std::string temporary = path.string() + ".new-XXXXXX";
  FileDescriptor file(mkstemp(temporary.data()));  // mode 0600
  if (file.fd < 0) Fail(StoreError::Kind::kUnreadable, "无法建立命例库 " + path.string() + "：" + SystemReason());
  // Held while it is made: RemoveStaleTemporaries() in another process
  // leaves it alone.
  flock(file.fd, LOCK_EX);
  // Removed whatever happens, with the side files SQLite made for it.
  struct RemoveTemporary {
    const std::string& name;
    ~RemoveTemporary() {
      for (const char* suffix : {"-journal", "-wal", "-shm", ""}) unlink((name + suffix).c_str());
    }
  } remove_temporary{temporary};

  {
    sqlite3* opened = nullptr;
    const int result = sqlite3_open_v2(temporary.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    Database db(opened);
    if (result != SQLITE_OK) FailDatabase(db.get(), "建立");
    sqlite3_extended_result_codes(db.get(), 1);
    Execute(db.get(), "PRAGMA journal_mode = WAL");
    WriteTransaction transaction(db.get());
    Execute(db.get(), ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    Migrate(db.get());
    transaction.Commit();
    // Closing the only connection checkpoints the log into the file and
    // removes the log.
  }
  if (fsync(file.fd) != 0)
    Fail(StoreError::Kind::kUnreadable, "无法写入命例库 " + path.string() + "：" + SystemReason());

  // link() never replaces: a library another process made meanwhile wins.
  if (link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
      Fail(StoreError::Kind::kUnreadable, "无法建立命例库 " + path.string() + "：" + SystemReason());
    // A file system without hard links: renamed, unless the file appeared.
    if (access(path.c_str(), F_OK) != 0 && rename(temporary.c_str(), path.c_str()) != 0)
      Fail(StoreError::Kind::kUnreadable, "无法建立命例库 " + path.string() + "：" + SystemReason());
  }
  FileDescriptor folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY));
  if (folder.fd >= 0) fsync(folder.fd);
}

namespace {

// "NAME.new-XXXXXX" as mkstemp() makes it beside `name`, with or without
// a side file's suffix: the temporary's own name, else empty.
std::string TemporaryOf(const std::string& entry, const std::string& name) {
  const std::string prefix = name + ".new-";
  if (entry.compare(0, prefix.size(), prefix) != 0) return {};
  std::string base = entry;
  for (const std::string suffix : {"-journal", "-wal", "-shm"}) {
    if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0) {
      base.resize(base.size() - suffix.size());
      break;
    }
  }
  if (base.size() != prefix.size() + 6) return {};
  for (std::size_t i = prefix.size(); i < base.size(); ++i) {
    const char c = base[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
  }
  return base;
}

// Seconds within which a temporary counts as one being made: the moment
// between mkstemp() and flock() in CreateLibrary().
constexpr std::time_t kFreshSeconds = 10;

bool Fresh(const struct stat& status) { return std::time(nullptr) - status.st_mtime < kFreshSeconds; }

}  // namespace

void RemoveStaleTemporaries(const std::filesystem::path& path) {
  const std::filesystem::path folder = FolderOf(path);
  std::error_code error;
  std::map<std::string, std::vector<std::string>> found;  // temporary -> its files present
  for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
       entries.increment(error)) {
    const std::string entry = entries->path().filename().string();
    const std::string base = TemporaryOf(entry, path.filename().string());
    if (!base.empty()) found[base].push_back(entry);
  }
  for (const auto& [base, files] : found) {
    const std::string temporary = (folder / base).string();
    FileDescriptor file(open(temporary.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (file.fd >= 0) {
      // Being made, or only just made: not ours to remove.
      if (fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) || Fresh(status)) continue;
      if (flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
    } else if (errno != ENOENT) {
      continue;
    }
    for (const std::string& name : files) {
      const std::string side = (folder / name).string();
      if (lstat(side.c_str(), &status) == 0 && S_ISREG(status.st_mode) && !Fresh(status)) unlink(side.c_str());
    }
  }
}

std::filesystem::path ExportTarget(const std::filesystem::path& target, const std::filesystem::path& library) {
  auto refuse = [&](const std::string& reason) {
    Fail(StoreError::Kind::kBadPath, "不能导出到 " + target.string() + "：" + reason + "，未作任何改动。");
  };
  // Through symbolic links to the file they name, which need not exist yet;
  // the links themselves stay.
  std::filesystem::path written = target;
  struct stat status {};
  std::error_code error;
  for (int links = 0; lstat(written.c_str(), &status) == 0 && S_ISLNK(status.st_mode); ++links) {
    const std::filesystem::path named = std::filesystem::read_symlink(written, error);
    if (error || links == 40)
      Fail(StoreError::Kind::kUnreadable,
           "无法写入 " + target.string() + "：" + velmora::SystemReason(error ? error.value() : ELOOP));
    written = named.is_absolute() ? named : written.parent_path() / named;
  }
  if (stat(written.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) refuse("它" + NotARegularFile(status.st_mode));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat own {};
      if (stat((library.string() + suffix).c_str(), &own) == 0 && own.st_dev == status.st_dev &&
          own.st_ino == status.st_ino)
        refuse(*suffix ? "它是命例库的附属文件（" + std::string(suffix + 1) + "）" : "它就是命例库本身");
    }
  } else if (errno != ENOENT) {
    Fail(StoreError::Kind::kUnreadable, "无法写入 " + target.string() + "：" + SystemReason());
  }
  // A side file of the library that is not there now, by its name.
  const auto canonical_target = std::filesystem::weakly_canonical(written, error);
  const auto canonical_library = std::filesystem::weakly_canonical(library, error);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (!error && canonical_target.string() == canonical_library.string() + suffix)
      refuse("它是命例库的附属文件（" + std::string(suffix + 1) + "）");
  }
  return written;
}

}  // namespace store
}  // namespace velmora
