#pragma once
// What the three table windows share: the row buttons, the load-check-save cycle, the messages.
#include "common/check_failure.h"
#include "common/file_stamp.h"
#include "common/ui/dialog_frame.h"
#include "tables/table.h"
#include "project/project_files.h"
#include "tables/table_file.h"

class QPushButton;

namespace kv {

class MessageService;
class TextTable;
struct Workspace;
class TableGrid;

class TableWindow : public DialogFrame {
  Q_OBJECT
 public:
  QPushButton* Btn_DelRow = nullptr;
  QPushButton* Btn_InsRow = nullptr;
  QPushButton* Btn_CopyRow = nullptr;
  QPushButton* Btn_PasteRow = nullptr;

  // The workspace whose project and switches the window uses.
  Workspace& ws() const { return ws_; }

  // Empties the table(s), loads the project file and clears the copy flags. Runs on every show.
  virtual void FormShow() = 0;
  // The next show puts the cursor on `row` (from 1) of the window's grid number `grid` (0 for
  // the first), bringing its page to the front.
  void selectRowOnShow(int grid, int row) {
    pendingGrid_ = grid;
    pendingRow_ = row;
  }
  // What the last show could not read, empty when the file was read whole or did not exist.
  QString loadProblem() const { return load_.problem; }

  void Btn_OKClick();
  void Btn_DelRowClick();
  void Btn_InsRowClick();
  void Btn_CopyRowClick();
  void Btn_PasteRowClick();

 protected:
  // `textBase`: the window's caption; then its description, six button captions and six button
  // hints follow (OK, Cancel, Delete Row, Insert Row, Copy Row, Paste Row).
  TableWindow(Workspace& ws, const TextTable& texts, MessageService& messages, int textBase, int deleteText,
              QWidget* parent);

  virtual QList<TableGrid*> grids() const = 0;
  virtual TableGrid* currentGrid() const = 0;
  virtual bool copyFlag(TableGrid* grid) const = 0;
  virtual void setCopied(TableGrid* grid) = 0;
  // The window's check routine: true when every row passes, otherwise its one message is shown.
  virtual bool runChecks() = 0;
  virtual QString filePath() const = 0;
  // Asks before rows that hold data but lie below the end of a table are left out of the file;
  // false when the user wants to keep editing.
  virtual bool confirmRowsLeftOut() = 0;
  bool confirmRowsLeftOut(const QString& tableName, const Table& table, int savedRows, int keyColumn);
  virtual ProjectFileKind fileKind() const = 0;
  // The file as OK would write it.
  virtual QByteArray fileBytes() = 0;
  // The project's files, with this window's file at filePath().
  ProjectFiles projectFiles() const;

  // Shows a check failure and moves the grid to the failing cell.
  void showFailure(TableGrid* grid, const CheckFailure& f);
  // After a message: the keyboard goes back to `grid` (the current grid when null).
  void backToGrid(TableGrid* grid = nullptr);
  void setLoadReport(const LoadReport& report) { load_ = report; }
  // Notes what the file holds now; called by each window right before it reads the file.
  void takeFileStamp() { stamp_ = FileStamp::of(filePath()); }
  // Caption, description and the texts of the six buttons.
  void setFrameTexts();
  // Gives a grid its header texts and hints from the text table.
  void setGridTexts(TableGrid* grid) const;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // True when the first show gave the grids the column widths of the last run.
  bool columnsRestored() const { return columnsRestored_; }

  // The table the window's texts come from and the service that shows its messages.
  const TextTable& texts_;
  MessageService& messages_;

 private:
  // The window's size and column widths: taken from the workspace at the first show, given back
  // to it each time the window closes (the settings file keeps them between runs).
  void restoreLook();
  void rememberLook();

  int textBase_, deleteText_;
  Workspace& ws_;
  LoadReport load_;
  FileStamp stamp_;
  int pendingGrid_ = -1, pendingRow_ = 0;
  bool lookRestored_ = false, columnsRestored_ = false;
};

}  // namespace kv
