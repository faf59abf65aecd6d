#include "compiler/project_check.h"

#include <algorithm>
#include <unordered_map>

#include <QDir>
#include <QFileInfo>

#include "compiler/compiler.h"
#include "params/param_checks.h"
#include "params/param_set.h"
#include "text/text_ids.h"
#include "text/check_words.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"

namespace kv {

namespace {

constexpr uint32_t kArraySize = 1440;  // the input and the output array

// "MQTT Publish row 3" for a table of the topic file, "row 3" for a file of one table.
QString rowWhere(const TextTable& texts, int tableText, int row) {
  return tableText >= 0 ? QStringLiteral("%1 row %2").arg(texts.at(tableText)).arg(row)
                        : QStringLiteral("row %1").arg(row);
}

// An issue of row `row` (from 1) of the table named by `tableText` (-1 for a file of one table).
ProjectIssue rowIssue(const TextTable& texts, ProjectFileKind file, int tableText, int row, const QString& message) {
  return {file, rowWhere(texts, tableText, row), message, tableText, row};
}

// The label of a certificate field in the parameter window.
int certificateLabel(int key) {
  switch (key) {
    case pk::TLS_Server_Auth_Certificate: return Txt::ServerCertificate;
    case pk::TLS_Client_CA_Certificate: return Txt::CACertificate;
    case pk::TLS_Client_Auth_Certificate: return Txt::ClientCertificate;
    default: return Txt::ClientKey;
  }
}

// The first keyword of a template ("$NAME$") other than $VALUE$, or nothing.
std::optional<QString> unknownKeyword(const QByteArray& text) {
  qsizetype from = 0;
  while (true) {
    const qsizetype open = text.indexOf('$', from);
    if (open < 0) return std::nullopt;
    const qsizetype close = text.indexOf('$', open + 1);
    if (close < 0) return std::nullopt;
    const QByteArrayView word = QByteArrayView(text).sliced(open + 1, close - open - 1);
    if (word != "VALUE") return QString::fromUtf8(word);
    from = close + 1;
  }
}

void duplicateTopics(const TextTable& texts, const std::vector<const QByteArray*>& topics, int tableText,
                     ProjectFileKind file, std::vector<ProjectIssue>& out) {
  std::unordered_map<std::string_view, int> first;
  for (size_t i = 0; i < topics.size(); ++i) {
    const QByteArray& t = *topics[i];
    if (t.isEmpty()) continue;
    const auto [it, fresh] = first.emplace(std::string_view(t.constData(), size_t(t.size())), int(i + 1));
    if (!fresh)
      out.push_back(rowIssue(texts, file, tableText, int(i + 1),
                             texts.at(Txt::RowHasTheSameTopic)
                                 .arg(texts.at(tableText))
                                 .arg(i + 1)
                                 .arg(it->second)
                                 .arg(QString::fromUtf8(t))));
  }
}

// Certificate fields naming no file: the name itself would be sent as the certificate.
void certificateWarnings(const TextTable& texts, const ConfigurationCompiler& c, std::vector<ProjectIssue>& out) {
  if (c.mqtt.TLS_Flag == 0) return;
  for (const auto& [key, name] : c.certificateNamesNotFound)
    out.push_back(
        {ProjectFileKind::ParGen, QString(), texts.at(Txt::IsNotAFileOf).arg(texts.at(certificateLabel(key)), name)});
}

// Publications: a QoS above 2, bytes read past the array or past what the receive frames fill,
// an unknown keyword in the template, a topic published twice.
void publishWarnings(const TextTable& texts, const ConfigurationCompiler& c, std::vector<ProjectIssue>& out) {
  const TMQTT& m = c.mqtt;
  const auto Topics = ProjectFileKind::Topics;
  const bool positions = m.Mode != 0;  // without a parameter file no position is compiled
  const uint32_t filled = c.param.u32(pb::Rx_Data_Size);
  std::vector<const QByteArray*> topics;
  for (size_t i = 0; i < m.Publish_Data.size(); ++i) {
    const TMQTT_Publish_Data& p = m.Publish_Data[i];
    const int row = int(i + 1);
    topics.push_back(&p.Publish_Topic.CString);
    if (p.Publish_Topic.CString.isEmpty() && p.Length == 0) continue;  // the empty record of no file
    if (p.QoS > 2)
      out.push_back(rowIssue(texts, Topics, Txt::MQTTPublish, row,
                             texts.at(Txt::RowQoSIsNot0).arg(texts.at(Txt::MQTTPublish)).arg(row).arg(int32_t(p.QoS))));
    if (positions && p.Length > 0) {
      const uint64_t end = uint64_t(p.Position) + p.Length;
      if (end > kArraySize)
        out.push_back(rowIssue(
            texts, Topics, Txt::MQTTPublish, row,
            texts.at(Txt::RowReadsBytesToPast).arg(texts.at(Txt::MQTTPublish)).arg(row).arg(p.Position).arg(end - 1)));
      else if (end > filled)
        out.push_back(rowIssue(texts, Topics, Txt::MQTTPublish, row,
                               texts.at(Txt::RowReadsBytesToBut)
                                   .arg(texts.at(Txt::MQTTPublish))
                                   .arg(row)
                                   .arg(p.Position)
                                   .arg(end - 1)
                                   .arg(filled)));
    }
    if (auto k = unknownKeyword(p.Output_Template.Text))
      out.push_back(rowIssue(texts, Topics, Txt::MQTTPublish, row,
                             texts.at(Txt::RowTheTemplateHoldsThe).arg(texts.at(Txt::MQTTPublish)).arg(row).arg(*k)));
  }
  duplicateTopics(texts, topics, Txt::MQTTPublish, Topics, out);
}

// What the subscriptions write into the output array.
struct OutputWrites {
  struct Range {
    uint64_t begin, end;
    int row;
  };
  std::vector<bool> written = std::vector<bool>(kArraySize, false);  // by byte
  std::vector<Range> ranges;                                         // in row order
};

// Subscriptions: a QoS above 2, bytes written past the array, an unknown keyword in the template,
// a topic subscribed twice. The bytes they write go into `writes`.
void subscribeWarnings(const TextTable& texts, const ConfigurationCompiler& c, OutputWrites& writes,
                       std::vector<ProjectIssue>& out) {
  const TMQTT& m = c.mqtt;
  const auto Topics = ProjectFileKind::Topics;
  const bool positions = m.Mode != 0;
  std::vector<const QByteArray*> topics;
  for (size_t i = 0; i < m.Subscribe_Data.size(); ++i) {
    const TMQTT_Subscribe_Data& s = m.Subscribe_Data[i];
    const int row = int(i + 1);
    const QByteArray& topic = i < m.Topic_Filters.size() ? m.Topic_Filters[i].CString : QByteArray();
    topics.push_back(i < m.Topic_Filters.size() ? &m.Topic_Filters[i].CString : nullptr);
    if (topic.isEmpty() && s.Length == 0) continue;
    if (i < m.Topic_Filter_QoS.size() && m.Topic_Filter_QoS[i] > 2)
      out.push_back(rowIssue(
          texts, Topics, Txt::MQTTSubscribe, row,
          texts.at(Txt::RowQoSIsNot0).arg(texts.at(Txt::MQTTSubscribe)).arg(row).arg(int32_t(m.Topic_Filter_QoS[i]))));
    if (positions && s.Length > 0) {
      const uint64_t end = uint64_t(s.Position) + s.Length;
      if (end > kArraySize)
        out.push_back(rowIssue(texts, Topics, Txt::MQTTSubscribe, row,
                               texts.at(Txt::RowWritesBytesToPast)
                                   .arg(texts.at(Txt::MQTTSubscribe))
                                   .arg(row)
                                   .arg(s.Position)
                                   .arg(end - 1)));
      for (uint64_t b = s.Position; b < std::min<uint64_t>(end, kArraySize); ++b) writes.written[size_t(b)] = true;
      writes.ranges.push_back({s.Position, end, row});
    }
    if (auto k = unknownKeyword(s.Input_Template.Text))
      out.push_back(rowIssue(texts, Topics, Txt::MQTTSubscribe, row,
                             texts.at(Txt::RowTheTemplateHoldsThe).arg(texts.at(Txt::MQTTSubscribe)).arg(row).arg(*k)));
  }
  topics.erase(std::remove(topics.begin(), topics.end(), nullptr), topics.end());
  duplicateTopics(texts, topics, Txt::MQTTSubscribe, Topics, out);
}

// Overlapping subscriptions: each range against the one reaching furthest before it.
void overlapWarnings(const TextTable& texts, std::vector<OutputWrites::Range> ranges, std::vector<ProjectIssue>& out) {
  using Range = OutputWrites::Range;
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.begin != b.begin ? a.begin < b.begin : a.row < b.row; });
  const Range* reach = nullptr;
  for (const Range& r : ranges) {
    if (reach && r.begin < reach->end) {
      const uint64_t last = std::min(r.end, reach->end) - 1;
      out.push_back(rowIssue(texts, ProjectFileKind::Topics, Txt::MQTTSubscribe, std::max(r.row, reach->row),
                             texts.at(Txt::RowsAndBothWriteBytes)
                                 .arg(texts.at(Txt::MQTTSubscribe))
                                 .arg(std::min(r.row, reach->row))
                                 .arg(std::max(r.row, reach->row))
                                 .arg(r.begin)
                                 .arg(last)));
    }
    if (!reach || r.end > reach->end) reach = &r;
  }
}

