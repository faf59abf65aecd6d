/*
 * Two dialogs that share the workspace and take their texts from the text table through Set_Lang,
 * which each constructor calls last. TFNew_Project hands the typed name to createProject and
 * closes with OK only when that reports Created; any other result shows an error and keeps the
 * dialog open. TFOpenConf rebuilds its list from listProjects each time it is shown, then
 * preselects the workspace's current project, or else the first row. Name_Conf follows the
 * selection, and OK or a double-click accepts with it.
 */
#include "shell/ui/project_windows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include "common/messages.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "project/workspace.h"

namespace kv {

// ---------------------------------------------------------------------------------------------
// New project

namespace {

// Enter in the name field runs the OK action.
class EnterFilter : public QObject {
 public:
  // The filter is a child of `parent`, so Qt deletes it together with that object.
  EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        onEnter_();
        // Returning true ends the key press here, so neither the line edit nor the dialog handles
        // it as well.
        return true;
      }
    }
    // Every other event, including other keys, goes on as usual.
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> onEnter_;
};

}  // namespace

TFNew_Project::TFNew_Project(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent)
    : DialogFrame(parent), ws_(ws), texts_(texts), messages_(messages) {
  setObjectName(QStringLiteral("TFNew_Project"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(331, 162);
  // Content positions are given in client pixels; the content panel starts below the title.
  Label1 = new QLabel(P_Content);
  Label1->setObjectName(QStringLiteral("Label1"));
  // Each y is written as the window position minus 69, so 70 - 69 puts the label at y = 1 inside
  // P_Content.
  Label1->move(16, 70 - 69);
  E_New_Proj = new QLineEdit(P_Content);
  E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
  E_New_Proj->setGeometry(16, 94 - 69, 297, 21);
  E_New_Proj->installEventFilter(new EnterFilter(this, [this] { Btn_OKClick(); }));
  placeButtons(85, 203);
  // No button is default or auto-default, so Enter reaches OK only through the filter on the name
  // field.
  Btn_OK->setDefault(false);
  Btn_OK->setAutoDefault(false);
  Btn_Cancel->setAutoDefault(false);
  // OK does not close the dialog by itself; Btn_OKClick decides whether to accept.
  connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
  // Called last because it sets texts on the widgets created above.
  Set_Lang();
}

void TFNew_Project::Set_Lang() {
  setWindowTitle(texts_.at(Txt::CreateNewConfiguration_100));
  L_SW_Desc->setText(texts_.at(Txt::CreateNewConfiguration_101));
  // The label is resized to fit its text, whose length changes with the language.
  L_SW_Desc->adjustSize();
  Label1->setText(texts_.at(Txt::NameOfTheNewConfiguration));
  Label1->adjustSize();
  Btn_OK->setText(texts_.at(Txt::OK_103));
  Btn_Cancel->setText(texts_.at(Txt::Cancel_104));
  E_New_Proj->setToolTip(texts_.at(Txt::InsertHereTheNameOf));
  Btn_OK->setToolTip(texts_.at(Txt::ConfirmTheNameOfNew));
  Btn_Cancel->setToolTip(texts_.at(Txt::CancelTheNewConfiguration));
}

void TFNew_Project::showEvent(QShowEvent* e) {
  DialogFrame::showEvent(e);
  // The field is emptied on every show, so a name from an earlier use does not come back.
  E_New_Proj->clear();
  E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
  // No trimming is done here, so leading or trailing blanks reach createProject.
  const QString name = E_New_Proj->text();  // exactly as typed
  QString reason;
  // `reason` is read only for Invalid; an empty reason there brings up the general folder rules.
  switch (createProject(ws_, name, &reason)) {
    case NewProjectResult::Empty: messages_.error(texts_.at(Txt::ErrorNameProjectIsNotValid_107)); break;
    case NewProjectResult::Exists: messages_.error(texts_.at(Txt::ErrorNameProjectIsNotValidBecause)); break;
    case NewProjectResult::Invalid:
      // A name the folder rules refuse gets the rules; a folder the system would not create, its reason.
      messages_.error(texts_.at(Txt::ErrorNameProjectIsNotValid_105) + QStringLiteral("\n\n") +
                      (reason.isEmpty() ? texts_.at(Txt::ANameIsOneFolder) : reason));
      break;
    // Accepting returns at once and skips the refocus below.
    case NewProjectResult::Created: accept(); return;
  }
  // The name stays for correction.
  E_New_Proj->setFocus(Qt::OtherFocusReason);
  // Selecting the whole name lets the next typing replace it.
  E_New_Proj->selectAll();
}

// ---------------------------------------------------------------------------------------------
// Open project

TFOpenConf::TFOpenConf(Workspace& ws, const TextTable& texts, QWidget* parent)
    : DialogFrame(parent), ws_(ws), texts_(texts) {
  setObjectName(QStringLiteral("TFOpenConf"));
  // Unlike the new-project window, this one can be resized, down to 300 by 220.
  resize(377, 351);
  setMinimumSize(300, 220);
  Label1 = new QLabel(P_Content);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(16, 70 - 69);
  ListBox1 = new QListWidget(P_Content);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  // Anchored to all four sides: follows the window's size.
  auto* grid = new QGridLayout(P_Content);
  // The top margin is 94 - 69 = 25, so the list starts below Label1.
  grid->setContentsMargins(16, 94 - 69, 16, 8);
  grid->addWidget(ListBox1, 0, 0);
  // Said in the list's place while there is no project to open.
  L_No_Projects = new QLabel(P_Content);
  L_No_Projects->setObjectName(QStringLiteral("L_No_Projects"));
  L_No_Projects->setWordWrap(true);
  L_No_Projects->setAlignment(Qt::AlignCenter);
  L_No_Projects->setMargin(16);
  L_No_Projects->hide();
  // The label shares cell (0, 0) with the list, so while it is shown it lies over the list.
  grid->addWidget(L_No_Projects, 0, 0);
  anchorButtonsRight();
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Name_Conf = item->text(); });
  // This also follows selection changes made with the keyboard, not only clicks.
  connect(ListBox1, &QListWidget::currentTextChanged, this, [this](const QString& t) { Name_Conf = t; });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  // OK accepts without checking, so Name_Conf can be empty when the list is empty.
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  Set_Lang();
}

