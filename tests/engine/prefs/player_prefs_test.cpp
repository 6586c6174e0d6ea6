/*
 * Exercises a static key-value store of ints, floats and strings that is cached in memory and
 * saved to an SQLite file, prefs.db. Since the process has a single store, the fixture opens it on
 * a fresh folder and closes it afterwards; closing and reopening forces later reads to come from
 * disk. Other tests damage, lock or replace the file between a close and an open, then check what
 * was rescued, what was moved aside and what was logged. When the file cannot be used for saving,
 * Open returns false and the same calls work on memory alone.
 */
#include "engine/prefs/player_prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <climits>
#include <cmath>
#include <fmt/format.h>

#include <fstream>
#include <functional>
#include <map>
#include <limits>

#include "engine/util/debug.h"

namespace fs = std::filesystem;
using engine::Debug;
using engine::PlayerPrefs;

namespace {

// mkdtemp fills in the X characters inside the buffer it is given, so tmpl holds the real name
// afterwards. The caller has to remove the folder.
fs::path MakeTempDir() {
  std::string tmpl = (fs::temp_directory_path() / "lastsquad-prefs-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  EXPECT_NE(made, nullptr);
  return fs::path(tmpl);
}

// Directory order is unspecified, so the paths are sorted. A copy's -wal file has the copy's full
// name as its prefix and therefore sorts after it.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The level and the text must match on the same line.
bool LogHas(const std::vector<engine::LogLine>& lines, engine::LogLevel level, std::string_view part) {
  for (const auto& l : lines)
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  return false;
}

// Builds a value that differs for each index, so rows mixed up during a rescue are noticed: 27
// gives "27" followed by 150 times 'b', as 27 % 26 is 1.
std::string Filler(int i) { return std::to_string(i) + std::string(150, static_cast<char>('a' + i % 26)); }

// The "rescued N key(s) ... lost: M" figures of the salvage line (-1 when absent).
std::pair<int, int> RescueFigures(const std::vector<engine::LogLine>& lines) {
  // Takes the first line holding both marks. The offsets 8 and 6 are the lengths of "rescued " and
  // "lost: ", and atoi stops at the first character that is not a digit.
  for (const auto& l : lines) {
    const auto r = l.text.find("rescued ");
    const auto m = l.text.find("lost: ");
    if (r == std::string::npos || m == std::string::npos) continue;
    return {std::atoi(l.text.c_str() + r + 8), std::atoi(l.text.c_str() + m + 6)};
  }
  ADD_FAILURE() << "no salvage line in the log";
  return {-1, -1};
}

class PrefsTest : public ::testing::Test {
 protected:
  // Draining the log after opening means a test sees only the lines it causes itself.
  void SetUp() override {
    dir_ = MakeTempDir();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    Debug::TakeBuffered();
  }
  // The store is closed before its files are deleted. The error_code overload keeps a failed
  // clean-up from throwing.
  void TearDown() override {
    PlayerPrefs::Close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A failed ASSERT here returns from this helper only; the calling test runs on.
  void Restart() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
  }
  fs::path dbPath() const { return dir_ / "prefs.db"; }
  fs::path dir_;
};

// The second read of each key uses another default, which shows that the first did not store
// anything.
TEST_F(PrefsTest, AbsentKeysReadAsTheReadersDefault) {
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash", 100), 100);
  EXPECT_EQ(PlayerPrefs::GetFloat("TouchSens"), 0.f);
  EXPECT_EQ(PlayerPrefs::GetFloat("TouchSens", 2.f), 2.f);
  EXPECT_EQ(PlayerPrefs::GetString("Name"), "");
  EXPECT_EQ(PlayerPrefs::GetString("Name", "GUEST PLAYER"), "GUEST PLAYER");
  EXPECT_FALSE(PlayerPrefs::HasKey("Cash"));
}

// Every value written must come back bit for bit, in this session and after a restart.
TEST_F(PrefsTest, ValuesSurviveARestartExactly) {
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

  // The first pass reads what was just set, and the restart at its end makes the second pass read
  // what was saved.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "same session" : "after restart");
    // The defaults 42 and "default" differ from every stored value, so a lost key cannot pass as a
    // correct one.
    for (const auto& [k, v] : ints) EXPECT_EQ(PlayerPrefs::GetInt(k, 42), v) << k;
    // Compared as bits, because == holds for -0.f and 0.f and would hide a lost sign.
    for (const auto& [k, v] : floats)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(PlayerPrefs::GetFloat(k, 42.f)), std::bit_cast<std::uint32_t>(v)) << k;
    for (const auto& [k, v] : strings) EXPECT_EQ(PlayerPrefs::GetString(k, "default"), v) << k;
    Restart();
  }
}

