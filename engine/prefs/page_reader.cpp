/*
 * Recovers rows from the raw bytes of an SQLite file without calling SQLite. ReadRows marks the
 * free list's pages as seen, walks the tree from the root if one is known, then sweeps the pages
 * nobody has seen yet. The passes share seen_, which keeps a page from being decoded twice, and
 * the free list must go first or deleted rows would return. Each cell's payload is put together in
 * Cell and checked by Row, which drops whatever does not fit the layout.
 */
#include "engine/prefs/page_reader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine::prefs_pages {
namespace {

// The prefs table is created WITHOUT ROWID, so SQLite stores it as an index b-tree; ordinary table
// pages carry other type bytes.
constexpr std::uint8_t kIndexInterior = 0x02;
constexpr std::uint8_t kIndexLeaf = 0x0a;

// Reads a big-endian number of at most 4 bytes. The caller must have checked that they lie inside
// b.
std::uint32_t Be(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// Seven bits per byte, high bit set when more follow: 0x81 0x00 is 128. A ninth byte gives all
// eight bits, which fills 64. False when the bytes run out.
bool Varint(std::string_view b, std::size_t& pos, std::uint64_t& v) {
  v = 0;
  for (int i = 0; i < 9; ++i) {
    if (pos >= b.size()) return false;
    const auto c = static_cast<std::uint8_t>(b[pos++]);
    if (i == 8) {
      v = (v << 8) | c;
      return true;
    }
    v = (v << 7) | (c & 0x7f);
    if (!(c & 0x80)) return true;
  }
  return true;
}

// The bytes are a view into the payload, so a column must not outlive it.
struct Column {
  std::uint64_t type = 0;
  std::string_view bytes;
};

// Decodes a record of exactly three columns; false for anything else.
bool Record(std::string_view payload, Column (&cols)[3]) {
  std::size_t pos = 0;
  std::uint64_t headerSize = 0;
  if (!Varint(payload, pos, headerSize) || headerSize < pos || headerSize > payload.size()) return false;
  std::size_t body = static_cast<std::size_t>(headerSize);
  int n = 0;
  while (pos < headerSize) {
    std::uint64_t t = 0;
    // The n == 3 test stops a fourth column before it could be written past the end of cols.
    if (!Varint(payload, pos, t) || pos > headerSize || n == 3) return false;
    std::uint64_t len = 0;
    // Body length by serial type: 0 is NULL, 1 to 6 are integers, 7 is a double, and 8 and 9 stand
    // for the constants 0 and 1 and take no bytes.
    static constexpr std::uint64_t kIntBytes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (t <= 9) {
      len = kIntBytes[t];
    } else if (t >= 12) {
      // Even types are blobs and odd ones text; type 17 is a text of (17 - 12) / 2 = 2 bytes.
      len = (t - 12) / 2;
    } else {
      return false;  // reserved types
    }
    // body never passes the payload's end, so the subtraction cannot wrap, however large len is.
    if (len > payload.size() - body) return false;
    cols[n++] = Column{t, payload.substr(body, static_cast<std::size_t>(len))};
    body += static_cast<std::size_t>(len);
  }
  return n == 3 && body == payload.size();
}

bool IsText(const Column& c) { return c.type >= 13 && c.type % 2 == 1; }

std::int64_t Int(const Column& c) {
  if (c.type == 8) return 0;
  if (c.type == 9) return 1;
  std::uint64_t v = 0;
  for (char ch : c.bytes) v = (v << 8) | static_cast<std::uint8_t>(ch);
  const unsigned bits = static_cast<unsigned>(c.bytes.size() * 8);
  // A single byte 0xFE has its top bit set and becomes -2. Eight-byte values need no extension,
  // and a shift by 64 would be undefined.
  if (bits > 0 && bits < 64 && (v >> (bits - 1)) & 1) v |= ~std::uint64_t(0) << bits;  // sign-extend
  return static_cast<std::int64_t>(v);
}

std::optional<PageRow> Row(std::string_view payload) {
  Column cols[3];
  if (!Record(payload, cols) || !IsText(cols[0]) || !IsText(cols[1])) return std::nullopt;
  PageRow row{std::string(cols[0].bytes), std::string(cols[1].bytes), std::int64_t(0)};
  const Column& v = cols[2];
  const bool isInt = v.type >= 1 && v.type <= 9 && v.type != 7;
  if (row.kind == "int" && isInt) {
    row.value = Int(v);
  } else if (row.kind == "float" && v.type == 7) {
    // Be returns 32 bits, so the double is joined from two halves; Record has already ensured that
    // type 7 has 8 bytes.
    row.value = std::bit_cast<double>(static_cast<std::uint64_t>(Be(v.bytes, 0, 4)) << 32 | Be(v.bytes, 4, 4));
  } else if (row.kind == "float" && isInt) {
    row.value = static_cast<double>(Int(v));
  } else if (row.kind == "float" && v.type == 0) {
    row.value = std::numeric_limits<double>::quiet_NaN();
  } else if (row.kind == "string" && IsText(v)) {
    row.value = std::string(v.bytes);
  } else {
    return std::nullopt;
  }
  return row;
}

// Holds only a view of the file image, which must outlive the walker; the rows it collects own
// their strings.
class Walker {
 public:
  explicit Walker(std::string_view file) : file_(file) {
    std::uint32_t size = file.size() >= 100 ? Be(file, 16, 2) : 4096;
    // 65536 does not fit the two-byte field, so the format stores it as 1.
    if (size == 1) size = 65536;
    if (size < 512 || size > 65536 || (size & (size - 1)) != 0) size = 4096;  // a scribbled header
    pageSize_ = size;
    const std::uint32_t reserved = file.size() >= 100 ? static_cast<std::uint8_t>(file[20]) : 0;
    // The format requires at least 480 usable bytes, so a larger reserved count is taken as damage
    // and ignored.
    usable_ = pageSize_ - (reserved < pageSize_ - 480 ? reserved : 0);
    // Rounds up so that a cut-off last page counts: 10000 bytes at 4096 make 3 pages.
    pages_ = static_cast<std::uint32_t>((file.size() + pageSize_ - 1) / pageSize_);
    seen_.assign(pages_ + 1, 0);
  }

  // Uses its own stack instead of recursion, so damaged child pointers cannot exhaust the call
  // stack. Rows do not come out in key order.
  void Tree(std::uint32_t root) {
    std::vector<std::uint32_t> todo{root};
    while (!todo.empty()) {
      const std::uint32_t page = todo.back();
      todo.pop_back();
      if (!Claim(page)) continue;
      Cells(page, &todo);
    }
  }

  // Pages on the free list hold deleted rows: they must not come back.
  void SkipFreeList() {
    if (file_.size() < 100) return;
    std::uint32_t trunk = Be(file_, 32, 4);
    while (trunk != 0 && Claim(trunk)) {
      const std::string_view p = Page(trunk);
      if (p.size() < 8) return;
      const std::uint32_t count = Be(p, 4, 4);
      // The count may be damaged, so the page's end bounds the loop as well.
      for (std::uint32_t i = 0; i < count && 8 + 4 * (i + 1) <= p.size(); ++i) Claim(Be(p, 8 + 4 * i, 4));
      trunk = Be(p, 0, 4);
    }
  }

  // Leaves and interior pages of the table that no readable parent points at any more.
  void Orphans() {
    // Page 1 is skipped because it holds the file header and the schema.
    for (std::uint32_t page = 2; page <= pages_; ++page) {
      const std::string_view p = Page(page);
      if (seen_[page] || p.empty()) continue;
      const auto type = static_cast<std::uint8_t>(p[0]);
      if (type != kIndexLeaf && type != kIndexInterior) continue;
      seen_[page] = 1;
      // No children are collected, as this loop reaches every page by number anyway.
      Cells(page, nullptr);
    }
  }

  std::vector<PageRow> rows;

 private:
  // Takes a page for one visit; false for 0, a number beyond the file or a page already taken,
  // which is what ends cycles.
  bool Claim(std::uint32_t page) {
    if (page == 0 || page > pages_ || seen_[page]) return false;
    seen_[page] = 1;
    return true;
  }

  // A page as far as the file still holds it.
  std::string_view Page(std::uint32_t page) const {
    const std::size_t start = static_cast<std::size_t>(page - 1) * pageSize_;
    if (start >= file_.size()) return {};
    return file_.substr(start, std::min<std::size_t>(pageSize_, file_.size() - start));
  }

  void Cells(std::uint32_t page, std::vector<std::uint32_t>* children) {
    const std::string_view p = Page(page);
    // On page 1 the b-tree header follows the 100-byte file header, but cell offsets still count
    // from the start of the page.
    const std::size_t hdr = page == 1 ? 100 : 0;
    if (p.size() < hdr + 12) return;
    const auto type = static_cast<std::uint8_t>(p[hdr]);
    if (type != kIndexLeaf && type != kIndexInterior) return;
    const bool interior = type == kIndexInterior;
    const std::uint32_t count = Be(p, hdr + 3, 2);
    const std::size_t pointers = hdr + (interior ? 12 : 8);
    if (interior && children) children->push_back(Be(p, hdr + 8, 4));
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = pointers + 2 * i;
      if (at + 2 > p.size() || at + 2 > usable_) break;
      std::size_t cell = Be(p, at, 2);
      // A bad offset costs only this cell, whereas a pointer array that runs off the page ends the
      // loop above.
      if (cell < pointers || cell >= p.size() || cell >= usable_) continue;
      if (interior) {
        if (cell + 4 > p.size()) continue;
        // An interior cell starts with its left child's page number; after it comes a full row,
        // which is found nowhere else in the tree.
        if (children) children->push_back(Be(p, cell, 4));
        cell += 4;
      }
      Cell(p, cell);
    }
  }

  void Cell(std::string_view p, std::size_t pos) {
    std::uint64_t size = 0;
    if (!Varint(p, pos, size) || size > (1u << 30)) return;
    // How much of the payload sits on the page itself (the b-tree rules for index cells).
    const std::uint64_t u = usable_;
    const std::uint64_t maxLocal = (u - 12) * 64 / 255 - 23;
    const std::uint64_t minLocal = (u - 12) * 32 / 255 - 23;
    std::uint64_t local = size;
    // With 4096 usable bytes maxLocal is 1002 and minLocal 489. A payload of 5000 gives k = 489 +
    // 4511 % 4092 = 908, which stays here, and the other 4092 bytes fill one overflow page
    // exactly. For 2000, k is 2000, too large, so 489 stay.
    if (size > maxLocal) {
      const std::uint64_t k = minLocal + (size - minLocal) % (u - 4);
      local = k <= maxLocal ? k : minLocal;
    }
    if (pos + local > p.size() || pos + local > usable_) return;
    std::string payload(p.substr(pos, static_cast<std::size_t>(local)));
    if (local < size) {
      if (pos + local + 4 > p.size()) return;
      std::uint32_t next = Be(p, static_cast<std::size_t>(pos + local), 4);
      // Tracks this cell's overflow pages only, so a looping chain drops the row instead of
      // running on.
      std::vector<char> chain(pages_ + 1, 0);
      while (payload.size() < size) {
        if (next == 0 || next > pages_ || chain[next]) return;
        chain[next] = 1;
        const std::string_view o = Page(next);
        // A cut-off overflow page drops the whole row, so no shortened value is returned.
        if (o.size() < usable_) return;
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(u - 4, size - payload.size()));
        payload.append(o.substr(4, take));
        next = Be(o, 0, 4);
      }
    }
    if (auto row = Row(payload)) rows.push_back(std::move(*row));
  }

  std::string_view file_;
  std::uint32_t pageSize_ = 4096, usable_ = 4096, pages_ = 0;
  std::vector<char> seen_;
};

}  // namespace

std::vector<PageRow> ReadRows(std::string_view file, std::optional<std::uint32_t> rootPage) {
  Walker w(file);
  w.SkipFreeList();
  if (rootPage) w.Tree(*rootPage);
  w.Orphans();
  // rows is a member of w, so without the move it would be copied.
  return std::move(w.rows);
}

}  // namespace engine::prefs_pages
