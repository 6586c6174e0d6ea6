/*
 * Keeps typed values in an in-memory cache and mirrors every change to a one-table SQLite file.
 * Reads are answered from the cache alone; a set or delete changes the cache first and then syncs
 * that key's row. Open checks the file, loads its rows, and moves a damaged file aside before one
 * more try. All calls share one process-wide store, and with no database open the cache works on
 * its own. After a failed write the affected keys are remembered and replayed on later changes.
 */
#include "engine/prefs/player_prefs.h"

#include <fmt/format.h>
#include <fmt/std.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/util/debug.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;  // index order matches Kind

// Together with std::equal_to<>, this lets find() take a string_view without building a
// std::string. It works because a string and a view of the same characters hash alike.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Indexed by Value::index() and by Kind, and written to the kind column. LoadRows compares against
// the same words, so renaming or reordering them makes existing rows unreadable.
constexpr const char* kKindText[] = {"int", "float", "string"};

// sqlite3_bind_text treats a null pointer as SQL NULL; an empty view may carry one.
const char* TextPtr(std::string_view s) { return s.data() ? s.data() : ""; }

// The cache and the file behind it. A null db means memory only: Persist and PersistClear then
// return at once and nothing is ever marked unsaved.
struct Store {
  StringMap<Value> cache;
  // Statements are declared after the handle so they are finalized before it closes.
  Db db;
  Stmt upsert, remove, removeAll;
  std::filesystem::path path;
  StringSet unsaved;         // keys whose cache value (or absence) is not on disk yet
  bool unsavedClear = false; // a DeleteAll that did not reach the disk
  bool failing = false;      // an error was logged and not yet cleared by a good write

  ~Store() { CloseDb(); }

  // Statements go first: sqlite3_close_v2 keeps the connection, and with it the file lock, alive
  // while any statement remains. The cache is left alone; Close clears it separately.
  void CloseDb() {
    upsert.reset();
    remove.reset();
    removeAll.reset();
    db.reset();
    path.clear();
    unsaved.clear();
    unsavedClear = false;
    failing = false;
  }

  // Run's reset keeps the error of the failed step, so the message can still be read here as long
  // as no other call on the connection comes between.
  std::string Error() const { return db ? sqlite3_errmsg(db.get()) : "no database"; }

  // The reset happens whatever the outcome, so the statement can be used again and does not stay
  // open after a failure. Reset keeps the bindings; callers bind every parameter anew.
  bool Run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }

  // SQLITE_STATIC makes SQLite hold the pointers without copying, so key and v must stay alive
  // until Run returns. Each call rebinds all three parameters, so pointers from an earlier call
  // are never read. Passing lengths keeps text with embedded NULs whole.
  bool WriteRow(std::string_view key, const Value& v) {
    sqlite3_stmt* s = upsert.get();
    sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, kKindText[v.index()], -1, SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&v)) {
      sqlite3_bind_int(s, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
      // Widening to double is exact, so the cast back to float in LoadRows returns the same
      // number.
      sqlite3_bind_double(s, 3, static_cast<double>(*f));
    } else {
      const std::string& str = std::get<std::string>(v);
      sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
    }
    return Run(s);
  }

  bool DeleteRow(std::string_view key) {
    sqlite3_bind_text(remove.get(), 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    return Run(remove.get());
  }

  // Brings the disk in line with the cache for this key.
  bool SyncKey(std::string_view key) {
    // The cache is the only record of what is wanted: present means upsert, absent means delete. A
    // key that was set and then deleted during an outage therefore ends as a single delete.
    auto it = cache.find(key);
    return it != cache.end() ? WriteRow(key, it->second) : DeleteRow(key);
  }

  // Callers record the unsaved key or clear before calling this, so the flag is not raised with
  // nothing left to retry.
  void Failed(std::string_view what) {
    if (failing) return;  // one line per outage, not one per set
    failing = true;
    Debug::LogError(fmt::format("save store {}: {} failed: {}; values are kept for this session and saving "
                                "is retried with every change",
                                path, what, Error()));
  }

  // Replays everything that did not reach the disk, the pending DeleteAll first so that it cannot
  // wipe values written after it.
  void RetryUnsaved() {
    if (unsavedClear) {
      // If the clear fails again, the waiting keys stay queued behind it.
      if (!Run(removeAll.get())) return;
      unsavedClear = false;
    }
    for (auto it = unsaved.begin(); it != unsaved.end();) {
      // Stops at the first failure, keeping this key and those not yet visited for the next
      // change. Keys already written have been erased, so they are not repeated.
      if (!SyncKey(*it)) return;
      it = unsaved.erase(it);
    }
  }

  void CheckRecovered() {
    if (failing && unsaved.empty() && !unsavedClear) {
      failing = false;
      Debug::Log(fmt::format("save store {}: saving works again; every value is on disk", path));
    }
  }

  // `failing` stays set exactly while something is unsaved.
  void Persist(std::string_view key) {
    if (!db) return;
    // In an outage the new key joins the queue before the retry, which keeps the order right. Say
    // DeleteAll failed and then "a" is set to 1: the retry empties the table first and writes "a"
    // after it.
    if (failing) {
      unsaved.emplace(key);
      RetryUnsaved();
      CheckRecovered();
      return;
    }
    if (!SyncKey(key)) {
      unsaved.emplace(key);
      Failed(fmt::format("saving \"{}\"", key));
    }
  }

  void PersistClear() {
    if (!db) return;
    // Emptying the table makes every waiting key pointless, so the queue is dropped first. The
    // caller must already have cleared the cache.
    unsaved.clear();
    unsavedClear = false;
    if (!Run(removeAll.get())) {
      unsavedClear = true;
      Failed("deleting every key");
      return;
    }
    CheckRecovered();
  }

  template <class T>
  void Set(std::string_view key, T&& value) {
    // Searching by view means only a new key costs a string. Assigning to the variant also
    // switches its kind, so text can replace an int. The cache must change before Persist, because
    // SyncKey reads the value from there.
    auto it = cache.find(key);
    if (it != cache.end()) {
      it->second = std::forward<T>(value);
    } else {
      cache.emplace(std::string(key), std::forward<T>(value));
    }
    Persist(key);
  }
};

