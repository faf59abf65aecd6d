#pragma once
// "Set MQTT Topics": the publish and subscribe tables of MQTT_Set_Topic.xml.
#include <functional>

#include "compiler/array_links.h"
#include "tables/topic_table.h"
#include "tables/ui/table_window.h"

class QCheckBox;
class QLabel;
class QTimer;
class QTabWidget;

namespace kv {

class TFTopicTemplate;

class TFMQTT_Set_Topic : public TableWindow {
  Q_OBJECT
 public:
  TFMQTT_Set_Topic(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent = nullptr);
  void Set_Lang() override;
  void FormShow() override;
  bool Controllo_dati();

  // The template editor the window opens (created on first use when none is given).
  void setTemplateEditor(TFTopicTemplate* editor) { templateEditor_ = editor; }
  TFTopicTemplate* templateEditor();
  // Opens the template editor on one cell; on OK the cell takes its text.
  void Show_Form_Topic(TableGrid* grid, int row, int column);
  // How the template editor is shown modally; tests replace it.
  std::function<int(QDialog*)> execModal;

  // The tables the two grids show.
  TopicTables& tables() { return tables_; }

  int Working_Mode = 1;
  bool Do_Copy_Pub = false;
  bool Do_Copy_Sub = false;

  QTabWidget* PC_Topic = nullptr;
  QWidget* TS_Pub = nullptr;
  QWidget* TS_Sub = nullptr;
  TableGrid* ACG_Pub = nullptr;
  TableGrid* ACG_Sub = nullptr;
  QCheckBox* CB_Allow_CR_LF = nullptr;
  // How much of the converter's MQTT area the project uses with the tables as they stand.
  QLabel* L_MQTT_Area = nullptr;
  // Works the figure out again now (it follows edits by itself after a short pause).
  void updateAreaUsage();

 protected:
  QList<TableGrid*> grids() const override;
  TableGrid* currentGrid() const override;
  bool copyFlag(TableGrid* grid) const override;
  void setCopied(TableGrid* grid) override;
  bool runChecks() override { return Controllo_dati(); }
  QString filePath() const override;
  ProjectFileKind fileKind() const override { return ProjectFileKind::Topics; }
  QByteArray fileBytes() override;
  bool confirmRowsLeftOut() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ACG_MQTT_DblClickCell(TableGrid* grid);
  int templateColumn(TableGrid* grid) const;

  // A project file as the window last read it: shown again without reading it when its bytes
  // on disk are still these.
  struct FileSeen {
    QString path;
    bool read = false, exists = false;
    QByteArray bytes;
    // True (and the record updated) when the file at `path` is not what was seen.
    bool changed(const QString& path);
  };
  // The frame files the two computed columns follow, read again when they changed.
  bool readFrameFiles();

  TopicTables tables_;
  FileSeen topicFile_, parGenFile_, receiveFile_, sendFile_;
  bool allowCrLfRead_ = false;
  quint64 pubChanges_ = 0, subChanges_ = 0;  // the grids' change counts after the last load
  bool positions_ = false;                   // the project has a parameter file: topics have places
  std::vector<FrameBytes> receiveBytes_, sendBytes_;
  struct FileRows {
    quint64 changes = 0;
    int rows = -1;
  };
  FileRows pubRows_, subRows_;
  QTimer* areaTimer_ = nullptr;
  TFTopicTemplate* templateEditor_ = nullptr;
};

}  // namespace kv