TEST_F(PrefsTest, NaNSurvivesARestart) {
  // SQLite turns a NaN bound as a double into NULL, so this value needs care on its way to disk.
  // The default of 1 tells a stored NaN from a missing key.
  PlayerPrefs::SetFloat("Odd", std::numeric_limits<float>::quiet_NaN());
  Restart();
  EXPECT_TRUE(PlayerPrefs::HasKey("Odd"));
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("Odd", 1.f)));
}

// A key is read with one kind; any other kind reads as the default, and has-key still sees it.
TEST_F(PrefsTest, ReadingAnotherKindGivesTheDefault) {
  PlayerPrefs::SetInt("i", 5);
  PlayerPrefs::SetFloat("f", 2.5f);
  // The text "7" is not converted when it is read as a number.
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

// A key has one value of one kind. Once the int is set, the string is gone at once, and reading it
// gives the default.
TEST_F(PrefsTest, ASetReplacesTheEarlierValueAndKind) {
  PlayerPrefs::SetString("Difficulty", "Easy");
  PlayerPrefs::SetInt("Difficulty", 2);
  EXPECT_EQ(PlayerPrefs::GetString("Difficulty", "none"), "none");
  EXPECT_EQ(PlayerPrefs::GetInt("Difficulty"), 2);
  PlayerPrefs::SetInt("Difficulty", 3);
  Restart();
  PlayerPrefs::Kind kind{};
  ASSERT_TRUE(PlayerPrefs::KindOf("Difficulty", kind));
  EXPECT_EQ(kind, PlayerPrefs::Kind::Int);
  EXPECT_EQ(PlayerPrefs::GetInt("Difficulty"), 3);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllReachTheDisk) {
  PlayerPrefs::SetString("Claimed0", "true");
  PlayerPrefs::SetString("Claimed1", "true");
  PlayerPrefs::SetInt("Cash", 10);
  PlayerPrefs::DeleteKey("Claimed0");
  PlayerPrefs::DeleteKey("NeverSet");  // harmless
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed0"));
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed0"));
  EXPECT_TRUE(PlayerPrefs::HasKey("Claimed1"));
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 10);

  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed1"));
  // Written after the wipe, so it must survive it on disk too.
  PlayerPrefs::SetInt("After", 1);
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("Claimed1"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Cash"));
  EXPECT_EQ(PlayerPrefs::GetInt("After"), 1);
}

// Keys are data, never SQL: quotes, comment marks, LIKE wildcards and statements are stored literally.
TEST_F(PrefsTest, KeysWithSqlTextAreStoredLiterally) {
  // The empty key is valid. The explicit length of 10 keeps the text after the NUL, where the
  // plain constructor would stop at "nul".
  const std::vector<std::string> keys = {
      "'; DROP TABLE prefs; --", "Robert\"); DELETE FROM prefs; --", "%", "_", "a' OR '1'='1", "", "line\nbreak",
      std::string("nul\0inside", 10)};
  PlayerPrefs::SetInt("Cash", 99);
  // Values start at 1 because 0 is what a missing key would read as.
  for (std::size_t i = 0; i < keys.size(); ++i) PlayerPrefs::SetInt(keys[i], static_cast<int>(i) + 1);
  // If % acted as a wildcard, this would delete the other keys as well.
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
  PlayerPrefs::Close();
  // Both the main file and its write-ahead log are overwritten. The log has to be moved away with
  // the file, or it would lie beside the fresh store under the name SQLite looks for.
  const std::string garbage(5000, '\x5a');
  for (const char* name : {"prefs.db", "prefs.db-wal"}) {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << garbage;
  }
  fs::remove(dir_ / "prefs.db-shm");
  Debug::TakeBuffered();

  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_TRUE(PlayerPrefs::IsOpen());
  EXPECT_FALSE(PlayerPrefs::HasKey("Cash"));

  const auto copies = CorruptCopies(dir_);
  ASSERT_EQ(copies.size(), 2u);  // the file and its -wal
  EXPECT_EQ(ReadFile(copies[0]), garbage);
  // Keeping the -wal ending on the copy's own name preserves the pairing SQLite expects between a
  // database and its log.
  EXPECT_EQ(copies[1].string(), copies[0].string() + "-wal");
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Error, copies[0].string()));

  PlayerPrefs::SetString("Name", "fresh");
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("Name"), "fresh");
  EXPECT_EQ(CorruptCopies(dir_).size(), 2u);  // a healthy store is left where it is
}

