// A thin layer over SQLite for the seat history: a connection and prepared
// statements that finalize themselves, errors as text.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

class SqlStatement {
 public:
  SqlStatement() = default;
  SqlStatement(sqlite3* db, const char* sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  SqlStatement(SqlStatement&& other) noexcept;
  SqlStatement& operator=(SqlStatement&& other) noexcept;

  bool Prepared() const { return statement_ != nullptr; }
  // Parameters count from 1. Each returns *this for chaining.
  SqlStatement& Bind(int index, int64_t value);
  SqlStatement& Bind(int index, const std::string& text);
  SqlStatement& BindBlob(int index, const void* bytes, int size);
  SqlStatement& BindNull(int index);
  // True while a row comes; false at the end or on an error (Failed tells).
  bool Step();
  // Step to the end of a statement that returns no rows; false on an error.
  bool Run();
  bool Failed() const { return failed_; }
  int64_t Integer(int column) const;
  bool Null(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  // The first bytes of a blob column, zero-padded to size.
  void Blob(int column, void* bytes, int size) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool failed_ = false;
};

class SqlDatabase {
 public:
  SqlDatabase() = default;
  ~SqlDatabase();
  SqlDatabase(const SqlDatabase&) = delete;
  SqlDatabase& operator=(const SqlDatabase&) = delete;

  // flags as sqlite3_open_v2's; "" or what failed.
  std::string Open(const std::string& path, int flags);
  // Runs statements that return no rows; false on an error (Error tells).
  bool Execute(const char* sql);
  // The single integer a query answers, or nothing (no row, NULL, an error).
  std::optional<int64_t> QueryInteger(const char* sql);
  std::string Error() const;
  sqlite3* Handle() const { return db_; }
  void Close();

 private:
  sqlite3* db_ = nullptr;
};
