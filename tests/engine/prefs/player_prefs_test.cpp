/*
 * Checks a static key-value store of ints, floats and strings that keeps a cache in memory and
 * writes to an SQLite file, prefs.db. The fixture opens it in a fresh temporary directory, and
 * Restart closes and reopens it so that later reads must come from disk. Other tests damage the
 * file between Close and Open, limit its growth or hold its lock, and then check what is kept,
 * moved aside or logged. The log buffer is shared as well, so tests drain it just before the step
 * whose messages they look for.
 */
#include "engine/prefs/player_prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>

#include "engine/util/debug.h"

namespace fs = std::filesystem;
using engine::Debug;
using engine::PlayerPrefs;

namespace {

fs::path MakeTempDir() {
  std::string tmpl = (fs::temp_directory_path() / "lastsquad-prefs-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so tmpl holds the real directory name afterwards.
  // That is why it needs a writable string and why tmpl is what gets returned.
  char* made = mkdtemp(tmpl.data());
  EXPECT_NE(made, nullptr);
  return fs::path(tmpl);
}

std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    // rfind with position 0 can match at the start alone, so this is a starts-with test.
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) out.push_back(e.path());
  }
  // Directory order is unspecified. Sorting puts a name before the same name with "-wal" appended,
  // so a test that finds a pair can take index 0 as the main file.
  std::sort(out.begin(), out.end());
  return out;
}

// Reads raw bytes without newline translation; a file that cannot be opened comes back as an empty
// string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Level and text must match on the same line. The lines are passed in because taking them empties
// the buffer; a caller with several checks takes them once and searches that copy.
bool LogHas(const std::vector<engine::LogLine>& lines, engine::LogLevel level, std::string_view part) {
  for (const auto& l : lines)
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  return false;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    // Throws away whatever opening the store logged, so a test sees the messages of its own steps.
    Debug::TakeBuffered();
  }
  void TearDown() override {
    // The database must be closed before its directory is deleted under it.
    PlayerPrefs::Close();
    // The error_code overload reports a failed removal here instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Stands for quitting and starting the game again: values read afterwards come from the file. A
  // failed ASSERT in here ends this helper, not the calling test.
  void Restart() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
  }
  fs::path dbPath() const { return dir_ / "prefs.db"; }
  fs::path dir_;
};

TEST_F(PrefsTest, AbsentKeysReadAsTheReadersDefault) {
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash", 100), 100);
  EXPECT_EQ(PlayerPrefs::GetFloat("TouchSens"), 0.f);
  EXPECT_EQ(PlayerPrefs::GetFloat("TouchSens", 2.f), 2.f);
  EXPECT_EQ(PlayerPrefs::GetString("Name"), "");
  EXPECT_EQ(PlayerPrefs::GetString("Name", "GUEST PLAYER"), "GUEST PLAYER");
  // Comes after the reads on purpose: asking for a key with a default must not create it.
  EXPECT_FALSE(PlayerPrefs::HasKey("Cash"));
}

// Every value written must come back bit for bit, in this session and after a restart.
TEST_F(PrefsTest, ValuesSurviveARestartExactly) {
  // The limits check the full int range, and the stored 0 must stay distinct from an absent key.
  const std::vector<std::pair<std::string, int>> ints = {
      {"Cash", 1500}, {"Min", INT_MIN}, {"Max", INT_MAX}, {"Zero", 0}, {"Neg", -7}};
  const std::vector<std::pair<std::string, float>> floats = {
      {"TouchSens", 2.f},
      {"Tenth", 0.1f},
      {"Tiny", std::numeric_limits<float>::denorm_min()},
      {"Big", std::numeric_limits<float>::max()},
      {"NegZero", -0.f}};
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"Name", "Ünïcødé ☺ name"}, {"Empty", ""}, {"Marker", "Unlocked"}, {"Long", std::string(100000, 'x')}};
  for (const auto& [k, v] : ints) PlayerPrefs::SetInt(k, v);
  for (const auto& [k, v] : floats) PlayerPrefs::SetFloat(k, v);
  for (const auto& [k, v] : strings) PlayerPrefs::SetString(k, v);

  // The first pass reads in the session that wrote the values; the Restart at its end makes the
  // second pass read them from disk.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "same session" : "after restart");
    // The defaults in these loops differ from every stored value, so a lost key shows up as 42 or
    // "default".
    for (const auto& [k, v] : ints) EXPECT_EQ(PlayerPrefs::GetInt(k, 42), v) << k;
    // Floats are compared by their bits, because -0.f == 0.f would hide a lost sign.
    for (const auto& [k, v] : floats)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(PlayerPrefs::GetFloat(k, 42.f)), std::bit_cast<std::uint32_t>(v)) << k;
    for (const auto& [k, v] : strings) EXPECT_EQ(PlayerPrefs::GetString(k, "default"), v) << k;
    Restart();
  }
}

