#pragma once
// The schema and its migrations, by PRAGMA user_version.

#include "sqlite.h"

namespace velmora::store {

// Brings a library of an older schema version (0: a new file) up to
// kLibrarySchemaVersion, inside the caller's write transaction. Throws
// kNewerVersion for a newer one.
void Migrate(sqlite3* db);

int SchemaVersion(sqlite3* db);

// The refusal of a file whose schema is newer than this build's.
[[noreturn]] void FailNewerVersion(const std::filesystem::path& path, long long version);

}  // namespace velmora::store