TEST_F(PrefsTest, ADatabaseThatFailsItsIntegrityCheckIsMovedAside) {
  for (int i = 0; i < 400; ++i) PlayerPrefs::SetString("WeaponIsUnlock" + std::to_string(i), "Unlocked");
  PlayerPrefs::Close();  // the last close folds the WAL into the main file
  // With no write-ahead log left, the damage below hits the only copy of the rows.
  ASSERT_FALSE(fs::exists(dir_ / "prefs.db-wal"));
  ASSERT_GT(fs::file_size(dbPath()), 3 * 4096u);
  {
    std::fstream f(dbPath(), std::ios::binary | std::ios::in | std::ios::out);
    // Offset 8200 lies in the third 4096-byte page, just past its first 8 bytes, and 3000 bytes
    // end at 11200, before the page ends at 12288. Only that page is hurt; the file header on the
    // first page stays valid, so the damage shows only when the contents are checked.
    f.seekp(2 * 4096 + 8);
    const std::string scribble(3000, '\xff');
    f.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
  }
  Debug::TakeBuffered();
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(CorruptCopies(dir_).size(), 1u);
  const auto log = Debug::TakeBuffered();
  EXPECT_TRUE(LogHas(log, engine::LogLevel::Error, "corrupt-"));
  // The rows on pages the scribble missed come back; the log accounts for every key.
  const auto [rescued, lost] = RescueFigures(log);
  EXPECT_GT(rescued, 200);
  EXPECT_EQ(rescued + lost, 400);
  int present = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string key = "WeaponIsUnlock" + std::to_string(i);
    if (!PlayerPrefs::HasKey(key)) continue;
    ++present;
    EXPECT_EQ(PlayerPrefs::GetString(key), "Unlocked") << key;
  }
  // The logged figure must match the keys really found, so the log cannot claim more than was
  // restored.
  EXPECT_EQ(present, rescued);
}

// A store cut short (a copy interrupted, a disk that lost its tail) still holds most of its rows: they
// are copied into the fresh store, which keeps them after a restart, and the damaged file is kept as it was.
TEST_F(PrefsTest, ATruncatedStoreKeepsEveryRowThatCanStillBeRead) {
  // Long enough values that the table spans a few pages, as a played store does.
  for (int i = 0; i < 79; ++i) PlayerPrefs::SetString("Key" + std::to_string(i), Filler(i));
  PlayerPrefs::SetString("Name", "survivor");
  PlayerPrefs::SetFloat("TouchSens", 2.5f);
  PlayerPrefs::Close();
  const auto size = fs::file_size(dbPath());
  // The cut of 1000 bytes is smaller than a 4096-byte page, so just the last page is incomplete.
  fs::resize_file(dbPath(), size - 1000);
  // Taken before opening, to show that the copy set aside is the damaged file byte for byte.
  const std::string damaged = ReadFile(dbPath());
  Debug::TakeBuffered();

  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  const auto log = Debug::TakeBuffered();
  const auto copies = CorruptCopies(dir_);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadFile(copies[0]), damaged);
  const auto [rescued, lost] = RescueFigures(log);
  // 79 numbered keys plus Name and TouchSens make 81, of which at most 6 may be lost.
  EXPECT_EQ(rescued + lost, 81);
  EXPECT_GE(rescued, 75) << "only the rows in the lost tail may go";

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "rescued" : "after restart");
    int present = 0;
    for (int i = 0; i < 79; ++i) {
      const std::string key = "Key" + std::to_string(i);
      if (!PlayerPrefs::HasKey(key)) continue;
      ++present;
      EXPECT_EQ(PlayerPrefs::GetString(key), Filler(i)) << key;
    }
    // Each HasKey result adds 1 when true, so these two rows enter the same count as the numbered
    // ones.
    present += PlayerPrefs::HasKey("Name") + PlayerPrefs::HasKey("TouchSens");
    // The default equals the stored value on purpose: this row may be among the lost ones, but if
    // it is present it must be right.
    EXPECT_EQ(PlayerPrefs::GetString("Name", "survivor"), "survivor");
    EXPECT_EQ(PlayerPrefs::GetFloat("TouchSens", 2.5f), 2.5f);
    EXPECT_EQ(present, rescued);
    Restart();
  }
  // The restarts found a healthy store and set nothing more aside.
  EXPECT_EQ(CorruptCopies(dir_).size(), 1u);
}