// Send frames taking bytes that no subscription writes (`written`, by byte).
void unwrittenSendWarnings(const TextTable& texts, const ConfigurationCompiler& c, const std::vector<bool>& written,
                           std::vector<ProjectIssue>& out) {
  const uint32_t sendCount = c.param.u32(pb::Tx_Frame_Count);
  for (uint32_t i = 0; i < sendCount && i < c.frames.tx.size(); ++i) {
    const TJ1939_Frame& f = c.frames.tx[i];
    const uint64_t begin = f.Data_Offset, end = begin + f.TP_NByte;
    uint64_t b = begin;
    while (b < end && b < kArraySize && written[size_t(b)]) ++b;
    if (b >= end) continue;
    uint64_t e = b;
    while (e + 1 < end && (e + 1 >= kArraySize || !written[size_t(e + 1)])) ++e;
    out.push_back(rowIssue(texts, ProjectFileKind::SendFrames, -1, int(i + 1),
                           texts.at(Txt::SendRowTakesBytesTo).arg(i + 1).arg(begin).arg(end - 1).arg(b).arg(e)));
  }
}

}  // namespace

std::vector<ProjectIssue> projectWarnings(const ConfigurationCompiler& c) {
  const TextTable& texts = c.texts();
  std::vector<ProjectIssue> out;
  certificateWarnings(texts, c, out);
  publishWarnings(texts, c, out);
  OutputWrites writes;
  subscribeWarnings(texts, c, writes, out);
  overlapWarnings(texts, std::move(writes.ranges), out);
  unwrittenSendWarnings(texts, c, writes.written, out);
  return out;
}

