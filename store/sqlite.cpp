/*
 * Wraps the SQLite C API for the store. Every failing call goes through FailDatabase, which turns
 * the connection's extended error code into a Chinese message and throws a StoreFailure. That
 * failure's kind tells a damaged file (kCorrupt) apart from any other database failure
 * (kDatabase). A Statement owns one prepared statement from construction to destruction: callers
 * bind parameters, call Step until it returns false and read columns in between, or call Run for
 * statements that return no rows. The two transaction classes issue BEGIN, COMMIT or ROLLBACK on
 * the same connection around such statements.
 */
#include "sqlite.h"

#include <utility>

namespace velmora::store {

void Fail(StoreError::Kind kind, std::string message) { throw StoreFailure{StoreError{kind, std::move(message)}}; }

std::string SqliteReason(sqlite3* db) {
  // Extended codes keep the primary code in the low 8 bits, so masking maps SQLITE_IOERR_WRITE,
  // for example, onto SQLITE_IOERR, and one case covers a whole family.
  switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_READONLY:
      return "命例库是只读的，无法写入";
    case SQLITE_CANTOPEN:
      return "无法打开数据库文件";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "没有权限";
    case SQLITE_FULL:
      return "磁盘已满";
    case SQLITE_IOERR:
      return "读写磁盘出错";
    case SQLITE_NOMEM:
      return "内存不足";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "数据库被锁定";
    case SQLITE_CORRUPT:
      return "数据库文件已损坏";
    case SQLITE_NOTADB:
      return "不是数据库文件";
    case SQLITE_TOOBIG:
      return "数据太大";
    default:
      return sqlite3_errmsg(db);
  }
}

void FailDatabase(sqlite3* db, std::string_view doing) {
  const int code = sqlite3_extended_errcode(db);
  std::string message = "命例库";
  message += doing;
  message += "失败：";
  message += SqliteReason(db);
  if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) message += "（另一个程序正占用命例库）";
  // Fail never returns, so a corrupt or not-a-database code ends here as kCorrupt, and every other
  // code reaches the kDatabase line below.
  if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) Fail(StoreError::Kind::kCorrupt, message);
  Fail(StoreError::Kind::kDatabase, message);
}

void Execute(sqlite3* db, const char* sql) {
  // sqlite3_exec stops at the first failing statement in the string, and statements before it stay
  // applied unless the caller's transaction rolls back; the reason is read from the connection,
  // not from an error-message out-parameter.
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) FailDatabase(db, "操作");
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // Passing the size means `sql` need not end in a NUL. If preparing fails the constructor throws,
  // so the destructor never runs for this object.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
    FailDatabase(db, "准备语句");
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) FailDatabase(db_, "绑定参数");
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) FailDatabase(db_, "绑定参数");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes now, so `value` may point into a temporary that
  // dies before Step.
  if (sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    FailDatabase(db_, "绑定参数");
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (sqlite3_bind_null(statement_, index) != SQLITE_OK) FailDatabase(db_, "绑定参数");
  return *this;
}

bool Statement::Step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // The statement is reset before throwing so that it is left ready to run again. FailDatabase
  // never returns, so no value follows it.
  sqlite3_reset(statement_);
  FailDatabase(db_, "读写");
}

void Statement::Run() {
  // Whether a row came back is ignored; because Reset also clears the bindings, every parameter
  // must be bound again before the next Run.
  Step();
  Reset();
}

void Statement::Reset() {
  sqlite3_reset(statement_);
  // With the bindings cleared, a parameter left unbound on the next run reads as NULL, never as
  // the previous run's value.
  sqlite3_clear_bindings(statement_);
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }
double Statement::Double(int column) const { return sqlite3_column_double(statement_, column); }

std::string Statement::Text(int column) const {
  // SQL NULL yields a null pointer and so an empty string; OptionalText tells the two apart. The
  // length is taken after the text is fetched, so embedded NUL bytes are kept.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::string_view Statement::View(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) return {};
  return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::int64_t> Statement::OptionalInt(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Int(column);
}
std::optional<double> Statement::OptionalDouble(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Double(column);
}
std::optional<std::string> Statement::OptionalText(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Text(column);
}

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db) {
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) FailDatabase(db, "开始写入");
}

WriteTransaction::~WriteTransaction() {
  // This is reached with open_ still true whenever Commit did not succeed; the ROLLBACK result is
  // ignored because a destructor must not throw.
  if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::Commit() {
  // open_ is cleared only after COMMIT succeeds; if COMMIT fails, the exception leaves it true and
  // the destructor rolls back.
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) FailDatabase(db_, "提交");
  open_ = false;
}

ReadTransaction::ReadTransaction(sqlite3* db) : db_(db) {
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) FailDatabase(db, "读取");
}

// COMMIT ends the snapshot; its result is ignored because a destructor must not throw.
ReadTransaction::~ReadTransaction() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

}  // namespace velmora::store
