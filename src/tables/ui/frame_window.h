#pragma once
// The J1939 frame windows (receive and send): one table, one copy flag.
#include <functional>
#include <optional>

#include "project/workspace.h"
#include "tables/ui/table_window.h"

namespace kv {

class Table;
struct TableLayout;

class FrameWindow : public TableWindow {
  Q_OBJECT
 public:
  TableGrid* sga = nullptr;
  bool Do_Copy = false;

  void FormShow() override;
  void Set_Lang() override;
  bool Controllo_Dati();

 protected:
  struct Config {
    const char* objectName;
    const TableLayout* layout;
    int textBase;    // caption; description and the button texts follow
    int deleteText;  // "Are you sure to delete the Row number "
    QSize clientSize;
    std::vector<int> columnWidths;  // columns 1..C-1
    QString Workspace::*file;
    std::function<LoadReport(const QString&, Table&)> read;
    ProjectFileKind kind;
    std::function<QByteArray(const Table&)> serialize;
    std::function<std::optional<CheckFailure>(const Table&)> check;
    std::function<int(const Table&)> savedRows;  // the rows the file holds
    int endColumn;                               // the cell whose emptiness ends them
    // The read-only column of the array bytes each row takes: header, hint, width, text.
    int bytesHeader, bytesHint, bytesWidth;
    std::function<QString(const Table&, int)> bytes;
    // The hint of a row: the name of its parameter group.
    std::function<QString(const Table&, int)> rowHint;
  };
  FrameWindow(Workspace& ws, const TextTable& texts, MessageService& messages, Config config, QWidget* parent);

  QList<TableGrid*> grids() const override;
  TableGrid* currentGrid() const override { return sga; }
  bool copyFlag(TableGrid*) const override { return Do_Copy; }
  void setCopied(TableGrid*) override { Do_Copy = true; }
  bool runChecks() override { return Controllo_Dati(); }
  QString filePath() const override;
  ProjectFileKind fileKind() const override { return config_.kind; }
  QByteArray fileBytes() override;
  bool confirmRowsLeftOut() override;

 private:
  Config config_;
  bool columnsFitted_ = false;
};

}  // namespace kv
