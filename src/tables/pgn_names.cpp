/*
 * Parses the built-in tab-separated list of parameter groups once and answers lookups from a copy
 * sorted by first group. pgnName masks a PDU1 group down to its group number and binary-searches
 * the ranges; pgnHint turns a PGN cell and a DP cell into that lookup and formats acronym and name
 * for the frame tables.
 */
#include "tables/pgn_names.h"

#include <QFile>
#include <algorithm>

#include "common/intreader.h"
#include "tables/layouts.h"
#include "tables/table.h"

// Resources of a static library are linked only when something refers to them.
static void loadPgnResource() { Q_INIT_RESOURCE(pgn_names); }

namespace kv {

// `out` is cleared first and filled line by line, so a failure leaves it holding the lines before
// the bad one. A first field of "65280-65535" gives first 65280 and last 65535; a single number
// gives first equal to last. Groups must be below 2^18 and not reversed.
bool parsePgnList(const QByteArray& text, std::vector<PgnName>* out, int* badLine) {
  out->clear();
  const QList<QByteArray> lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split('\t');
    bool ok = fields.size() == 3 && !fields[1].isEmpty() && !fields[2].isEmpty();
    PgnName p;
    if (ok) {
      const QList<QByteArray> range = fields[0].split('-');
      bool a = false, b = true;
      p.first = range[0].toUInt(&a);
      p.last = range.size() == 2 ? range[1].toUInt(&b) : p.first;
      ok = a && b && range.size() <= 2 && p.first <= p.last && p.last < (1u << 18);
    }
    if (!ok) {
      if (badLine) *badLine = i + 1;
      return false;
    }
    p.acronym = QString::fromUtf8(fields[1]);
    p.name = QString::fromUtf8(fields[2]);
    out->push_back(std::move(p));
  }
  return true;
}

const std::vector<PgnName>& builtInPgnList() {
  static const std::vector<PgnName> list = [] {
    loadPgnResource();
    QFile file(QStringLiteral(":/kolvane/pgn_names.tsv"));
    std::vector<PgnName> l;
    // A resource that does not open gives an empty list, and a bad line cuts the list short at
    // that line, since the parse result is not checked.
    if (file.open(QIODevice::ReadOnly)) parsePgnList(file.readAll(), &l, nullptr);
    return l;
  }();
  return list;
}

std::optional<PgnName> pgnName(uint32_t pgn) {
  // Sorted by first group once, for the search.
  static const std::vector<PgnName> sorted = [] {
    std::vector<PgnName> s = builtInPgnList();
    std::stable_sort(s.begin(), s.end(), [](const PgnName& a, const PgnName& b) { return a.first < b.first; });
    return s;
  }();
  if (pgn >= (1u << 18)) return std::nullopt;
  if (((pgn >> 8) & 0xFF) < 240) pgn &= ~0xFFu;  // PDU1: the low byte is the destination
  // upper_bound finds the first entry starting after `pgn`; the entry before it is the only
  // candidate, and it matches when `pgn` does not pass its last group.
  auto it =
      std::upper_bound(sorted.begin(), sorted.end(), pgn, [](uint32_t v, const PgnName& p) { return v < p.first; });
  if (it == sorted.begin()) return std::nullopt;
  --it;
  if (pgn > it->last) return std::nullopt;
  return *it;
}

QString pgnHint(const QString& pgnCell, const QString& dpCell) {
  const std::optional<int32_t> v = readInt(pgnCell);
  if (!v || *v < 0) return {};
  uint32_t pgn = uint32_t(*v);
  // DP is clamped to 0..1 and becomes bit 16: PGN 256 with DP 1 looks up 65792, while a PGN of
  // 65536 or more ignores DP.
  if (pgn < 0x10000) pgn += uint32_t(std::clamp(readIntOr(dpCell, 0), 0, 1)) << 16;
  const std::optional<PgnName> p = pgnName(pgn);
  if (!p) return {};
  return p->acronym + QStringLiteral(": ") + p->name;
}

QString receiveRowHint(const Table& t, int row) { return pgnHint(t.cell(row, rec::PGN), t.cell(row, rec::DP)); }
QString sendRowHint(const Table& t, int row) { return pgnHint(t.cell(row, snd::PGN), t.cell(row, snd::DP)); }

}  // namespace kv
