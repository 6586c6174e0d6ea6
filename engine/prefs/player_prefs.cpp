#include "engine/prefs/player_prefs.h"

#include <fmt/format.h>
#include <fmt/std.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/prefs/page_reader.h"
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

enum class OpenResult {
  Ok,
  Corrupt,      // not a database, or a damaged one
  Busy,         // another running copy of the game holds the file
  ReadOnly,     // readable but not writable (a read-only file or folder)
  Unavailable,  // anything else
};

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

// One row of the prefs table as the store reads it; nullopt when the value does not fit its kind.
struct Row {
  std::string key;
  std::string kind;
  std::optional<Value> value;
  bool keyIsText = false;
};

Row ReadRow(sqlite3_stmt* q) {
  Row row;
  row.keyIsText = sqlite3_column_type(q, 0) == SQLITE_TEXT;
  const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  row.key.assign(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
  const char* kindText = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
  row.kind = kindText ? kindText : "";
  const int type = sqlite3_column_type(q, 2);
  if (row.kind == "int" && type == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(q, 2);
    if (v >= INT32_MIN && v <= INT32_MAX) row.value = static_cast<int>(v);
  } else if (row.kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
    row.value = static_cast<float>(sqlite3_column_double(q, 2));
  } else if (row.kind == "float" && type == SQLITE_NULL) {
    row.value = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
  } else if (row.kind == "string" && type == SQLITE_TEXT) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
    row.value = std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(q, 2)));
  }
  return row;
}

void LoadRows(Store& s, sqlite3* db) {
  int rc = SQLITE_OK;
  Stmt select = Prepare(db, "SELECT key, kind, value FROM prefs", rc);
  if (rc != SQLITE_OK) return;
  sqlite3_stmt* q = select.get();
  while (sqlite3_step(q) == SQLITE_ROW) {
    Row row = ReadRow(q);
    if (row.value) {
      s.cache.insert_or_assign(std::move(row.key), std::move(*row.value));
    } else {
      Debug::LogWarning(fmt::format("save store {}: key \"{}\" holds an unreadable {} value; it reads as "
                                    "absent until it is written again",
                                    s.path, row.key, row.kind));
    }
  }
}

// What could be read out of a damaged store.
struct Rescue {
  StringMap<Value> rows;
  std::size_t unreadableRows = 0;        // rows reached whose key or value did not decode
  std::optional<std::size_t> total;      // rows the table says it holds, when that can still be counted
  bool opened = false;                   // SQLite could read the file at all
  bool complete = true;                  // a scan ran to the end without an error

  std::size_t lost() const {
    const std::size_t counted = total && *total >= rows.size() ? *total - rows.size() : 0;
    return std::max(counted, unreadableRows);
  }
};

// Walks the table one way until SQLite gives up; stops early at a key the other walk has seen.
void ScanRows(sqlite3* db, const char* sql, Rescue& out, const StringSet& stopAt, StringSet& seen,
              std::size_t& unreadable) {
  int rc = SQLITE_OK;
  Stmt select = Prepare(db, sql, rc);
  if (rc != SQLITE_OK) {
    out.complete = false;
    return;
  }
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    Row row = ReadRow(select.get());
    if (row.keyIsText && stopAt.count(row.key)) return;
    if (row.keyIsText) seen.insert(row.key);
    if (row.keyIsText && row.value) {
      out.rows.insert_or_assign(std::move(row.key), std::move(*row.value));
    } else {
      ++unreadable;
    }
  }
  if (rc != SQLITE_DONE) out.complete = false;
}