// Built on first use, so gets and sets before Open already have a working memory store. At program
// exit its destructor closes the file.
Store& S() {
  static Store store;
  return store;
}

// Corrupt allows the caller to move the file away and start afresh. Unavailable leaves it where it
// is, since a locked or unreachable file may be intact.
enum class OpenResult { Ok, Corrupt, Unavailable };

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff is 11, SQLITE_CORRUPT.
bool IsCorruptionCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Runs a pragma or statement and hands back its first text column.
int Query(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Stmt stmt(raw);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  // Steps to the end even when only the first row is wanted, because an error can surface on a
  // later step.
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    if (first && firstText) {
      const unsigned char* t = sqlite3_column_text(raw, 0);
      *firstText = t ? reinterpret_cast<const char*>(t) : "";
    }
    first = false;
  }
  // Turns the normal end of stepping into SQLITE_OK so that callers have one success value to
  // test.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// On failure the returned Stmt is null and rc holds the reason.
Stmt Prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  return Stmt(raw);
}

void LoadRows(Store& s, sqlite3* db) {
  int rc = SQLITE_OK;
  Stmt select = Prepare(db, "SELECT key, kind, value FROM prefs", rc);
  if (rc != SQLITE_OK) return;
  sqlite3_stmt* q = select.get();
  while (sqlite3_step(q) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    // column_text is called before column_bytes, so the length is that of the UTF-8 text just
    // fetched.
    std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
    const char* kindText = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
    const std::string_view kind = kindText ? kindText : "";
    // Must be read before the value is fetched: a conversion by a column call can change the type
    // reported afterwards.
    const int type = sqlite3_column_type(q, 2);
    std::optional<Value> value;
    if (kind == "int" && type == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(q, 2);
      // SQLite integers have 64 bits. A stored 3000000000 does not fit an int, so it is treated as
      // unreadable and not wrapped to a negative number.
      if (v >= INT32_MIN && v <= INT32_MAX) value = static_cast<int>(v);
    } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      // An integer is accepted as well, so a float row holding 5 loads as 5.0.
      value = static_cast<float>(sqlite3_column_double(q, 2));
    } else if (kind == "float" && type == SQLITE_NULL) {
      value = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
    } else if (kind == "string" && type == SQLITE_TEXT) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
      value = std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(q, 2)));
    }
    if (value) {
      // The key is moved only on this branch; the warning below still prints it.
      s.cache.insert_or_assign(std::move(key), std::move(*value));
    } else {
      Debug::LogWarning(fmt::format("save store {}: key \"{}\" holds an unreadable {} value; it reads as "
                                    "absent until it is written again",
                                    s.path, key, kind));
    }
  }
}

