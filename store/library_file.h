#pragma once
// The library file on disk: where it lives, its creation with private
// permissions, and the checks made before anything writes to it.

#include <filesystem>

#include "sqlite.h"

namespace velmora::store {

// PRAGMA application_id of a Velmora library ("VLMR"): another program's
// SQLite file is refused rather than written into.
inline constexpr int kApplicationId = 0x564C4D52;

// Creates the folders of `path` that are missing, each with mode 0700.
void CreateFolders(const std::filesystem::path& folder);

// Refuses (kBadPath) a path that names something other than a regular file
// (a folder, a FIFO, a device), without opening it. False when nothing is
// there.
bool CheckRegularFile(const std::filesystem::path& path);

// Whether this process may write the file and make files beside it: false
// on read-only media, in a folder without write permission, for a file that
// is read-only or immutable.
bool CanWrite(const std::filesystem::path& path);

// Checks an existing file without writing to it: its header as bytes first
// (SQLite's magic, page size, length, the schema version and application
// id), then the database opened read-only (the schema version again, now
// with any write-ahead log, and with `verify`, PRAGMA quick_check). Throws
// the refusal.
void CheckExistingLibrary(const std::filesystem::path& path, bool verify);

// The header's checks alone, as bytes.
void CheckHeader(const std::filesystem::path& path);

// The checks through SQLite on a connection to an existing file: the
// schema version, and with `verify` PRAGMA quick_check.
void CheckOpenedLibrary(sqlite3* db, const std::filesystem::path& path, bool verify);

// Opens an existing library (its header already checked) only to read it,
// so that nothing in the file or beside it is left changed: where this
// process can write, a read-write connection that refuses writes (PRAGMA
// query_only) and removes its -wal and -shm when it closes, as the last
// connection; elsewhere read-only, or immutable when no write-ahead log
// holds pages (no other process can be writing it either). `writable` says
// which.
Database OpenForReading(const std::filesystem::path& path, bool& writable);

// PRAGMA quick_check on an open library; throws kCorrupt unless it is ok.
void VerifyIntegrity(sqlite3* db, const std::filesystem::path& path);

// Creates a new library at `path` that did not exist: made complete in a
// 0600 temporary file beside it and linked into place, so that the path
// never names a half-made library. When another process created it first,
// theirs is kept.
void CreateLibrary(const std::filesystem::path& path);

// The file an export to `target` replaces: `target`, or the file a
// symbolic link there names. Refuses (kBadPath) a folder, a FIFO, a device
// and the library itself with its side files (-wal, -shm, -journal), by
// identity and by name.
std::filesystem::path ExportTarget(const std::filesystem::path& target, const std::filesystem::path& library);

// Removes what creations of a library at `path` that were killed left
// beside it: the temporaries "NAME.new-XXXXXX" and their -journal, -wal and
// -shm files. A temporary that a creation holds locked, or that is only
// seconds old, is left alone.
void RemoveStaleTemporaries(const std::filesystem::path& path);

}  // namespace velmora::store