// SQLite gives up on a table whose top page is damaged; the leaves below it still hold the rows.
TEST_F(PrefsTest, AStoreWithADamagedTablePageKeepsTheRowsOnItsLeaves) {
  for (int i = 0; i < 300; ++i) PlayerPrefs::SetString("Key" + std::to_string(i), Filler(i));
  PlayerPrefs::Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  // The page number is looked up because SQLite chooses where the table's top page lies.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'prefs'", -1, &q, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  const int root = sqlite3_column_int(q, 0);
  sqlite3_finalize(q);
  sqlite3_close(db);
  ASSERT_GT(fs::file_size(dbPath()), 8 * 4096u) << "the table must span several pages";
  {
    std::fstream f(dbPath(), std::ios::binary | std::ios::in | std::ios::out);
    // SQLite numbers pages from 1, so page n starts at (n - 1) * 4096; page 2, for example, starts
    // at 4096. The scribble covers that one page in full.
    f.seekp(static_cast<std::streamoff>(root - 1) * 4096);
    const std::string scribble(4096, '\xee');
    f.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
  }
  Debug::TakeBuffered();
  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  const auto [rescued, lost] = RescueFigures(Debug::TakeBuffered());
  int present = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string key = "Key" + std::to_string(i);
    if (!PlayerPrefs::HasKey(key)) continue;
    ++present;
    EXPECT_EQ(PlayerPrefs::GetString(key), Filler(i)) << key;
  }
  EXPECT_EQ(present, rescued);
  EXPECT_GE(rescued, 270) << "only the few rows kept in the top page itself may go";
  // Unlike in the two tests above, the figures are not required to add up to the number of keys
  // written.
  EXPECT_GE(lost, 0);
}

// This file is a sound SQLite database, so an integrity check alone would accept it; what rules it
// out is a prefs table with the wrong columns.
TEST_F(PrefsTest, ADatabaseWithAForeignPrefsTableIsMovedAside) {
  PlayerPrefs::Close();
  // All three files must go so that sqlite3_open starts from an empty database.
  fs::remove(dbPath());
  fs::remove(dir_ / "prefs.db-wal");
  fs::remove(dir_ / "prefs.db-shm");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (something INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  ASSERT_TRUE(PlayerPrefs::Open(dir_));
  EXPECT_EQ(CorruptCopies(dir_).size(), 1u);
  PlayerPrefs::SetInt("Cash", 3);
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 3);
}