// Reads every row that can still be read. With changes still in the -wal file SQLite reads first (walking
// the table from the front until the first damaged cell, then from the back until the same); the file's
// pages are then read cell by cell for the rest. Without them the pages alone are read: SQLite fills a
// page cut short by the end of the file with zeros and would hand back rows made of them.
Rescue RescueRows(sqlite3* db, const std::filesystem::path& path, bool damaged = true) {
  Rescue out;
  std::string count, root;
  std::error_code ec;
  const auto walSize = std::filesystem::file_size(path.string() + "-wal", ec);
  const bool walHasFrames = !ec && walSize > 32;  // more than its header
  if (db) {
    out.opened = true;
    if (Query(db, "SELECT count(*) FROM prefs", &count) == SQLITE_OK && !count.empty()) {
      out.total = static_cast<std::size_t>(std::strtoull(count.c_str(), nullptr, 10));
    }
    Query(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", &root);
  }
  if (db && (walHasFrames || !damaged)) {
    StringSet forward, backward;
    std::size_t badForward = 0, badBackward = 0;
    ScanRows(db, "SELECT key, kind, value FROM prefs ORDER BY key", out, {}, forward, badForward);
    if (!out.complete) {
      ScanRows(db, "SELECT key, kind, value FROM prefs ORDER BY key DESC", out, forward, backward, badBackward);
      out.complete = false;
    }
    // Unreadable rows seen from both ends may be the same ones.
    out.unreadableRows = std::max(badForward, badBackward);
    if (out.complete && (!out.total || *out.total <= out.rows.size() + out.unreadableRows)) return out;
  }
  out.complete = false;
  std::ifstream in(path, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  std::optional<std::uint32_t> rootPage;
  if (!root.empty()) rootPage = static_cast<std::uint32_t>(std::strtoul(root.c_str(), nullptr, 10));
  std::size_t found = 0;
  for (auto& row : prefs_pages::ReadRows(image, rootPage)) {
    if (out.rows.count(row.key)) continue;
    std::optional<Value> value;
    if (const auto* i = std::get_if<std::int64_t>(&row.value)) {
      if (*i >= INT32_MIN && *i <= INT32_MAX) value = static_cast<int>(*i);
    } else if (const auto* d = std::get_if<double>(&row.value)) {
      value = static_cast<float>(*d);
    } else {
      value = std::get<std::string>(std::move(row.value));
    }
    if (!value) continue;
    out.rows.emplace(std::move(row.key), std::move(*value));
    ++found;
  }
  if (found > 0) out.opened = true;
  // The rows the page walk found were among those SQLite could not decode.
  out.unreadableRows = out.unreadableRows > found ? out.unreadableRows - found : 0;
  return out;
}

// A path as an SQLite file: URI, so that flags like immutable can ride along.
std::string FileUri(const std::filesystem::path& path, std::string_view query) {
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  uri += '?';
  uri += query;
  return uri;
}

// Opens a store for reading only, never writing a byte next to it: first as usual (which also reads the
// journal), then as an immutable file (all a read-only folder allows for a store in WAL mode).
Db OpenForReading(const std::filesystem::path& path, bool& immutable) {
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(FileUri(path, query).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                   nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) continue;
    sqlite3_extended_result_codes(raw, 1);
    if (Query(raw, "SELECT count(*) FROM sqlite_schema") != SQLITE_OK) continue;
    immutable = query[0] == 'i';
    return db;
  }
  return Db();
}

OpenResult TryOpen(Store& s, const std::filesystem::path& path, std::string& error) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw);
  auto fail = [&](int code) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code);
    const int primary = code & 0xff;
    if (IsCorruptionCode(code)) return OpenResult::Corrupt;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return OpenResult::Busy;
    // A WAL store in a folder we cannot write to fails as it tries to open its journal.
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
        primary == SQLITE_AUTH)
      return OpenResult::ReadOnly;
    return OpenResult::Unavailable;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, 250);  // only another running copy of the game holds locks

  // One game process owns the save: a second copy of the game must not interleave its writes. The exclusive
  // lock also spares the per-commit file locking and the shared-memory index, halving the cost of a set.
  if ((rc = Query(raw, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc);
  if (sqlite3_db_readonly(raw, "main") == 1) {
    error = "the file is read-only";
    return OpenResult::ReadOnly;
  }
  std::string mode;
  if ((rc = Query(raw, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
  if ((rc = Query(raw, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
  std::string check;
  if ((rc = Query(raw, "PRAGMA integrity_check(3)", &check)) != SQLITE_OK) return fail(rc);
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
  if (rc != SQLITE_OK) return fail(rc);

  Stmt upsert = Prepare(raw,
                        "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                        rc);
  Stmt remove = rc == SQLITE_OK ? Prepare(raw, "DELETE FROM prefs WHERE key = ?1", rc) : Stmt();
  Stmt removeAll = rc == SQLITE_OK ? Prepare(raw, "DELETE FROM prefs", rc) : Stmt();
  if (rc != SQLITE_OK) {
    // A database, but its prefs table is not ours: treat it like a damaged store.
    error = std::string("unexpected table layout: ") + sqlite3_errmsg(raw);
    return OpenResult::Corrupt;
  }

  s.path = path;
  s.cache.clear();
  LoadRows(s, raw);
  s.db = std::move(db);
  s.upsert = std::move(upsert);
  s.remove = std::move(remove);
  s.removeAll = std::move(removeAll);
  if (mode != "wal") {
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

// What sits at a store path when it is not a plain file ("" for a file or nothing): SQLite would
// block on a FIFO and fail on a directory, on this run and every later one.
std::string NotAFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

// Reading a WAL store makes its -wal and -shm files where it can; a store only read is left as it was
// found.
class SideFiles {
 public:
  explicit SideFiles(const std::filesystem::path& db) {
    for (const char* suffix : {"-wal", "-shm"}) {
      std::error_code ec;
      std::filesystem::path side = db.string() + suffix;
      if (!std::filesystem::exists(side, ec)) made_.push_back(std::move(side));
    }
  }
  ~SideFiles() {
    for (const auto& side : made_) {
      std::error_code ec;
      std::filesystem::remove(side, ec);
    }
  }

 private:
  std::vector<std::filesystem::path> made_;
};

// Copies what can still be read from the damaged copy into the fresh store, in one transaction.
void SalvageInto(Store& s, const std::filesystem::path& damaged) {
  Rescue rescue;
  {
    SideFiles side(damaged);
    bool immutable = false;
    Db old = OpenForReading(damaged, immutable);
    rescue = RescueRows(old.get(), damaged);
  }
  const std::size_t saved = rescue.rows.size();
  if (saved > 0) {
    bool ok = Query(s.db.get(), "BEGIN") == SQLITE_OK;
    for (const auto& [key, value] : rescue.rows) ok = ok && s.WriteRow(key, value);
    ok = ok && Query(s.db.get(), "COMMIT") == SQLITE_OK;
    for (auto& [key, value] : rescue.rows) {
      if (!ok) s.unsaved.insert(key);
      s.cache.insert_or_assign(key, std::move(value));
    }
    if (!ok) {
      Query(s.db.get(), "ROLLBACK");
      s.Failed("saving the rescued keys");
    }
  }
  std::string lost = std::to_string(rescue.lost());
  if (!rescue.opened) {
    lost = "all";
  } else if (!rescue.complete && !rescue.total) {
    lost = rescue.lost() ? fmt::format("{} and an unknown number on damaged pages", rescue.lost())
                         : "an unknown number on damaged pages";
  }
  Debug::LogError(fmt::format("save store {}: rescued {} key(s) from the damaged copy {}; lost: {}", s.path, saved,
                              damaged, lost));
}

// Loads a store we may not write: this session shows the saved progress and keeps its own changes in
// memory.
bool OpenReadOnly(Store& s, const std::filesystem::path& path, const std::string& why) {
  Rescue rescue;
  bool immutable = false;
  {
    SideFiles side(path);
    Db db = OpenForReading(path, immutable);
    if (!db) return false;
    rescue = RescueRows(db.get(), path, /*damaged=*/false);
  }
  if (!rescue.complete && rescue.rows.empty()) return false;
  for (auto& [key, value] : rescue.rows) s.cache.insert_or_assign(key, std::move(value));
  std::error_code ec;
  const auto walSize = std::filesystem::file_size(path.string() + "-wal", ec);
  const bool walUnread = immutable && !ec && walSize > 0;
  Debug::LogWarning(fmt::format(
      "save store {} cannot be written ({}): your progress is shown, but changes made in this session will not "
      "be saved{}{}",
      path, why, walUnread ? "; changes still in its -wal file cannot be read from here" : "",
      rescue.complete ? "" : fmt::format("; the file is damaged, {} key(s) read", rescue.rows.size())));
  return true;
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& dataDir) {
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
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::filesystem::path p = path.string() + suffix;
    if (const std::string what = NotAFile(p); !what.empty()) {
      Debug::LogError(fmt::format("save store {} is {}, not a file: progress of this session is kept in memory "
                                  "only and will not be saved; move it out of the way so the game can save again",
                                  p, what));
      return false;
    }
  }
  std::string error;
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
      result = TryOpen(s, path, error);
      if (result == OpenResult::Ok) SalvageInto(s, *moved);
    } else {
      error += "; moving it aside failed: " + moveError;
      result = OpenResult::ReadOnly;  // at least show what can still be read of it
    }
  }
  if (result == OpenResult::ReadOnly && std::filesystem::exists(path, ec)) {
    s.cache.clear();
    if (OpenReadOnly(s, path, error)) return false;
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