// Works on local handles and fills s only after every check has passed. On failure the locals
// finalize and close everything, so the file is released before MoveAside renames it.
OpenResult TryOpen(Store& s, const std::filesystem::path& path, std::string& error) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite normally returns a handle even when opening fails; it holds the error text and must
  // still be closed. It is null only when it could not be allocated, hence the sqlite3_errstr
  // fallback in fail.
  Db db(raw);
  auto fail = [&](int code) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code);
    return IsCorruptionCode(code) ? OpenResult::Corrupt : OpenResult::Unavailable;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, 250);  // only another running copy of the game holds locks

  // One game process owns the save: a second copy of the game must not interleave its writes. The exclusive
  // lock also spares the per-commit file locking and the shared-memory index, halving the cost of a set.
  if ((rc = Query(raw, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc);
  // A write-protected file still opens, but read-only, so success above does not prove that saving
  // works. Switching the journal mode could need a write and is skipped in that case.
  const bool readOnly = sqlite3_db_readonly(raw, "main") == 1;
  std::string mode;
  if (!readOnly) {
    if ((rc = Query(raw, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
  } else if ((rc = Query(raw, "PRAGMA schema_version")) != SQLITE_OK) {
    return fail(rc);  // still tells a non-database apart
  }
  if ((rc = Query(raw, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
  std::string check;
  if ((rc = Query(raw, "PRAGMA integrity_check", &check)) != SQLITE_OK) return fail(rc);
  // Damage is reported as result rows while the query itself succeeds, so the text has to be
  // checked too. Line breaks are flattened to keep the log entry on one line.
  if (check != "ok") {
    std::replace(check.begin(), check.end(), '\n', ' ');
    error = "integrity check: " + check;
    return OpenResult::Corrupt;
  }
  rc = Query(raw,
             "CREATE TABLE IF NOT EXISTS prefs ("
             " key TEXT PRIMARY KEY NOT NULL,"
             " kind TEXT NOT NULL,"  // checked on load: a CHECK here would cost every set a statement journal
             " value) WITHOUT ROWID");
  // A read-only file cannot be given the table, so that one error passes. The mask is needed
  // because extended codes are on.
  if (rc != SQLITE_OK && !(readOnly && (rc & 0xff) == SQLITE_READONLY)) return fail(rc);

  // Preparing also tests the layout: a prefs table without a kind or value column fails here and
  // not at the first save.
  Stmt upsert = Prepare(raw,
                        "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                        rc);
  // After a failure no further statement is prepared, so sqlite3_errmsg below still describes the
  // first one.
  Stmt remove = rc == SQLITE_OK ? Prepare(raw, "DELETE FROM prefs WHERE key = ?1", rc) : Stmt();
  Stmt removeAll = rc == SQLITE_OK ? Prepare(raw, "DELETE FROM prefs", rc) : Stmt();
  if (rc != SQLITE_OK) {
    // A database, but its prefs table is not ours: treat it like a damaged store.
    error = std::string("unexpected table layout: ") + sqlite3_errmsg(raw);
    return OpenResult::Corrupt;
  }

  // Set before LoadRows, whose warnings print s.path.
  s.path = path;
  s.cache.clear();
  LoadRows(s, raw);
  s.db = std::move(db);
  s.upsert = std::move(upsert);
  s.remove = std::move(remove);
  s.removeAll = std::move(removeAll);
  // Still counts as opened: the saved values are readable, while later sets fail to write and wait
  // in unsaved.
  if (readOnly) {
    Debug::LogWarning(fmt::format("save store {} is read-only: progress of this session will not be saved", path));
  } else if (mode != "wal") {
    Debug::LogWarning(fmt::format("save store {}: journal mode is \"{}\" instead of wal", path, mode));
  }
  return OpenResult::Ok;
}

// Looks at the file before SQLite does: opening a non-database lets SQLite discard a -wal file
// beside it, and that file belongs with the damaged copy.
bool HasForeignHeader(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that is missing or cannot be read is not judged here; TryOpen creates it or reports the
  // reason.
  if (!in) return false;
  char header[16] = {};
  in.read(header, sizeof header);
  const std::streamsize n = in.gcount();
  if (n == 0) return false;  // an empty file is a valid empty database
  // The header is 15 characters plus a NUL, 16 bytes in all, so a shorter file that is not empty
  // cannot be a database.
  return n < 16 || std::memcmp(header, "SQLite format 3\0", 16) != 0;
}

// Renames the damaged store (and its journal files) out of the way; returns the new path.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string& error) {
  namespace fs = std::filesystem;
  const std::string base = path.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  std::error_code ec;
  // A second damaged file within the same second gets "-1", then "-2" and so on. The -wal name is
  // tested too, so the journal of an earlier copy is not overwritten.
  for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  // The database is renamed first; if that fails, its journals have not been touched and still sit
  // beside it.
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const fs::path side = path.string() + suffix;
    if (fs::exists(side, ec)) {
      fs::rename(side, target + suffix, ec);
      if (ec) fs::remove(side, ec);  // a stale journal must not be replayed into the fresh store
    }
  }
  return fs::path(target);
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& dataDir) {
  // This also empties the memory cache, so values set before Open do not carry over into the file.
  Close();
  Store& s = S();
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    Debug::LogError(fmt::format("save store: cannot create the data directory {}: {}; progress of this session "
                                "is kept in memory only",
                                dataDir, ec.message()));
    return false;
  }
  const std::filesystem::path path = dataDir / "prefs.db";
  std::string error;
  // Starting from Corrupt sends a file with a foreign header straight to MoveAside, before SQLite
  // has touched it.
  OpenResult result = OpenResult::Corrupt;
  if (HasForeignHeader(path)) {
    error = "not a database file";
  } else {
    result = TryOpen(s, path, error);
  }
  if (result == OpenResult::Corrupt) {
    std::string moveError;
    if (auto moved = MoveAside(path, moveError)) {
      Debug::LogError(fmt::format("save store {} is damaged ({}); moved it to {} and started a fresh store", path,
                                  error, *moved));
      // The old name is free now, so this creates an empty database. There is no third try:
      // another failure leaves the session in memory.
      result = TryOpen(s, path, error);
    } else {
      error += "; moving it aside failed: " + moveError;
    }
  }
  if (result != OpenResult::Ok) {
    s.cache.clear();
    Debug::LogError(fmt::format("save store {} cannot be opened ({}); progress of this session is kept in memory "
                                "only",
                                path, error));
    return false;
  }
  return true;
}

void PlayerPrefs::Close() {
  Store& s = S();
  // Logged before CloseDb, which wipes the path and the counts that the message prints.
  if (s.db && (s.failing)) {
    Debug::LogError(fmt::format("save store {}: closing with {} change(s) that could not be saved", s.path,
                                UnsavedCount()));
  }
  s.CloseDb();
  s.cache.clear();
}

bool PlayerPrefs::IsOpen() { return S().db != nullptr; }
std::filesystem::path PlayerPrefs::Path() { return S().path; }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  const auto& cache = S().cache;
  auto it = cache.find(key);
  if (it == cache.end()) return defaultValue;
  // get_if is null for another kind, and nothing is converted: after SetFloat("x", 2), GetInt("x",
  // 5) returns 5.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  const auto& cache = S().cache;
  auto it = cache.find(key);
  if (it == cache.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  const auto& cache = S().cache;
  auto it = cache.find(key);
  if (it != cache.end()) {
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { S().Set(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { S().Set(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { S().Set(key, std::string(value)); }

bool PlayerPrefs::HasKey(std::string_view key) { return S().cache.find(key) != S().cache.end(); }

bool PlayerPrefs::KindOf(std::string_view key, Kind& kind) {
  auto it = S().cache.find(key);
  if (it == S().cache.end()) return false;
  // The cast relies on Kind listing its values in the order of the variant's alternatives. When
  // the key is absent, kind keeps what the caller had in it.
  kind = static_cast<Kind>(it->second.index());
  return true;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  Store& s = S();
  // Erased before Persist, which looks the key up again and deletes the row only if the cache no
  // longer has it.
  if (auto it = s.cache.find(key); it != s.cache.end()) s.cache.erase(it);
  s.Persist(key);  // also clears a row that was on disk but unreadable
}

void PlayerPrefs::DeleteAll() {
  Store& s = S();
  s.cache.clear();
  s.PersistClear();
}

// A pending DeleteAll counts as one, however many rows it covers: with two keys waiting behind it
// the result is 3.
std::size_t PlayerPrefs::UnsavedCount() {
  const Store& s = S();
  return s.unsaved.size() + (s.unsavedClear ? 1 : 0);
}

std::string_view PrefKindName(PlayerPrefs::Kind kind) { return kKindText[static_cast<int>(kind)]; }

}  // namespace engine