// Two copies made in quick succession need different names, or the second would overwrite the
// first.
TEST_F(PrefsTest, TwoDamagedStoresInOneSecondKeepBothCopies) {
  for (int i = 0; i < 2; ++i) {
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
  // The log file must already exist, since file_size throws otherwise; make at least one write to
  // the store first.
  explicit DiskFull(const fs::path& wal) {
    std::signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, which is what lets the destructor
    // raise the soft one again without special rights. The limit holds for any file this process
    // writes, not just the log.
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
  // These writes succeed and leave a write-ahead log whose size DiskFull can measure.
  PlayerPrefs::SetInt("Cash", 1);
  PlayerPrefs::SetString("Name", "before");
  {
    DiskFull full(dir_ / "prefs.db-wal");
    PlayerPrefs::SetInt("Cash", 2);
    PlayerPrefs::SetString("Name", "while full");
    PlayerPrefs::DeleteKey("Cash");
    PlayerPrefs::SetInt("Cash", 3);
    PlayerPrefs::SetInt("Star", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "while full");
    // Counts keys, not calls: the set, delete and set of Cash are one entry, with Name and Star
    // beside it.
    EXPECT_EQ(PlayerPrefs::UnsavedCount(), 3u);
  }
  auto log = Debug::TakeBuffered();
  int errors = 0;
  for (const auto& l : log) errors += l.level == engine::LogLevel::Error;
  // Five writes failed, but only the first of them is reported.
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(LogHas(log, engine::LogLevel::Error, dbPath().string()));

  // One successful write also saves the pending Cash and Name, so nothing has to retry them
  // separately.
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
    // A failed wipe is itself kept as one unsaved change.
    EXPECT_EQ(PlayerPrefs::UnsavedCount(), 1u);
  }
  // The pending wipe has to reach the disk before this write; applied afterwards, it would remove
  // New as well.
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
  EXPECT_FALSE(PlayerPrefs::Open(dir_));
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Error, "kept in memory"));
  PlayerPrefs::SetInt("Cash", 13);  // played from memory
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 13);
  // Must come before Restart, which would otherwise meet the same lock.
  sqlite3_close(other);

  // A locked file is not a damaged one, so it must not be moved aside.
  EXPECT_TRUE(CorruptCopies(dir_).empty());
  Restart();
  // The 13 set in memory was never written, so the file still holds 12.
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 12);
}

// Runs `body` in a child process that cannot write what root could (root ignores file modes), and
// hands back what it printed.
std::string RunUnprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The group is dropped first, because a process that has given up root may no longer change
    // it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const std::string out = body();
    const ssize_t n = write(fds[1], out.data(), out.size());
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program. A short write ends with status 4.
    _exit(n == static_cast<ssize_t>(out.size()) ? 0 : 4);
  }
  // While the parent holds its own write end open, the read loop never sees the end of the data.
  close(fds[1]);
  std::string out;
  char buf[4096];
  // Reading to the end comes before waitpid; the other way round, a child blocked on a full pipe
  // would never exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return out;
}

// Maps each file name to a hash of its contents, so comparing two snapshots shows added, removed
// and altered files. Permissions are not part of it.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    files[e.path().filename().string()] = std::to_string(std::hash<std::string>{}(ReadFile(e.path())));
  }
  return files;
}

struct ReadOnlyCase {
  const char* name;
  bool folderWritable;
};

class PrefsReadOnlyTest : public PrefsTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

