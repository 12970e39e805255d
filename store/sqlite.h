#pragma once
// Thin RAII over the SQLite C API for the store: a connection, a prepared
// statement with bound parameters, and a write transaction. Failures are
// thrown as StoreFailure inside the store and become a StoreError at its
// public functions.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "velmora/chart_store.h"

namespace velmora::store {

struct StoreFailure {
  StoreError error;
};

[[noreturn]] void Fail(StoreError::Kind kind, std::string message);
// SQLite's reason for the last failure on `db`: the common ones in Chinese,
// any other in SQLite's own words.
std::string SqliteReason(sqlite3* db);
// A database failure, with its reason.
[[noreturn]] void FailDatabase(sqlite3* db, std::string_view doing);

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// Runs SQL without results (several statements allowed).
void Execute(sqlite3* db, const char* sql);

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters by name, as the SQL text writes them (":name"); a name the
  // statement does not have is a fault of the store's own SQL.
  Statement& Bind(const char* name, std::int64_t value);
  Statement& Bind(const char* name, int value) { return Bind(name, static_cast<std::int64_t>(value)); }
  Statement& Bind(const char* name, bool value) { return Bind(name, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& Bind(const char* name, double value);
  Statement& Bind(const char* name, std::string_view value);
  Statement& Bind(const char* name, const std::string& value) { return Bind(name, std::string_view(value)); }
  Statement& Bind(const char* name, const char* value) { return Bind(name, std::string_view(value)); }
  Statement& BindNull(const char* name);
  template <typename T>
  Statement& Bind(const char* name, const std::optional<T>& value) {
    return value ? Bind(name, *value) : BindNull(name);
  }

  // True with a row to read, false when done.
  bool Step();
  // Runs a statement that returns no rows, then resets it.
  void Run();
  void Reset();

  // Columns by name, as the SELECT names them; a name the statement does
  // not return is a fault of the store's own SQL.
  bool IsNull(std::string_view column) const;
  std::int64_t Int(std::string_view column) const;
  double Double(std::string_view column) const;
  std::string Text(std::string_view column) const;
  // The text in SQLite's own buffer, valid until the next Step() or Reset().
  std::string_view View(std::string_view column) const;
  std::optional<std::int64_t> OptionalInt(std::string_view column) const;
  std::optional<double> OptionalDouble(std::string_view column) const;
  std::optional<std::string> OptionalText(std::string_view column) const;
  // The first column of a PRAGMA's one-column result.
  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  int Parameter(const char* name) const;
  int Column(std::string_view name) const;

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE: takes the write lock at once (waiting up to the busy
// timeout), so that a transaction never fails half-way for a lock. Rolled
// back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(sqlite3* db);
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction();
  void Commit();

 private:
  sqlite3* db_;
  bool open_ = true;
};

// A read transaction: one consistent snapshot for several statements.
class ReadTransaction {
 public:
  explicit ReadTransaction(sqlite3* db);
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  ~ReadTransaction();

 private:
  sqlite3* db_;
};

}  // namespace velmora::store
