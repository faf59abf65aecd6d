// The table windows on full tables, each against a baseline measured in the same run:
//  (a) show the topic window on a file with both tables full (1024 + 1024 rows, every column
//      filled) until the grid's first paint, against a bare QTableView over a plain model holding
//      the same texts, shown until its first paint (target ratio <= 2);
//  (b) press OK on it (commit, checks, atomic write) against parsing the file with pugixml,
//      serializing it and writing it with the program's durability: a temporary file in the same
//      folder, fsync, rename (durable_write.h; target ratio <= 3);
//  (c) the same two for a full receive table (512 rows).
// Every window and view is created once, as in the program; each run shows it, waits for the
// paint, hides it. Each comparison runs as interleaved pairs (window, baseline, window, ...) after
// one unmeasured round; the figure that counts is the median of the per-pair ratios, shown beside
// the median times of each side.
//
// Usage: bench_tables_windows [pairs]   (default 21)
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "common/messages.h"
#include "durable_write.h"
#include "full_tables.h"
#include "view_baseline.h"
#include "spawn.h"
#include "common/atomicfile.h"
#include "common/xml.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/topic_window.h"

namespace {

using namespace kv;

using kv::bench::headersOf;
using kv::bench::median;
using kv::bench::PlainModel;
using kv::bench::rowsOf;
using kv::bench::showUntilPaint;
using kv::bench::timed;

// Each pair's two sides run back to back, so the ratio is taken per pair (the load of a shared
// machine drifts between pairs) and its median reported, beside the median times.
void report(const char* what, const std::vector<double>& ours, const std::vector<double>& base, double target) {
  std::printf("%-42s %7.2f ms  baseline %7.2f ms  median pair ratio %5.2f  (target <= %.0f)\n", what, median(ours),
              median(base), kv::bench::medianRatio(ours, base), target);
}

// The least an OK has to do: parse the file with pugixml, serialize it and write it as durably
// as the program does.
void pugiRoundTrip(const QString& in, const QString& out) {
  pugi::xml_document doc;
  if (!doc.load_file(in.toLocal8Bit().constData(), kv::xml::kReadFlags)) {
    std::fprintf(stderr, "cannot parse %s\n", in.toLocal8Bit().constData());
    std::exit(1);
  }
  struct : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
  } writer;
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
  std::string error;
  if (!kv::bench::durableWrite(out.toLocal8Bit().toStdString(), writer.bytes.data(), writer.bytes.size(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 21;
  QApplication app(argc, argv);
  Build_Text_Table();
  ScriptedMessages quiet;  // any message would be a fault of the bench data; none may block
  setMessageService(&quiet);

  QTemporaryDir dir;
  Workspace ws;
  ws.Project_Path = dir.path();
  ws.Set_Files();
  const QString copy = dir.filePath(QStringLiteral("copy.xml"));

  // Full, valid tables.
  const TopicTables topics = kv::bench::fullTopicTables();
  Table frames(receiveLayout());
  for (int r = 1; r <= 512; ++r)
    frames.setRowTexts(
        r, {"0", QString::number(0xF000 + r), "3", "N", "0", "2", "Y", "Y", "1000", "Frame " + QString::number(r)});
  QString error;
  if (!writeTopicFile(ws.MQTT_Set_Topic_File, topics, &error) ||
      !writeReceiveFile(ws.J1939_Rec_Frames_File, frames, &error)) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
  }

  // Created once, as at start-up.
  TFMQTT_Set_Topic topicWindow(ws, textTable(), quiet);
  TFReceiveJ1939 receiveWindow(ws, textTable(), quiet);
  PlainModel topicModel(rowsOf(topics.publish, 1024), headersOf(publishLayout()));
  PlainModel frameModel(rowsOf(frames, 512), headersOf(receiveLayout()));
  QTableView topicBase, frameBase;
  topicBase.setModel(&topicModel);
  topicBase.resize(topicWindow.size());
  frameBase.setModel(&frameModel);
  frameBase.resize(receiveWindow.size());

  std::vector<double> showTopic, showTopicBase, okTopic, okTopicBase, showFrames, showFramesBase, okFrames,
      okFramesBase;
  std::vector<double> syncTopic, syncFrames;  // the atomic, synced write of the same bytes alone
  const QByteArray topicBytes = serializeTopicFile(topics), frameBytes = serializeReceiveFile(frames);
  for (int i = 0; i < runs + 1; ++i) {
    const bool keep = i > 0;  // the first run warms up fonts and caches
    const double a = showUntilPaint(&topicWindow, topicWindow.ACG_Pub->viewport());
    const double b = showUntilPaint(&topicBase, topicBase.viewport());
    const double c = timed([&] { topicWindow.Btn_OKClick(); });
    const double d = timed([&] { pugiRoundTrip(ws.MQTT_Set_Topic_File, copy); });
    const double e = showUntilPaint(&receiveWindow, receiveWindow.sga->viewport());
    const double f = showUntilPaint(&frameBase, frameBase.viewport());
    const double g = timed([&] { receiveWindow.Btn_OKClick(); });
    const double h = timed([&] { pugiRoundTrip(ws.J1939_Rec_Frames_File, copy); });
    const double x = timed([&] { writeFileAtomic(copy, topicBytes); });
    const double y = timed([&] { writeFileAtomic(copy, frameBytes); });
    if (!keep) continue;
    showTopic.push_back(a), showTopicBase.push_back(b), okTopic.push_back(c), okTopicBase.push_back(d);
    showFrames.push_back(e), showFramesBase.push_back(f), okFrames.push_back(g), okFramesBase.push_back(h);
    syncTopic.push_back(x), syncFrames.push_back(y);
  }
  if (!quiet.shown.isEmpty()) {
    std::fprintf(stderr, "unexpected message: %s\n", quiet.shown.first().text.toLocal8Bit().constData());
    return 1;
  }
  std::printf("table windows, %d interleaved pairs each\n", runs);
  report("(a) topic window 1024+1024 rows, to paint", showTopic, showTopicBase, 2);
  report("(b) topic window OK: checks and write", okTopic, okTopicBase, 3);
  report("(c) receive window 512 rows, to paint", showFrames, showFramesBase, 2);
  report("(c) receive window OK: checks and write", okFrames, okFramesBase, 3);
  std::printf("of which the program's atomic write alone (synced to disk): topic %.2f ms, receive %.2f ms\n",
              median(syncTopic), median(syncFrames));
  setMessageService(nullptr);
  return 0;
}
