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

// Checks an existing file without writing to it: its header as bytes first
// (SQLite's magic, page size, length, the schema version and application
// id), then the database opened read-only (the schema version again, now
// with any write-ahead log, and with `verify`, PRAGMA quick_check). Throws
// the refusal.
void CheckExistingLibrary(const std::filesystem::path& path, bool verify);

// PRAGMA quick_check on an open library; throws kCorrupt unless it is ok.
void VerifyIntegrity(sqlite3* db, const std::filesystem::path& path);

// Creates a new library at `path` that did not exist: made complete in a
// 0600 temporary file beside it and linked into place, so that the path
// never names a half-made library. When another process created it first,
// theirs is kept.
void CreateLibrary(const std::filesystem::path& path);

}  // namespace velmora::store
