/*
 * Compares two sets of converter images by decoding each bank pair through inspectBanks and
 * matching parameters, frame records, the MQTT header and topic rows. When no decoded field
 * differs, it falls back to raw byte ranges. Each side is decoded twice: the report with secrets
 * shown detects changes, and the masked report supplies the printed text, so a changed secret is
 * named without its value. diffImages builds the lines section by section, diffAgainstFolder reads
 * the earlier images from disk and calls it, and differingRanges also serves the firmware, which
 * is compared only by bytes.
 */
#include "compiler/bank_diff.h"

#include <QFile>

#include "compiler/bank_decoder.h"

namespace kv {

namespace {

// Collapses a multi-line decoded text into one line of trimmed, non-empty lines: "a\n  b\n"
// becomes "a | b".
QString oneLine(const QString& text) {
  QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  for (QString& l : lines) l = l.trimmed();
  return lines.join(QStringLiteral(" | "));
}

QString hexAddress(quint32 a) {
  // Pads to at least five hex digits and upper-cases only the digits: 0x7040 gives "0x07040".
  // Wider values are not cut.
  return QStringLiteral("0x") + QStringLiteral("%1").arg(a, 5, 16, QLatin1Char('0')).toUpper();
}

// A decoded report with the secrets shown (to compare) and masked (to print).
struct Sides {
  BankReport open, masked;
};

Sides decode(const QByteArray& bank1, const std::optional<QByteArray>& bank2) {
  InspectOptions show;
  show.showSecrets = true;
  const QByteArray* b2 = bank2 ? &*bank2 : nullptr;
  // The open report decides whether something changed and the masked one gives what is printed. A
  // missing bank2 reaches the decoder as null.
  return {inspectBanks(bank1, b2, show), inspectBanks(bank1, b2)};
}

void diffFields(const QString& label, const QList<DecodedField>& openA, const QList<DecodedField>& maskedA,
                const QList<DecodedField>& openB, const QList<DecodedField>& maskedB, const DiffWords& w,
                QStringList* out) {
  auto find = [](const QList<DecodedField>& list, const QString& name) -> const DecodedField* {
    for (const DecodedField& f : list)
      if (f.name == name) return &f;
    return nullptr;
  };
  // Names keep the earlier side's order, and names only the later side has are appended. A
  // duplicated name is compared only by its first entry, because find returns the first match.
  QStringList names;
  for (const DecodedField& f : openA) names << f.name;
  for (const DecodedField& f : openB)
    if (!names.contains(f.name)) names << f.name;
  for (const QString& name : names) {
    // The block's checksum follows from every other field: a change shows where it was made.
    if (name == QLatin1String("Checksum")) continue;
    const DecodedField *oa = find(openA, name), *ob = find(openB, name);
    const DecodedField *ma = find(maskedA, name), *mb = find(maskedB, name);
    // Equal open texts mean no change, whatever the masked texts show.
    if (oa && ob && oa->text == ob->text) continue;
    if (!oa || !ob) {
      *out << QStringLiteral("%1 %2: %3").arg(label, name, oa ? w.onlyBefore : w.onlyAfter);
      continue;
    }
    // If the open texts differ but the masked ones match, the change lies inside a masked secret,
    // so only its name is printed.
    const QString before = ma ? oneLine(ma->text) : QString(), after = mb ? oneLine(mb->text) : QString();
    if (before == after) *out << QStringLiteral("%1 %2: %3").arg(label, name, w.secretChanged);
    else *out << QStringLiteral("%1 %2: %3 -> %4").arg(label, name, before, after);
  }
}

QString recordText(const DecodedRecord& rec) {
  QStringList parts;
  for (const DecodedField& f : rec) parts << QStringLiteral("%1 %2").arg(f.name, oneLine(f.text));
  return parts.join(QStringLiteral("  "));
}

void diffRecords(const QString& label, const QList<DecodedRecord>& openA, const QList<DecodedRecord>& maskedA,
                 const QList<DecodedRecord>& openB, const QList<DecodedRecord>& maskedB, const DiffWords& w,
                 QStringList* out) {
  // Rows are matched by index, not by content. Removing the first of three rows reports rows 1 and
  // 2 as changed and row 3 as removed.
  const qsizetype n = std::max(openA.size(), openB.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QString row = QStringLiteral("%1 #%2").arg(label).arg(i + 1);
    if (i >= openB.size()) {
      *out << w.removed.arg(row, recordText(maskedA.value(i)));
    } else if (i >= openA.size()) {
      *out << w.added.arg(row, recordText(maskedB.value(i)));
    } else if (recordText(openA[i]) != recordText(openB[i])) {
      const QString before = recordText(maskedA.value(i)), after = recordText(maskedB.value(i));
      if (before == after) {
        *out << QStringLiteral("%1: %2").arg(row, w.secretChanged);
        continue;
      }
      // Only the fields that differ, then the whole row for orientation.
      QStringList changed;
      // Fields are compared by position over the shorter row. If rows differ only in length,
      // nothing is collected and the generic changed word is printed.
      for (qsizetype f = 0; f < std::min(openA[i].size(), openB[i].size()); ++f)
        if (openA[i][f].text != openB[i][f].text)
          changed << QStringLiteral("%1 %2 -> %3")
                         .arg(openA[i][f].name, oneLine(maskedA.value(i).value(f).text),
                              oneLine(maskedB.value(i).value(f).text));
      *out << QStringLiteral("%1: %2").arg(row, changed.isEmpty() ? w.changed : changed.join(QStringLiteral(", ")));
    }
  }
}

}  // namespace

QStringList differingRanges(const QByteArray& a, const QByteArray& b, quint32 base, int limit, const DiffWords& w) {
  QList<std::pair<qsizetype, qsizetype>> ranges;  // [first, last]
  // Only the shared prefix is compared. diffImages reports a length difference separately as a
  // size line.
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    // A differing byte joins the previous range when it lies at most 16 bytes past that range's
    // end. Differences at 10 and 26 give one range 10..26, while 10 and 27 give two ranges.
    if (!ranges.isEmpty() && i - ranges.last().second <= 16) ranges.last().second = i;
    else ranges.push_back({i, i});
  }
  QStringList out;
  for (qsizetype r = 0; r < ranges.size(); ++r) {
    // After limit ranges the rest are counted, not listed: 25 ranges with limit 20 give 20 lines
    // plus one saying 5 more.
    if (r == limit) {
      out << w.more.arg(ranges.size() - limit);
      break;
    }
    out << QStringLiteral("%1..%2").arg(hexAddress(base + quint32(ranges[r].first)),
                                        hexAddress(base + quint32(ranges[r].second)));
  }
  return out;
}

