// The SQLite layer of the seat history.
#include "Sql.h"

#include <algorithm>
#include <cstring>
#include <utility>

SqlStatement::SqlStatement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    failed_ = true;
  }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(statement_); }

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), failed_(other.failed_) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
  std::swap(statement_, other.statement_);
  std::swap(failed_, other.failed_);
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, int64_t value) {
  failed_ = failed_ || !statement_ || sqlite3_bind_int64(statement_, index, value) != SQLITE_OK;
  return *this;
}

SqlStatement& SqlStatement::Bind(int index, const std::string& text) {
  failed_ = failed_ || !statement_ ||
            sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK;
  return *this;
}

SqlStatement& SqlStatement::BindBlob(int index, const void* bytes, int size) {
  failed_ = failed_ || !statement_ || sqlite3_bind_blob(statement_, index, bytes, size, SQLITE_TRANSIENT) != SQLITE_OK;
  return *this;
}

SqlStatement& SqlStatement::BindNull(int index) {
  failed_ = failed_ || !statement_ || sqlite3_bind_null(statement_, index) != SQLITE_OK;
  return *this;
}

bool SqlStatement::Step() {
  if (!statement_ || failed_) return false;
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  failed_ = result != SQLITE_DONE;
  // Reset at the end, so that the statement holds no read lock between uses
  // and can be bound again.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  return false;
}

bool SqlStatement::Run() {
  while (Step()) {
  }
  const bool ran = !failed_;
  failed_ = false;
  return ran;
}

int64_t SqlStatement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }
bool SqlStatement::Null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
double SqlStatement::Real(int column) const { return sqlite3_column_double(statement_, column); }

std::string SqlStatement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? std::string(text, size_t(sqlite3_column_bytes(statement_, column))) : std::string();
}

void SqlStatement::Blob(int column, void* bytes, int size) const {
  std::memset(bytes, 0, size_t(size));
  const void* blob = sqlite3_column_blob(statement_, column);
  if (blob) std::memcpy(bytes, blob, size_t(std::min(size, sqlite3_column_bytes(statement_, column))));
}

SqlDatabase::~SqlDatabase() { Close(); }

std::string SqlDatabase::Open(const std::string& path, int flags) {
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK) {
    sqlite3_extended_result_codes(db_, 1);
    return "";
  }
  std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
  Close();
  return error;
}

bool SqlDatabase::Execute(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::optional<int64_t> SqlDatabase::QueryInteger(const char* sql) {
  SqlStatement query(db_, sql);
  std::optional<int64_t> value;
  if (query.Step() && !query.Null(0)) value = query.Integer(0);
  query.Run();
  return value;
}

std::string SqlDatabase::Error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

void SqlDatabase::Close() {
  sqlite3_close_v2(db_);
  db_ = nullptr;
}