FileVerdict verdictWith(const ProjectFiles& files, ProjectFileKind kind, const QByteArray& bytes,
                        const TextTable& texts) {
  FileVerdict v;
  ConfigurationCompiler c(files, texts);
  c.useBytes(kind, bytes);
  // Another file that cannot be compiled is not this window's business: it is left out (read as
  // missing) and the compilation tried again, so that this file is still judged.
  for (int attempt = 0; attempt < 4; ++attempt) {
    QString error;
    if (c.Compile_Project(&error)) {
      v.areaSize = c.mqtt.Area_Size;
      for (ProjectIssue& w : projectWarnings(c))
        if (w.file == kind) v.warnings.push_back(std::move(w));
      return v;
    }
    if (!c.failedFile) {  // the MQTT area does not fit
      v.areaSize = c.mqtt.Area_Size;
      if (kind == ProjectFileKind::ParGen || kind == ProjectFileKind::Topics) v.error = error;
      return v;
    }
    if (*c.failedFile == kind) {
      v.error = error;
      return v;
    }
    c.useBytes(*c.failedFile, QByteArray(), /*exists=*/false);
  }
  return v;
}

QString warningsQuestion(const TextTable& texts, const std::vector<ProjectIssue>& warnings) {
  constexpr size_t kShown = 10;
  QString text = texts.at(Txt::TheseEntriesCanBeCompiled) + u'\n';
  for (size_t i = 0; i < warnings.size() && i < kShown; ++i) text += QStringLiteral("\n- ") + warnings[i].message;
  if (warnings.size() > kShown) text += u'\n' + texts.at(Txt::AndMore_1169).arg(warnings.size() - kShown);
  return text + QStringLiteral("\n\n") + texts.at(Txt::SaveAnyway);
}