TEST_F(PrefsTest, NaNSurvivesARestart) {
  // SQLite turns a NaN bound as a double into NULL, so this catches a store that writes its floats
  // that way.
  PlayerPrefs::SetFloat("Odd", std::numeric_limits<float>::quiet_NaN());
  Restart();
  EXPECT_TRUE(PlayerPrefs::HasKey("Odd"));
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("Odd", 1.f)));
}

// A key is read with one kind; any other kind reads as the default, and has-key still sees it.
TEST_F(PrefsTest, ReadingAnotherKindGivesTheDefault) {
  PlayerPrefs::SetInt("i", 5);
  PlayerPrefs::SetFloat("f", 2.5f);
  // "7" would parse as a number, yet GetInt must still give the default: kinds are not converted.
  PlayerPrefs::SetString("s", "7");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("f", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.f), -1.f);
    for (const char* k : {"i", "f", "s"}) EXPECT_TRUE(PlayerPrefs::HasKey(k)) << k;
    Restart();
  }
}

TEST_F(PrefsTest, ASetReplacesTheEarlierValueAndKind) {
  PlayerPrefs::SetString("Difficulty", "Easy");
  // The new kind replaces the old one, so the string read below falls back to "none" and does not
  // find "Easy".
  PlayerPrefs::SetInt("Difficulty", 2);
  EXPECT_EQ(PlayerPrefs::GetString("Difficulty", "none"), "none");
  EXPECT_EQ(PlayerPrefs::GetInt("Difficulty"), 2);
  PlayerPrefs::SetInt("Difficulty", 3);
  Restart();
  // KindOf reports the kind through its second argument, and its result says whether the key
  // exists.
  PlayerPrefs::Kind kind{};
  ASSERT_TRUE(PlayerPrefs::KindOf("Difficulty", kind));
  EXPECT_EQ(kind, PlayerPrefs::Kind::Int);
  EXPECT_EQ(PlayerPrefs::GetInt("Difficulty"), 3);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllReachTheDisk) {
  PlayerPrefs::SetString("Claimed0", "true");
  PlayerPrefs::SetString("Claimed1", "true");
  PlayerPrefs::SetInt("Cash", 10);
  // Checked twice, before and after the restart: first the cache must forget the key, then the
  // file.
  PlayerPrefs::DeleteKey("Claimed0");
  PlayerPrefs::DeleteKey("NeverSet");  // harmless
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed0"));
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed0"));
  EXPECT_TRUE(PlayerPrefs::HasKey("Claimed1"));
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 10);

  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed1"));
  // Written after DeleteAll, so it must be there after the restart while the earlier keys stay
  // gone.
  PlayerPrefs::SetInt("After", 1);
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed1"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Cash"));
  EXPECT_EQ(PlayerPrefs::GetInt("After"), 1);
}

// Keys are data, never SQL: quotes, comment marks, LIKE wildcards and statements are stored literally.
TEST_F(PrefsTest, KeysWithSqlTextAreStoredLiterally) {
  // The last key needs its explicit length of 10, since building it from a plain C string would
  // stop at "nul". The empty string is a valid key too.
  const std::vector<std::string> keys = {
      "'; DROP TABLE prefs; --", "Robert\"); DELETE FROM prefs; --", "%", "_", "a' OR '1'='1", "", "line\nbreak",
      std::string("nul\0inside", 10)};
  PlayerPrefs::SetInt("Cash", 99);
  // Values run from 1, so each key has its own number and none equals GetInt's default of 0.
  for (std::size_t i = 0; i < keys.size(); ++i) PlayerPrefs::SetInt(keys[i], static_cast<int>(i) + 1);
  // If the key were used as a LIKE pattern, "%" would match every row; the checks below show that
  // just this one key is gone.
  PlayerPrefs::DeleteKey("%");
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 99);
  EXPECT_FALSE(PlayerPrefs::HasKey("%"));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "%") continue;
    EXPECT_EQ(PlayerPrefs::GetInt(keys[i]), static_cast<int>(i) + 1) << i;
  }
  EXPECT_FALSE(PlayerPrefs::HasKey("nul"));  // the whole key, not a C string cut at the NUL
}

