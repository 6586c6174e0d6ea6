#pragma once
// Reads the save store's rows straight from the pages of a damaged SQLite file.
//
// SQLite stops a query at the first cell it cannot decode, so one damaged page hides every row after
// it. This walker goes through the table's b-tree page by page and cell by cell and skips what it
// cannot read instead: a cut-off file, a scribbled page or a broken child pointer only costs the rows
// that were on it. Only cells that decode to a complete row of the store's layout (text key, kind
// "int" / "float" / "string" and a value of that kind) count.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::prefs_pages {

struct PageRow {
  std::string key;
  std::string kind;                                 // "int", "float" or "string"
  std::variant<std::int64_t, double, std::string> value;  // double NaN for a NULL float
};

// Every row found under the b-tree rooted at `rootPage` (1-based page number) of the file image;
// with no root (the schema page itself is unreadable) every page that looks like a leaf of the table
// is read. A cell is never read twice, and page cycles end the walk.
std::vector<PageRow> ReadRows(std::string_view file, std::optional<std::uint32_t> rootPage);

}  // namespace engine::prefs_pages
