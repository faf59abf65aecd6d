// Editing the tables at full size, each against a baseline measured in the same run:
//  (a) pasting 1024 rows x 15 columns of spreadsheet text from the clipboard into the publish
//      grid (Ctrl+V), against building the same table from a file holding those rows
//      (readTopicFile; target ratio <= 3);
//  (b) undoing that paste (Ctrl+Z) against the paste itself (target <= 1);
//  (c) the topic window with 1024 + 1024 rows shown a second time, the file unchanged, until the
//      grid's first paint, against a bare QTableView of the same size over the same texts
//      (target <= 1.3).
// Each comparison runs as interleaved pairs after one unmeasured round (the pastes first, then
// the shows); the figure that counts
// is the median of the per-pair ratios, shown beside the median times of each side.
//
// Usage: bench_table_editing [pairs]   (default 21)
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "common/messages.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "spawn.h"
#include "tables/block_text.h"
#include "tables/topic_table.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/topic_window.h"
#include "full_tables.h"
#include "view_baseline.h"

namespace {

using namespace kv;
using kv::bench::median;
using kv::bench::PlainModel;
using kv::bench::showUntilPaint;
using kv::bench::timed;

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& base, double target) {
  std::printf("%-52s %8.2f ms  baseline %8.2f ms  median pair ratio %5.2f  (target <= %.1f)\n", what, median(ours),
              median(base), kv::bench::medianRatio(ours, base), target);
}

void key(QWidget* w, int k) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
  QApplication::sendEvent(w, &press);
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

  const TopicTables topics = kv::bench::fullTopicTables();
  QString error;
  TopicTables publishOnly;
  publishOnly.publish = topics.publish;
  const QString publishFile = dir.filePath(QStringLiteral("publish_only.xml"));
  if (!writeTopicFile(ws.MQTT_Set_Topic_File, topics, &error) || !writeTopicFile(publishFile, publishOnly, &error)) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
  }

  // (a), (b): the spreadsheet text of the whole publish table, all 15 columns shown.
  CellBlock block;
  for (int r = 1; r <= 1024; ++r) block << topics.publish.rowTexts(r);
  QGuiApplication::clipboard()->setText(blockToText(block));
  TableGrid grid(ws, textTable(), quiet, publishLayout());
  for (int c = 1; c < publishLayout().columnCount(); ++c) grid.setColumnHidden(c, false);
  grid.resize(1100, 300);
  grid.show();
  QCoreApplication::processEvents();

  // (c): created once, as at start-up; shown once before the measured shows.
  TFMQTT_Set_Topic topicWindow(ws, textTable(), quiet);
  PlainModel model(kv::bench::rowsOf(topics.publish, 1024), kv::bench::headersOf(publishLayout()));
  QTableView base;
  base.setModel(&model);
  base.resize(topicWindow.size());
  showUntilPaint(&topicWindow, topicWindow.ACG_Pub->viewport(), [&] { topicWindow.reject(); });

  std::vector<double> paste, read, undo, pasteAgain, show, showBase;
  for (int i = 0; i < runs + 1; ++i) {
    grid.resetRows();
    grid.setCurrentCell(1, pub::Topic);
    const double a = timed([&] { key(&grid, Qt::Key_V); });
    const double b = timed([&] { readTopicFile(publishFile, publishOnly, textTable()); });
    if (grid.table().rowTexts(1024) != topics.publish.rowTexts(1024) || publishOnly.publishRows() != 1024) {
      std::fprintf(stderr, "the paste or the read did not give the whole table\n");
      return 1;
    }
    const double c = timed([&] { key(&grid, Qt::Key_Z); });
    if (!grid.table().cell(1024, pub::Topic).isEmpty()) {
      std::fprintf(stderr, "the undo did not empty the table\n");
      return 1;
    }
    // The undo pairs with a paste of its own, right after it.
    grid.setCurrentCell(1, pub::Topic);
    const double d = timed([&] { key(&grid, Qt::Key_V); });
    QCoreApplication::processEvents();
    if (i == 0) continue;  // the first round warms up fonts and caches
    paste.push_back(a), read.push_back(b), undo.push_back(c), pasteAgain.push_back(d);
  }
  // The shows run as pairs of their own, the pasting grid out of the way (its repaints are not theirs).
  grid.hide();
  QCoreApplication::processEvents();
  for (int i = 0; i < runs + 1; ++i) {
    const double e = showUntilPaint(&topicWindow, topicWindow.ACG_Pub->viewport(), [&] { topicWindow.reject(); });
    const double f = showUntilPaint(&base, base.viewport());
    if (i == 0) continue;
    show.push_back(e), showBase.push_back(f);
  }
  if (!quiet.shown.isEmpty()) {
    std::fprintf(stderr, "unexpected message: %s\n", quiet.shown.first().text.toLocal8Bit().constData());
    return 1;
  }
  std::printf("table editing, %d interleaved pairs each\n", runs);
  report("(a) paste 1024 x 15 from the clipboard vs read file", paste, read, 3);
  report("(b) undo of that paste vs the paste", undo, pasteAgain, 1);
  report("(c) topic window 1024+1024, second show, to paint", show, showBase, 1.3);
  setMessageService(nullptr);
  return 0;
}
