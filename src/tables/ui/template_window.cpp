/*
 * An editor for the text of one template cell, with a read-only keyword list under it in a
 * vertical splitter. The constructor builds the layout in the frame's content panel, connects OK
 * to accept, sets the texts and fills the keyword grid with one empty row. Each show that the
 * program asks for runs FormShow, which picks the caption and description by TopicTemplate and
 * resets the keyword grid. Callers pass the cell text in through setTemplateText and take it out
 * through templateText, which convert line breaks between CR LF and the editor's plain newlines.
 */
#include "tables/ui/template_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

TFTopicTemplate::TFTopicTemplate(const TextTable& texts, QWidget* parent) : DialogFrame(parent), texts_(texts) {
  setObjectName(QStringLiteral("TFTopicTemplate"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  Splitter = new QSplitter(Qt::Vertical, P_Content);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  RE_TopicTemplate = new QPlainTextEdit(Splitter);
  RE_TopicTemplate->setObjectName(QStringLiteral("RE_TopicTemplate"));
  // With this off, Tab types a tab character into the template instead of moving the focus on.
  RE_TopicTemplate->setTabChangesFocus(false);

  auto* keywords = new QWidget(Splitter);
  keywords->setObjectName(QStringLiteral("P_Keywords"));
  auto* kb = new QVBoxLayout(keywords);
  kb->setContentsMargins(0, 4, 0, 0);
  L_Keywords = new QLabel(keywords);
  L_Keywords->setObjectName(QStringLiteral("L_Keywords"));
  ASG_Keywords = new QTableWidget(1, 2, keywords);
  ASG_Keywords->setObjectName(QStringLiteral("ASG_Keywords"));
  ASG_Keywords->verticalHeader()->hide();
  ASG_Keywords->horizontalHeader()->setStretchLastSection(true);
  ASG_Keywords->setColumnWidth(0, 160);
  kb->addWidget(L_Keywords);
  kb->addWidget(ASG_Keywords);
  // Extra height is shared three to one, so the text box grows three times as fast as the keyword
  // panel.
  Splitter->setStretchFactor(0, 3);
  Splitter->setStretchFactor(1, 1);

  auto* box = new QVBoxLayout(P_Content);
  box->setContentsMargins(8, 8, 8, 4);
  box->addWidget(Splitter);

  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  // Neither button becomes the dialog's default button on taking focus.
  Btn_OK->setAutoDefault(false);
  Btn_Cancel->setAutoDefault(false);
  resize(635, 396);
  Set_Lang();
  // Called with no lists, so the grid starts with a single empty row.
  Laod_Keywords();
}

void TFTopicTemplate::Set_Lang() {
  setWindowTitle(texts_.at(Txt::SetTopic_1700));
  L_SW_Desc->setText(texts_.at(Txt::SetTopic_1702));
  L_SW_Desc->adjustSize();
  L_Keywords->setText(texts_.at(Txt::ListOfKeywords));
  ASG_Keywords->setHorizontalHeaderLabels({texts_.at(Txt::Keyword), texts_.at(Txt::DescriptionOfKeyword)});
  Btn_OK->setText(texts_.at(Txt::OK_1707));
  Btn_Cancel->setText(texts_.at(Txt::Cancel_1708));
}

void TFTopicTemplate::Laod_Keywords(const QStringList& keywords, const QStringList& descriptions) {
  // Only pairs are shown: with 3 keywords and 2 descriptions, n is 2 and the third keyword is
  // dropped.
  const int n = int(std::min(keywords.size(), descriptions.size()));
  ASG_Keywords->clearContents();
  // At least one row, so with no keywords the grid still shows one blank row for typing.
  ASG_Keywords->setRowCount(std::max(n, 1));
  for (int r = 0; r < std::max(n, 1); ++r) {
    auto* key = new QTableWidgetItem(r < n ? keywords[r] : QString());
    auto* desc = new QTableWidgetItem(r < n ? descriptions[r] : QString());
    // Only the description column is locked; the keyword cell stays editable.
    desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
    ASG_Keywords->setItem(r, 0, key);
    ASG_Keywords->setItem(r, 1, desc);
  }
}

void TFTopicTemplate::FormShow() {
  // Chosen again on every show because the caller sets TopicTemplate between shows, while Set_Lang
  // always uses the topic texts.
  setWindowTitle(texts_.at(TopicTemplate ? Txt::SetTemplate_1701 : Txt::SetTopic_1700));
  L_SW_Desc->setText(texts_.at(TopicTemplate ? Txt::SetTemplate_1703 : Txt::SetTopic_1702));
  L_SW_Desc->adjustSize();
  // Any keywords given before the show are replaced by one empty row.
  Laod_Keywords();
  RE_TopicTemplate->setFocus();
}

void TFTopicTemplate::showEvent(QShowEvent* event) {
  DialogFrame::showEvent(event);
  // Spontaneous shows, such as a restore by the window system, skip FormShow so the text being
  // edited is kept.
  if (!event->spontaneous()) FormShow();
}

QString TFTopicTemplate::templateText() const {
  QString text = RE_TopicTemplate->toPlainText();
  // "a\nb" comes back as "a\r\nb".
  text.replace(u'\n', QStringLiteral("\r\n"));
  return text;
}

void TFTopicTemplate::setTemplateText(const QString& text) {
  QString plain = text;
  // CR LF is turned first, then any lone CR; "a\r\nb\rc" becomes "a\nb\nc", while the other order
  // would make each CR LF two line breaks.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(u'\r', u'\n');
  RE_TopicTemplate->setPlainText(plain);
}

}  // namespace kv