ProjectReport checkProject(const ProjectFiles& files, const TextTable& texts) {
  ProjectReport report;
  auto add = [&](ProjectFileKind file, const QString& where, const QString& message) {
    report.errors.push_back({file, where, message});
  };
  auto addFailures = [&](ProjectFileKind file, int tableText, const std::vector<CheckFailure>& list) {
    for (const CheckFailure& f : list) {
      if (f.row >= 0) report.errors.push_back(rowIssue(texts, file, tableText, f.row + 1, wordFailure(texts, f)));
      else add(file, QString(), wordFailure(texts, f));
    }
  };
  auto addLoad = [&](ProjectFileKind file, const LoadReport& r) {
    for (const QString& fault : r.faults) add(file, QString(), fault);
  };

  // Each file is read once: the windows' checks and the compiler work on the same document.
  ConfigurationCompiler c(files, texts);
  auto hand = [&](ProjectFileKind kind, std::shared_ptr<ProjectXml>& doc) {
    if (doc) c.useDocument(kind, std::move(doc));
  };
  if (QFileInfo::exists(files.ParGen_File)) {
    ParamSet params;
    QString error;
    std::shared_ptr<ProjectXml> doc;
    if (!readParGen(files.ParGen_File, params, &error, &doc)) add(ProjectFileKind::ParGen, QString(), error);
    else addFailures(ProjectFileKind::ParGen, -1, allParameterFailures(params));
    hand(ProjectFileKind::ParGen, doc);
  }
  if (QFileInfo::exists(files.MQTT_Set_Topic_File)) {
    TopicTables topics;
    std::shared_ptr<ProjectXml> doc;
    addLoad(ProjectFileKind::Topics, readTopicFile(files.MQTT_Set_Topic_File, topics, texts, &doc));
    // Cells read from a well-formed file cannot hold a character that XML cannot store.
    const bool wellFormed = doc && doc->ok();
    addFailures(ProjectFileKind::Topics, Txt::MQTTPublish, allPublishFailures(topics, wellFormed));
    addFailures(ProjectFileKind::Topics, Txt::MQTTSubscribe, allSubscribeFailures(topics, wellFormed));
    hand(ProjectFileKind::Topics, doc);
  }
  if (QFileInfo::exists(files.J1939_Rec_Frames_File)) {
    Table frames(receiveLayout());
    std::shared_ptr<ProjectXml> doc;
    addLoad(ProjectFileKind::ReceiveFrames, readReceiveFile(files.J1939_Rec_Frames_File, frames, texts, &doc));
    addFailures(ProjectFileKind::ReceiveFrames, -1, allReceiveFailures(frames, doc && doc->ok()));
    hand(ProjectFileKind::ReceiveFrames, doc);
  }
  if (QFileInfo::exists(files.J1939_Send_Frames_File)) {
    Table frames(sendLayout());
    std::shared_ptr<ProjectXml> doc;
    addLoad(ProjectFileKind::SendFrames, readSendFile(files.J1939_Send_Frames_File, frames, texts, &doc));
    addFailures(ProjectFileKind::SendFrames, -1, allSendFailures(frames, doc && doc->ok()));
    hand(ProjectFileKind::SendFrames, doc);
  }

  // The compiler has the last word: whatever it refuses is reported, in its words, when the
  // checks above did not already say so.
  QString error;
  if (!c.Compile_Project(&error)) {
    const bool said = std::any_of(report.errors.begin(), report.errors.end(), [&](const ProjectIssue& i) {
      return error == i.message || error.endsWith(QStringLiteral(": ") + i.message);
    });
    if (!said) add(c.failedFile.value_or(ProjectFileKind::Topics), QString(), error);
  } else {
    report.warnings = projectWarnings(c);
  }
  return report;
}

}  // namespace kv