TEST_F(PrefsTest, AFileOfGarbageIsMovedAsideAndAFreshStoreWorks) {
  PlayerPrefs::SetInt("Cash", 5);
  // Closed first so that the garbage replaces files no longer in use by the store.
  PlayerPrefs::Close();
  const std::string garbage(5000, '\x5a');
  for (const char* name : {"prefs.db", "prefs.db-wal"}) {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << garbage;
  }
  // The -shm file is just SQLite's index into the WAL. Removing a file that does not exist is no
  // error here.
  fs::remove(dir_ / "prefs.db-shm");
  Debug::TakeBuffered();

  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_TRUE(PlayerPrefs::IsOpen());
  EXPECT_FALSE(PlayerPrefs::HasKey("Cash"));

  const auto copies = CorruptCopies(dir_);
  ASSERT_EQ(copies.size(), 2u);  // the file and its -wal
  // The damaged bytes are kept unchanged under the new name. The WAL copy takes the same name plus
  // "-wal", so the two stay recognisable as a pair.
  EXPECT_EQ(ReadFile(copies[0]), garbage);
  EXPECT_EQ(copies[1].string(), copies[0].string() + "-wal");
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Error, copies[0].string()));

  PlayerPrefs::SetString("Name", "fresh");
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("Name"), "fresh");
  EXPECT_EQ(CorruptCopies(dir_).size(), 2u);  // a healthy store is left where it is
}

TEST_F(PrefsTest, ADatabaseThatFailsItsIntegrityCheckIsMovedAside) {
  // Enough rows to fill more than three pages of 4096 bytes, so there is a page to damage behind
  // the first one.
  for (int i = 0; i < 400; ++i) PlayerPrefs::SetString("WeaponIsUnlock" + std::to_string(i), "Unlocked");
  PlayerPrefs::Close();  // the last close folds the WAL into the main file
  // With a WAL left over, SQLite could read good pages from it and miss the damage done to the
  // main file.
  ASSERT_FALSE(fs::exists(dir_ / "prefs.db-wal"));
  ASSERT_GT(fs::file_size(dbPath()), 3 * 4096u);
  {
    // Opening with both in and out keeps the contents; out alone would truncate the file.
    std::fstream f(dbPath(), std::ios::binary | std::ios::in | std::ios::out);
    // Byte 8200 lies 8 bytes into the third page, and 3000 bytes end at 11200, before the page
    // ends at 12288. The file header in the first page stays intact, so the file still looks like
    // a database.
    f.seekp(2 * 4096 + 8);
    const std::string scribble(3000, '\xff');
    f.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
  }
  Debug::TakeBuffered();
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(CorruptCopies(dir_).size(), 1u);
  EXPECT_FALSE(PlayerPrefs::HasKey("WeaponIsUnlock0"));
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Error, "corrupt-"));
}

TEST_F(PrefsTest, ADatabaseWithAForeignPrefsTableIsMovedAside) {
  PlayerPrefs::Close();
  fs::remove(dbPath());
  fs::remove(dir_ / "prefs.db-wal");
  fs::remove(dir_ / "prefs.db-shm");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
  // A healthy SQLite file whose prefs table has other columns: nothing is corrupt, but the store
  // cannot use it and must treat it like a damaged one.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (something INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(CorruptCopies(dir_).size(), 1u);
  PlayerPrefs::SetInt("Cash", 3);
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 3);
}

TEST_F(PrefsTest, TwoDamagedStoresInOneSecondKeepBothCopies) {
  for (int i = 0; i < 2; ++i) {
    // Each round replaces the file behind a closed store. The rounds follow each other so quickly
    // that a copy name built from the time alone could repeat, and the second move must not
    // overwrite the first copy.
    PlayerPrefs::Close();
    std::ofstream(dbPath(), std::ios::binary | std::ios::trunc) << "not a database, take " << i
                                                                 << std::string(600, '#');
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
  }
  EXPECT_EQ(CorruptCopies(dir_).size(), 2u);
}