void TFOpenConf::Set_Lang() {
  setWindowTitle(texts_.at(Txt::OpenConfiguration_200));
  L_SW_Desc->setText(texts_.at(Txt::OpenAnExistingConfiguration));
  L_SW_Desc->adjustSize();
  Label1->setText(texts_.at(Txt::ListOfAvaliableConfigurations));
  Label1->adjustSize();
  Btn_OK->setText(texts_.at(Txt::OK_203));
  Btn_Cancel->setText(texts_.at(Txt::Cancel_204));
  ListBox1->setToolTip(texts_.at(Txt::SelectFromThisListThe));
  // The "New Configuration" text fills the %1 placeholder of the message.
  L_No_Projects->setText(texts_.at(Txt::ThereIsNoConfigurationYet).arg(texts_.at(Txt::NewConfiguration)));
  Btn_OK->setToolTip(texts_.at(Txt::OpenTheSelectedConfiguration));
  Btn_Cancel->setToolTip(texts_.at(Txt::CancelOpenOfConfiguration));
}

void TFOpenConf::Load_Existing_Configuration() {
  ListBox1->clear();
  ListBox1->addItems(listProjects(ws_));
  // The label is shown only while the list has no project.
  L_No_Projects->setVisible(ListBox1->count() == 0);
}

void TFOpenConf::Search_Open_Conf() {
  Name_Conf.clear();
  // The match ignores letter case: a workspace project "plant" selects the list item "Plant".
  const QString wanted = ws_.Project_Name.toUpper();
  int found = -1;
  for (int i = 0; i < ListBox1->count() && found < 0; ++i)
    if (ListBox1->item(i)->text().toUpper() == wanted && !wanted.isEmpty()) found = i;
  // When nothing matches, the first row is chosen; an empty list leaves Name_Conf empty.
  if (found < 0 && ListBox1->count() > 0) found = 0;
  if (found >= 0) {
    ListBox1->setCurrentRow(found);
    Name_Conf = ListBox1->item(found)->text();
  }
}

void TFOpenConf::showEvent(QShowEvent* e) {
  // The list is filled and selected before the base showEvent, and focus is given after it.
  Load_Existing_Configuration();
  Search_Open_Conf();
  DialogFrame::showEvent(e);
  ListBox1->setFocus();
}

}  // namespace kv