// A store the game may not write (a read-only folder, or a read-only file in WAL mode) still shows the
// player's progress; this session's changes live in memory, the log says so once, and nothing on disk
// changes.
TEST_P(PrefsReadOnlyTest, ShowsTheProgressAndKeepsChangesInMemory) {
  PlayerPrefs::SetInt("Cash", 1500);
  PlayerPrefs::SetString("Name", "Ranger");
  PlayerPrefs::SetFloat("TouchSens", 3.5f);
  PlayerPrefs::Close();
  // The store is filled and closed first, as these modes would get in the way of the writes above.
  fs::permissions(dbPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_, GetParam().folderWritable ? fs::perms::all : fs::perms::owner_all | fs::perms::group_read |
                                                                         fs::perms::group_exec |
                                                                         fs::perms::others_read |
                                                                         fs::perms::others_exec);
  // Taken in the parent, before the child opens anything.
  const auto before = Snapshot(dir_);
  const std::string seen = RunUnprivileged([&] {
    // The fork copied the parent's buffered log lines; dropping them keeps the count below to the
    // child's own.
    Debug::TakeBuffered();
    const bool onDisk = PlayerPrefs::Open(dir_);
    std::string out = fmt::format("open={} cash={} name={} sens={}\n", onDisk, PlayerPrefs::GetInt("Cash"),
                                  PlayerPrefs::GetString("Name"), PlayerPrefs::GetFloat("TouchSens"));
    PlayerPrefs::SetInt("Cash", 1600);
    PlayerPrefs::SetInt("Star", 3);
    PlayerPrefs::DeleteKey("Name");
    out += fmt::format("after cash={} star={} name={}\n", PlayerPrefs::GetInt("Cash"), PlayerPrefs::GetInt("Star"),
                       PlayerPrefs::HasKey("Name"));
    PlayerPrefs::Close();
    // Each line gets the prefix "log " so that the parent can count them in the returned text.
    for (const auto& l : Debug::TakeBuffered()) {
      if (l.level >= engine::LogLevel::Warning) out += "log " + l.text + "\n";
    }
    return out;
  });
  // Restores access so that the fixture can delete the folder.
  fs::permissions(dir_, fs::perms::all);
  // Open reports false because nothing can be saved, although the stored values were read.
  EXPECT_NE(seen.find("open=false cash=1500 name=Ranger sens=3.5\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("after cash=1600 star=3 name=false\n"), std::string::npos) << seen;
  std::size_t logLines = 0;
  for (std::size_t at = 0; (at = seen.find("log ", at)) != std::string::npos; ++at) ++logLines;
  EXPECT_EQ(logLines, 1u) << seen;
  EXPECT_NE(seen.find("will not be saved"), std::string::npos) << seen;
  EXPECT_EQ(Snapshot(dir_), before) << "nothing on disk may change";
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, PrefsReadOnlyTest,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFolder", false},
                                           ReadOnlyCase{"ReadOnlyFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NotAFileCase {
  const char* name;
  const char* entry;  // prefs.db or one of its side files
  bool fifo;
  const char* logged;
};

class PrefsNotAFileTest : public PrefsTest, public ::testing::WithParamInterface<NotAFileCase> {};

// Something other than a file where the store belongs must neither hang start-up (a FIFO blocks
// whoever opens it) nor be removed: it is reported and the session plays from memory.
TEST_P(PrefsNotAFileTest, IsReportedAndThePlayGoesOnFromMemory) {
  const NotAFileCase& c = GetParam();
  PlayerPrefs::Close();
  // Removes the real files so that the name is free for the FIFO or folder.
  for (const char* f : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) fs::remove(dir_ / f);
  const fs::path entry = dir_ / c.entry;
  if (c.fifo) {
    ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
  } else {
    fs::create_directory(entry);
    // The file inside shows whether the folder was emptied or replaced.
    std::ofstream(entry / "keep.txt") << "mine";
  }
  Debug::TakeBuffered();
  alarm(20);  // a hang fails the test instead of the suite's time-out
  EXPECT_FALSE(PlayerPrefs::Open(dir_));
  alarm(0);
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Error, c.logged));
  PlayerPrefs::SetInt("Cash", 5);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 5);
  PlayerPrefs::Close();
  struct stat st {};
  // stat looks at the entry without opening it; opening a FIFO here could block.
  ASSERT_EQ(stat(entry.c_str(), &st), 0);
  EXPECT_EQ(c.fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode), true) << "left where it was";
  // Skipped for a FIFO, which has no stored contents and would block a reader.
  if (!c.fifo) {
    EXPECT_EQ(ReadFile(entry / "keep.txt"), "mine");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PrefsNotAFileTest,
    ::testing::Values(NotAFileCase{"FifoStore", "prefs.db", true, "is a FIFO, not a file"},
                      NotAFileCase{"DirectoryStore", "prefs.db", false, "is a directory, not a file"},
                      NotAFileCase{"FifoJournal", "prefs.db-wal", true, "is a FIFO, not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsMemoryStore, WorksWithoutOpenAndWritesNoFile) {
  // Other tests share this static store, so any open one is closed first.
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
  // Closing does not bring back what was set in memory before the open.
  EXPECT_FALSE(PlayerPrefs::HasKey("Mode"));
  fs::remove_all(dir);
}

TEST(PrefsMemoryStore, AnUnusableDataDirectoryFallsBackToMemory) {
  const fs::path dir = MakeTempDir();
  // A plain file as parent makes creating the folder fail for root too, where a permission bit
  // would not.
  const fs::path file = dir / "plain-file";
  std::ofstream(file) << "x";
  Debug::TakeBuffered();
  EXPECT_FALSE(PlayerPrefs::Open(file / "sub"));  // a directory cannot be made under a file
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  EXPECT_TRUE(LogHas(Debug::TakeBuffered(), engine::LogLevel::Error, "memory"));
  PlayerPrefs::SetInt("Cash", 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1);
  PlayerPrefs::Close();
  fs::remove_all(dir);
}

}  // namespace