// Every write past the current end of the WAL fails as on a full disk, until the object goes away.
class DiskFull {
 public:
  // The WAL must already exist, since file_size throws when it does not. The limit applies to the
  // whole process, so keep the scope of this object small.
  explicit DiskFull(const fs::path& wal) {
    std::signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again.
    limit.rlim_cur = static_cast<rlim_t>(fs::file_size(wal));
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFull() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

// A full disk: the session goes on from the cache, the error is logged once, and the first write after
// space comes back saves everything that was missed.
TEST_F(PrefsTest, FailedWritesStayInTheCacheAndAreSavedLater) {
  // These two writes succeed and leave a WAL for DiskFull to measure.
  PlayerPrefs::SetInt("Cash", 1);
  PlayerPrefs::SetString("Name", "before");
  {
    DiskFull full(dir_ / "prefs.db-wal");
    PlayerPrefs::SetInt("Cash", 2);
    PlayerPrefs::SetString("Name", "while full");
    // Deleting and setting Cash again leaves one pending entry, because the last state of a key is
    // what counts. Five failed writes therefore give three unsaved keys: Cash, Name and Star.
    PlayerPrefs::DeleteKey("Cash");
    PlayerPrefs::SetInt("Cash", 3);
    PlayerPrefs::SetInt("Star", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "while full");
    EXPECT_EQ(PlayerPrefs::UnsavedCount(), 3u);
  }
  auto log = Debug::TakeBuffered();
  int errors = 0;
  // The comparison adds 0 or 1, so this counts the error lines: one for five failed writes.
  for (const auto& l : log) errors += l.level == engine::LogLevel::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(LogHas(log, engine::LogLevel::Error, dbPath().string()));

  // Writes Star alone, yet Cash and Name must reach the disk with it.
  PlayerPrefs::SetInt("Star", 1);
  EXPECT_EQ(PlayerPrefs::UnsavedCount(), 0u);
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Info, "saving works again"));
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("Name"), "while full");
  EXPECT_EQ(PlayerPrefs::GetInt("Star"), 1);
}

TEST_F(PrefsTest, ADeleteAllThatFailedDoesNotWipeLaterWrites) {
  PlayerPrefs::SetInt("Old", 1);
  {
    DiskFull full(dir_ / "prefs.db-wal");
    PlayerPrefs::DeleteAll();
    // The failed wipe is one pending item of its own.
    EXPECT_EQ(PlayerPrefs::UnsavedCount(), 1u);
  }
  // The pending wipe has to be applied before this write. The other way round it would delete New,
  // and if it were dropped, Old would come back.
  PlayerPrefs::SetInt("New", 2);
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("Old"));
  EXPECT_EQ(PlayerPrefs::GetInt("New"), 2);
}

// Another running copy of the game owns the file: this one plays from memory and leaves the file alone.
TEST_F(PrefsTest, AStoreHeldByAnotherProcessIsLeftAlone) {
  PlayerPrefs::SetInt("Cash", 12);
  PlayerPrefs::Close();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM prefs", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  Debug::TakeBuffered();
  // A false result still leaves a usable store, one that lives in memory.
  EXPECT_FALSE(PlayerPrefs::Open(dir_));
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Error, "kept in memory"));
  PlayerPrefs::SetInt("Cash", 13);  // played from memory
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 13);
  // Releases the lock, so that the Restart below can open the file.
  sqlite3_close(other);

  EXPECT_TRUE(CorruptCopies(dir_).empty());
  Restart();
  // The file still has 12; the 13 lived in memory and went with that session.
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 12);
}

TEST(PrefsMemoryStore, WorksWithoutOpenAndWritesNoFile) {
  // The store is static, so an earlier test may have left it open or filled; Close gives an empty
  // memory store.
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  EXPECT_TRUE(PlayerPrefs::Path().empty());
  PlayerPrefs::SetInt("Cash", 7);
  PlayerPrefs::SetString("Mode", "Zombie");
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 7);
  EXPECT_EQ(PlayerPrefs::GetString("Mode"), "Zombie");
  PlayerPrefs::DeleteKey("Cash");
  EXPECT_FALSE(PlayerPrefs::HasKey("Cash"));

  // Opening a real store replaces the memory contents with the file's.
  const fs::path dir = MakeTempDir();
  ASSERT_TRUE(PlayerPrefs::Open(dir));
  EXPECT_FALSE(PlayerPrefs::HasKey("Mode"));
  PlayerPrefs::Close();
  // Close empties the cache too, so nothing from the file's session can be read afterwards.
  EXPECT_FALSE(PlayerPrefs::HasKey("Mode"));
  fs::remove_all(dir);
}

TEST(PrefsMemoryStore, AnUnusableDataDirectoryFallsBackToMemory) {
  const fs::path dir = MakeTempDir();
  const fs::path file = dir / "plain-file";
  std::ofstream(file) << "x";
  Debug::TakeBuffered();
  EXPECT_FALSE(PlayerPrefs::Open(file / "sub"));  // a directory cannot be made under a file
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Error, "memory"));
  PlayerPrefs::SetInt("Cash", 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1);
  // Drops the value kept in memory before the next test runs.
  PlayerPrefs::Close();
  fs::remove_all(dir);
}

}  // namespace
