#pragma once
// The save store: every value the game remembers between runs, by string key, one kind per key
// (32-bit int, 32-bit float or text).
//
// Backed by one SQLite file, <data dir>/prefs.db, with a read cache in memory: a get is a hash lookup,
// a set updates the cache and commits the row before it returns (WAL journal, synchronous=NORMAL), so a
// crash of the game loses nothing and a power cut cannot corrupt the file.
//
// Until Open is called (and after Close) the store lives in memory only and starts empty; this is what
// unit tests of other modules get without any set-up.
//
// Faults never stop play:
//  - a file that cannot be read as a database or fails its integrity check is renamed to
//    prefs.db.corrupt-<unix time> (its -wal/-shm files too), the error is logged with that path and a
//    fresh store is created in its place;
//  - a store that cannot be opened at all (no permission, or held by another running copy of the game:
//    the file is locked exclusively while open) leaves the session on the in-memory store, error logged;
//  - a failed write (disk full, read-only file) is logged; the value stays in the cache for this session
//    and the write is tried again with the next set.
//
// Main thread only (the game has one).

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  enum class Kind { Int, Float, String };

  // Opens (or creates) dataDir/prefs.db, loading every row into the cache; closes any store open before.
  // Returns true when the store is on disk, false when it had to fall back to memory (error logged).
  static bool Open(const std::filesystem::path& dataDir);
  // Closes the file; the store is in memory and empty again.
  static void Close();
  static bool IsOpen();                              // on disk
  static std::filesystem::path Path();               // the file in use, empty when in memory

  // A key that is absent, or holds another kind, reads as the default.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");

  // Replaces any earlier value of the key, whatever its kind.
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);

  static bool HasKey(std::string_view key);          // a value of any kind
  static bool KindOf(std::string_view key, Kind& kind);  // false when absent
  static void DeleteKey(std::string_view key);
  static void DeleteAll();                           // tests and the console only

  // Writes that failed and are still only in memory (0 when everything is on disk).
  static std::size_t UnsavedCount();
};

std::string_view PrefKindName(PlayerPrefs::Kind kind);  // "int", "float", "string"

}  // namespace engine
