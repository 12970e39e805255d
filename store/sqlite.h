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

  // Parameters count from 1.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& Bind(int index, bool value) { return Bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view value);
  Statement& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
  Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
  Statement& BindNull(int index);
  template <typename T>
  Statement& Bind(int index, const std::optional<T>& value) {
    return value ? Bind(index, *value) : BindNull(index);
  }

  // True with a row to read, false when done.
  bool Step();
  // Runs a statement that returns no rows, then resets it.
  void Run();
  void Reset();

  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  // The text in SQLite's own buffer, valid until the next Step() or Reset().
  std::string_view View(int column) const;
  std::optional<std::int64_t> OptionalInt(int column) const;
  std::optional<double> OptionalDouble(int column) const;
  std::optional<std::string> OptionalText(int column) const;

 private:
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
