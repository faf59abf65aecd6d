#pragma once
// Helpers of the table tests: filling rows by attribute name.
#include <vector>
#include <utility>

#include <QString>
#include <gtest/gtest.h>

#include "text/texts.h"
#include "tables/table.h"

namespace kv::test {

using Cells = std::vector<std::pair<const char*, const char*>>;

// The real column of the attribute `name`.
inline int columnOf(const TableLayout& layout, const char* name) {
  for (int c = 1; c < layout.columnCount(); ++c)
    if (QLatin1String(layout.column(c).attribute) == QLatin1String(name)) return c;
  ADD_FAILURE() << "no column " << name;
  return -1;
}

// Sets the named cells of `row` (the others are left as they are).
inline void setCells(Table& t, int row, const Cells& cells) {
  for (const auto& [name, text] : cells) t.setCell(row, columnOf(t.layout(), name), QString::fromUtf8(text));
}

// The built-in English texts, built once for the whole test program.
inline void useEnglishTexts() {
  if (textTable().size() == 0) textTable().build();
}

}  // namespace kv::test