QStringList diffImages(const ImageSet& from, const ImageSet& to, const DiffWords& w) {
  const auto only = [&w](const QString& what, bool before) {
    return QStringLiteral("%1: %2").arg(what, before ? w.onlyBefore : w.onlyAfter);
  };
  const auto size = [&w](const QString& what, qsizetype a, qsizetype b) { return w.size.arg(what).arg(a).arg(b); };
  QStringList out;
  if (from.bank1 && to.bank1) {
    // Bank2 is decoded only when both sides hold it; otherwise neither side gets it. In that case
    // no frame or MQTT rows are compared, and the mismatch in presence is reported further down.
    const Sides a = decode(*from.bank1, from.bank2 && to.bank2 ? from.bank2 : std::nullopt);
    const Sides b = decode(*to.bank1, from.bank2 && to.bank2 ? to.bank2 : std::nullopt);
    diffFields(w.parameter, a.open.parameters, a.masked.parameters, b.open.parameters, b.masked.parameters, w, &out);
    if (a.open.bank1Size != b.open.bank1Size)
      out << size(QStringLiteral("bank1.bin"), a.open.bank1Size, b.open.bank1Size);
    if (from.bank2 && to.bank2) {
      diffRecords(w.receiveFrame, a.open.receiveFrames, a.masked.receiveFrames, b.open.receiveFrames,
                  b.masked.receiveFrames, w, &out);
      diffRecords(w.sendFrame, a.open.sendFrames, a.masked.sendFrames, b.open.sendFrames, b.masked.sendFrames, w, &out);
      diffFields(QStringLiteral("MQTT"), a.open.mqttHeader, a.masked.mqttHeader, b.open.mqttHeader, b.masked.mqttHeader,
                 w, &out);
      diffRecords(w.subscription, a.open.subscriptions, a.masked.subscriptions, b.open.subscriptions,
                  b.masked.subscriptions, w, &out);
      diffRecords(w.publication, a.open.publications, a.masked.publications, b.open.publications, b.masked.publications,
                  w, &out);
      if (a.open.bank2Size != b.open.bank2Size)
        out << size(QStringLiteral("bank2.bin"), a.open.bank2Size, b.open.bank2Size);
    }
    // Bytes that differ where no decoded field does (padding, a checksum): named by range.
    if (out.isEmpty() && *from.bank1 != *to.bank1)
      out << w.bytesDiffer.arg(QStringLiteral("bank1.bin"),
                               differingRanges(*from.bank1, *to.bank1, 0x07000, 20, w).join(QStringLiteral(", ")));
    // The bank2 byte check runs only if nothing was reported before it, including the bank1 byte
    // line.
    if (out.isEmpty() && from.bank2 && to.bank2 && *from.bank2 != *to.bank2)
      out << w.bytesDiffer.arg(QStringLiteral("bank2.bin"),
                               differingRanges(*from.bank2, *to.bank2, 0x80000, 20, w).join(QStringLiteral(", ")));
  } else if (from.bank1 || to.bank1) {
    out << only(w.configuration, bool(from.bank1));
  }
  // Checked only when both bank1 images exist, since otherwise the configuration line above
  // already covers the set.
  if (bool(from.bank2) != bool(to.bank2) && from.bank1 && to.bank1)
    out << only(QStringLiteral("bank2.bin"), bool(from.bank2));

  if (from.firmware && to.firmware) {
    if (from.firmware->size() != to.firmware->size())
      out << size(w.firmware, from.firmware->size(), to.firmware->size());
    // Firmware is compared only over its common length, with addresses offset by the later side's
    // firmwareAddress.
    const QStringList ranges = differingRanges(*from.firmware, *to.firmware, to.firmwareAddress, 20, w);
    if (!ranges.isEmpty()) out << w.bytesDiffer.arg(w.firmware, ranges.join(QStringLiteral(", ")));
  } else if (from.firmware || to.firmware) {
    out << only(w.firmware, bool(from.firmware));
  }
  return out;
}

std::optional<QStringList> diffAgainstFolder(const QString& folder, const QList<std::pair<QString, QByteArray>>& images,
                                             const DiffWords& words) {
  // Any name other than the two bank files is taken as the firmware, so with several such names
  // the last one wins.
  const auto put = [](ImageSet& set, const QString& name, const QByteArray& bytes) {
    if (name == QLatin1String("bank1.bin")) set.bank1 = bytes;
    else if (name == QLatin1String("bank2.bin")) set.bank2 = bytes;
    else set.firmware = bytes;
  };
  ImageSet next, last;
  bool earlier = false;
  for (const auto& [name, bytes] : images) {
    put(next, name, bytes);
    QFile f(folder + u'/' + name);
    // A file that cannot be opened leaves that image absent on the earlier side, so it is reported
    // as only after.
    if (f.open(QIODevice::ReadOnly)) {
      earlier = true;
      put(last, name, f.readAll());
    }
  }
  // Only the names listed in images are looked up in the folder; any other files there are
  // ignored.
  if (!earlier) return std::nullopt;
  return diffImages(last, next, words);
}

}  // namespace kv
