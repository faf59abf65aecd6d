/*
 * Runs the options dialog with three tabs: a paged chooser of language files, the internet and
 * update switches with a manual version check, and two table settings. FormShow copies the
 * workspace values into the boxes and Language_In_Use on every show. LangClick replaces the shared
 * text table at once but keeps the new language name in Language_In_Use. Btn_OKClick alone writes
 * the values back to the workspace. The state of the check lives in checkResult_: showCheckResult
 * renders it, and Update_CheckBox reads it to keep the check button disabled while a check runs.
 */
#include "shell/ui/options_window.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

#include "common/messages.h"
#include "common/ui/tab_pages.h"
#include "text/language.h"
#include "text/language_list.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "shell/version_check.h"
#include "project/workspace.h"

namespace kv {

namespace {

// Flags larger than this are scaled down to fit; smaller ones keep their size.
constexpr int kFlagSize = 48;

// Positions of the six slots on the language page: picture, then name.
constexpr QPoint kFlagPos[6] = {{24, 40}, {26, 94}, {24, 148}, {254, 40}, {254, 94}, {254, 148}};
constexpr QPoint kNamePos[6] = {{80, 56}, {80, 110}, {80, 164}, {310, 56}, {310, 110}, {310, 164}};

// Both parts are escaped, so an '&' or quote in the address or the text cannot break the anchor;
// "a&b" becomes "a&amp;b".
QString link(const QString& url, const QString& text) {
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace

TFSoftOptions::TFSoftOptions(Workspace& ws, TextTable& texts, MessageService& messages, QWidget* parent)
    : DialogFrame(parent), ws_(ws), texts_(texts), messages_(messages) {
  setObjectName(QStringLiteral("TFSoftOptions"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(509, 373);
  openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };

  PC_Options = new look::TabPages(P_Content);
  PC_Options->setObjectName(QStringLiteral("PC_Options"));
  // The tabs fill the dialog's width and 373 - 69 - 40 = 264 pixels of its height.
  PC_Options->setGeometry(0, 0, 509, 373 - 69 - 40);
  buildLanguagePage();
  buildConnectionPage();
  buildSettingsPage();
  // Toggling any of the four boxes reruns Update_CheckBox, so the update box and the check button
  // follow the internet box at once.
  for (QCheckBox* cb : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
    connect(cb, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
  connectVersionCheck();

  placeButtons(16, 134);
  connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);

  // FormShow switches to the language page on every show.
  PC_Options->setCurrentWidget(TS_Con_Options);
  Set_Lang();
}

void TFSoftOptions::buildLanguagePage() {
  TS_Language = new QWidget;
  TS_Language->setObjectName(QStringLiteral("TS_Language"));
  PC_Options->addTab(TS_Language, QString());
  L_Sel_Lang = new QLabel(TS_Language);
  L_Sel_Lang->setObjectName(QStringLiteral("L_Sel_Lang"));
  L_Sel_Lang->setTextFormat(Qt::PlainText);
  L_Sel_Lang->move(12, 11);
  for (int k = 0; k < 6; ++k) {
    I_L[k] = new QLabel(TS_Language);
    // Slots are named 1 to 6. Each picture and name gets the event filter, which turns a left
    // click on slot k into LangClick(k + 1).
    I_L[k]->setObjectName(QStringLiteral("I_L%1").arg(k + 1));
    I_L[k]->setGeometry(QRect(kFlagPos[k], QSize(kFlagSize, kFlagSize)));
    I_L[k]->setAlignment(Qt::AlignCenter);
    L_L[k] = new QLabel(TS_Language);
    L_L[k]->setObjectName(QStringLiteral("L_L%1").arg(k + 1));
    L_L[k]->setTextFormat(Qt::PlainText);  // a file name is shown as it stands
    L_L[k]->move(kNamePos[k]);
    for (QLabel* l : {I_L[k], L_L[k]}) {
      l->setCursor(Qt::PointingHandCursor);
      l->installEventFilter(this);
    }
  }
  L_No_Lang = new QLabel(TS_Language);
  L_No_Lang->setObjectName(QStringLiteral("L_No_Lang"));
  L_No_Lang->setGeometry(24, 56, 460, 40);
  L_No_Lang->setWordWrap(true);
  L_No_Lang->hide();
  Btn_Prev = new QPushButton(TS_Language);
  Btn_Prev->setObjectName(QStringLiteral("Btn_Prev"));
  Btn_Prev->setGeometry(12, 204, 110, 28);
  Btn_Next = new QPushButton(TS_Language);
  Btn_Next->setObjectName(QStringLiteral("Btn_Next"));
  Btn_Next->setGeometry(379, 205, 110, 28);
  // Both buttons share one handler, which tells them apart by the pointer it is given.
  for (QPushButton* b : {Btn_Prev, Btn_Next}) connect(b, &QPushButton::clicked, this, [this, b] { Btn_NextClick(b); });
  L_Page_Lang = new QLabel(TS_Language);
  L_Page_Lang->setObjectName(QStringLiteral("L_Page_Lang"));
  L_Page_Lang->move(220, 212);
}

void TFSoftOptions::buildConnectionPage() {
  TS_Con_Options = new QWidget;
  TS_Con_Options->setObjectName(QStringLiteral("TS_Con_Options"));
  PC_Options->addTab(TS_Con_Options, QString());
  CB_En_Con = new QCheckBox(TS_Con_Options);
  CB_En_Con->setObjectName(QStringLiteral("CB_En_Con"));
  CB_En_Con->move(12, 16);
  CB_Update = new QCheckBox(TS_Con_Options);
  CB_Update->setObjectName(QStringLiteral("CB_Update"));
  CB_Update->move(36, 47);
  Btn_Check_Update = new QPushButton(TS_Con_Options);
  Btn_Check_Update->setObjectName(QStringLiteral("Btn_Check_Update"));
  Btn_Check_Update->setGeometry(36, 78, 204, 28);
  connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
  LL_Check_Update = new QLabel(TS_Con_Options);
  LL_Check_Update->setObjectName(QStringLiteral("LL_Check_Update"));
  LL_Check_Update->move(40, 120);
  LL_Check_Update->setWordWrap(true);
  LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // Qt does not open links itself; linkActivated goes to openUrl, so tests can catch the address.
  LL_Check_Update->setOpenExternalLinks(false);
  connect(LL_Check_Update, &QLabel::linkActivated, this, [this](const QString& url) { openUrl(url); });
  LL_Check_Update->hide();
}

void TFSoftOptions::buildSettingsPage() {
  TS_Soft_Settings = new QWidget;
  TS_Soft_Settings->setObjectName(QStringLiteral("TS_Soft_Settings"));
  PC_Options->addTab(TS_Soft_Settings, QString());
  CB_Soft_Set_Jump_Table = new QCheckBox(TS_Soft_Settings);
  CB_Soft_Set_Jump_Table->setObjectName(QStringLiteral("CB_Soft_Set_Jump_Table"));
  CB_Soft_Set_Jump_Table->move(12, 16);
  CB_DoubleClick_Auto_Size = new QCheckBox(TS_Soft_Settings);
  CB_DoubleClick_Auto_Size->setObjectName(QStringLiteral("CB_DoubleClick_Auto_Size"));
  CB_DoubleClick_Auto_Size->move(12, 39);
}

// The manual check's answer shows on the connection page.
void TFSoftOptions::connectVersionCheck() {
  Version_Check = new VersionCheck(this);
  connect(Version_Check, &VersionCheck::finished, this, [this](bool newer) {
    // Three outcomes: newer gives Newer, not newer with an answer gives NotNewer, and no answer
    // gives Unreachable. Update_CheckBox then enables the button again, since checkResult_ is no
    // longer Running.
    checkResult_ = newer                       ? CheckResult::Newer
                   : Version_Check->answered() ? CheckResult::NotNewer
                                               : CheckResult::Unreachable;
    showCheckResult();
    Update_CheckBox();
  });
}

// Runs from the constructor, and after a language change when no Change_Language hook is set.
void TFSoftOptions::Set_Lang() {
  setWindowTitle(texts_.at(Txt::SoftwareOptions_300));
  L_SW_Desc->setText(texts_.at(Txt::SoftwareOptions_301));
  L_SW_Desc->adjustSize();
  PC_Options->setTabText(PC_Options->indexOf(TS_Language), texts_.at(Txt::Language));
  PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), texts_.at(Txt::ConnectionOptions));
  PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), texts_.at(Txt::SoftwareSettings));
  Btn_Prev->setText(texts_.at(Txt::Previous));
  Btn_Next->setText(texts_.at(Txt::Next));
  CB_En_Con->setText(texts_.at(Txt::EnableInternetConnection));
  CB_En_Con->adjustSize();
  CB_Update->setText(texts_.at(Txt::CheckSoftwareUpdateAtStart));
  CB_Update->adjustSize();
  Btn_Check_Update->setText(texts_.at(Txt::CheckAvailableUpdate));
  Btn_OK->setText(texts_.at(Txt::OK_312));
  Btn_Cancel->setText(texts_.at(Txt::Cancel_313));
  CB_Soft_Set_Jump_Table->setText(texts_.at(Txt::JumpIntoNextFieldIn));
  CB_Soft_Set_Jump_Table->adjustSize();
  CB_DoubleClick_Auto_Size->setText(texts_.at(Txt::EnableAutoSizeOfTable));
  CB_DoubleClick_Auto_Size->adjustSize();
  for (int k = 0; k < 6; ++k) {
    I_L[k]->setToolTip(texts_.at(Txt::ClickTheFlagOrThe));
    L_L[k]->setToolTip(texts_.at(Txt::ClickTheFlagOrThe));
  }
  L_No_Lang->setText(texts_.at(Txt::NoLanguageFileLngWas));
  // The page label and the chosen language keep showing the page and language on show.
  showPageLabels();
  showCheckResult();
}

void TFSoftOptions::showPageLabels() {
  // Shows "Page" with Show_Page and the page count from languagePage, plus the name in
  // Language_In_Use, which may differ from the workspace's language until OK.
  const LanguagePage p = languagePage(int(SL_Languages.size()), Show_Page);
  L_Sel_Lang->setText(texts_.at(Txt::SelectedLanguage) + Language_In_Use);
  L_Sel_Lang->adjustSize();
  // Without any language the label reads page 1 of 1.
  L_Page_Lang->setText(texts_.at(Txt::Page) + QString::number(Show_Page) + texts_.at(Txt::PageSlash) +
                       QString::number(std::max(1, p.pageCount)));
  L_Page_Lang->adjustSize();
}

void TFSoftOptions::showCheckResult() {
  switch (checkResult_) {
    case CheckResult::None: LL_Check_Update->clear(); break;
    case CheckResult::Running:
      // Every message except the link is plain text, so a translation containing '<' is shown as
      // it stands.
      LL_Check_Update->setTextFormat(Qt::PlainText);
      LL_Check_Update->setText(texts_.at(Txt::AskingTheMakerSWeb));
      break;
    case CheckResult::Newer:
      LL_Check_Update->setTextFormat(Qt::RichText);
      LL_Check_Update->setText(
          link(downloadPageUrl(Version_Check->server), texts_.at(Txt::NewVersionAvailableClickHere_314)));
      break;
    case CheckResult::NotNewer:
      LL_Check_Update->setTextFormat(Qt::PlainText);
      LL_Check_Update->setText(texts_.at(Txt::NoUpdateAvailable));
      break;
    case CheckResult::Unreachable:
      LL_Check_Update->setTextFormat(Qt::PlainText);
      LL_Check_Update->setText(texts_.at(Txt::TheUpdateServerCouldNot));
      break;
  }
  // Within the page, on as many lines as the text needs.
  constexpr int kResultWidth = 420;
  // With word wrap, heightForWidth gives the height the text needs at 420 pixels wide.
  LL_Check_Update->resize(kResultWidth, LL_Check_Update->heightForWidth(kResultWidth));
}

void TFSoftOptions::showEvent(QShowEvent* e) {
  FormShow();
  DialogFrame::showEvent(e);
}

void TFSoftOptions::FormShow() {
  Language_In_Use = ws_.Language_Name;
  // The language folder is listed again on every show, so files added while the program runs
  // appear, and the chooser starts on page 1.
  Create_Lang_List();
  Update_CheckBox();
  // A check left over from an earlier showing is stopped and its result forgotten.
  Version_Check->cancel();
  checkResult_ = CheckResult::None;
  LL_Check_Update->hide();
  PC_Options->setCurrentWidget(TS_Language);
  CB_En_Con->setChecked(ws_.enable_internet);
  CB_Update->setChecked(ws_.enable_update);
  CB_Soft_Set_Jump_Table->setChecked(ws_.enable_jump_field_tables);
  CB_DoubleClick_Auto_Size->setChecked(ws_.Double_Click_Auto_Size);
  // setChecked emits toggled only when a box's state changes, so this call also covers a showing
  // in which no box changed.
  Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
  SL_Languages = listLanguageFiles(ws_.Language_Path);
  Show_Page = 1;
  Update_Lang_Page(1);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
  // languagePage gives the first file's index, how many slots to fill and which page buttons to
  // show. The empty-list message shows only when the folder holds no language file.
  const LanguagePage p = languagePage(int(SL_Languages.size()), Num_Page);
  showPageLabels();
  Btn_Prev->setVisible(p.prevVisible);
  Btn_Next->setVisible(p.nextVisible);
  L_No_Lang->setVisible(SL_Languages.isEmpty());
  for (int k = 0; k < 6; ++k) {
    const bool shown = k < p.shown;
    L_L[k]->setVisible(shown);
    if (!shown) {
      I_L[k]->hide();
      continue;
    }
    // The shown name is the file name without its last four characters: "Deutsch.lng" shows as
    // "Deutsch".
    const QString name = SL_Languages[p.first + k].chopped(4);
    L_L[k]->setText(name);
    L_L[k]->adjustSize();
    // The language's own flag, else the default flag, else no picture. A file that is not a
    // picture counts as missing.
    QPixmap flag;
    // Tries "<name>.bmp" first, then DefaultFlag.bmp; the first that is a file and loads as a
    // picture wins. When neither does, the flag label is hidden.
    for (const QString& file : {name + QStringLiteral(".bmp"), QStringLiteral("DefaultFlag.bmp")}) {
      const QString path = ws_.Language_Path + u'/' + file;
      if (QFileInfo(path).isFile() && flag.load(path)) break;
    }
    // Shrinks only, keeping the proportions: a 64 by 32 flag becomes 48 by 24, while a 32 by 24
    // flag stays as it is.
    if (!flag.isNull() && (flag.width() > kFlagSize || flag.height() > kFlagSize))
      flag = flag.scaled(kFlagSize, kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    I_L[k]->setPixmap(flag);
    I_L[k]->setVisible(!flag.isNull());
  }
}

void TFSoftOptions::Btn_NextClick(QPushButton* button) {
  const LanguagePage p = languagePage(int(SL_Languages.size()), Show_Page);
  // Next moves only while a later page exists, and Prev only above page 1. The page is redrawn
  // even when it did not change.
  if (button == Btn_Next && p.pageCount >= Show_Page + 1) ++Show_Page;
  if (button == Btn_Prev && Show_Page - 1 > 0) --Show_Page;
  Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
  // Slot 3 on page 2 gives index kLanguageSlots + 2. An out-of-range slot, or an index past the
  // end of the list, does nothing.
  const int index = kLanguageSlots * (Show_Page - 1) + slot - 1;
  if (slot < 1 || slot > kLanguageSlots || index >= SL_Languages.size()) return;
  const QString name = SL_Languages[index].chopped(4);
  if (!messages_.question(texts_.at(Txt::DoYouWantToChange) + Language_In_Use + texts_.at(Txt::To) + name +
                          texts_.at(Txt::QuestionMark)))
    return;

  // The table is built aside, so a file that cannot be read changes nothing; the workspace's
  // language itself changes on OK only.
  Workspace probe = ws_;
  probe.Language_Name = name;
  TextTable table;
  QString error;
  if (!Load_Language(probe, table, &error)) {
    messages_.error(error);
    return;
  }
  // texts_ is the shared table, so from here on everything reading it gets the new language. The
  // Change_Language hook, when set, takes the place of relabelling this window alone.
  texts_ = table;
  Language_In_Use = probe.Language_Name;  // "English" when the file vanished meanwhile
  if (Change_Language) Change_Language();
  else Set_Lang();
  showPageLabels();
}

void TFSoftOptions::Update_CheckBox() {
  // Turning the internet box off disables the update box but keeps its tick, which OK stores as it
  // is.
  CB_Update->setEnabled(CB_En_Con->isChecked());
  Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked() &&
                               checkResult_ != CheckResult::Running);
}

void TFSoftOptions::Btn_Check_UpdateClick() {
  // A second click while a check runs starts nothing. Otherwise the label shows the waiting text
  // and the button is disabled before the check starts.
  if (Version_Check->running()) return;
  checkResult_ = CheckResult::Running;
  showCheckResult();
  LL_Check_Update->show();
  Update_CheckBox();
  Version_Check->Check_Version();
}

void TFSoftOptions::Btn_OKClick() {
  ws_.Language_Name = Language_In_Use;
  ws_.enable_internet = CB_En_Con->isChecked();
  ws_.enable_update = CB_Update->isChecked();
  ws_.enable_jump_field_tables = CB_Soft_Set_Jump_Table->isChecked();
  ws_.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
  // The main window writes the settings and sets its timer after OK.
  accept();
}

void TFSoftOptions::done(int result) {
  // A check still running when the window closes has nobody to tell.
  Version_Check->cancel();
  // Resetting Running means the check button is not held disabled when the box is shown again.
  if (checkResult_ == CheckResult::Running) checkResult_ = CheckResult::None;
  DialogFrame::done(result);
}

bool TFSoftOptions::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    // Hidden slots receive no clicks, and LangClick checks the index again besides.
    for (int k = 0; k < 6; ++k) {
      if (o == I_L[k] || o == L_L[k]) {
        LangClick(k + 1);
        return true;
      }
    }
  }
  return DialogFrame::eventFilter(o, e);
}

}  // namespace kv
