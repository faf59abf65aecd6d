/*
 * Owns a BrokerTestJob and redraws a rich-text result label whenever the job reports a stage or
 * finishes. A click either cancels the running job or asks settingsSource for the values, sets a
 * heading and starts the job; Set_Lang switches the button between its test and cancel wording by
 * asking job_.running(). showResult builds the label from job_.result(): the heading, each stage
 * with its report lines, the running stage with dots, and an overall verdict once the job has
 * stopped. Each redraw emits heightChanged so the owner can call arrange again, which sizes the
 * label for the given width.
 */
#include "broker/ui/broker_test_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "broker/broker_report.h"
#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

namespace {
constexpr int kTextButton = Txt::TestBroker, kTextButtonHint = Txt::ConnectToTheBrokerWith,
              kTextCancel = Txt::CancelTest, kTextCancelHint = Txt::StopTheRunningBrokerTest;
constexpr int kTextWill = Txt::SendTheLastWillAnd, kTextWillHint = Txt::WhenCheckedTheTestConnects,
              kTextTesting = Txt::BrokerPort, kTextPassed = Txt::TheBrokerTestPassed,
              kTextFailed = Txt::TheBrokerTestFailed;
constexpr int kLeft = 8, kRowStep = 28, kFieldHeight = 21, kButtonWidth = 130, kButtonHeight = 24;
}  // namespace

BrokerTestPanel::BrokerTestPanel(const TextTable& texts, QWidget* parent) : QWidget(parent), texts_(texts) {
  setObjectName(QStringLiteral("P_Broker_Test"));
  CB_Broker_Test_Will = new QCheckBox(this);
  CB_Broker_Test_Will->setObjectName(QStringLiteral("CB_Broker_Test_Will"));
  Btn_Test_Broker = new QPushButton(this);
  Btn_Test_Broker->setObjectName(QStringLiteral("Btn_Test_Broker"));
  L_Broker_Test_Result = new QLabel(this);
  L_Broker_Test_Result->setObjectName(QStringLiteral("L_Broker_Test_Result"));
  L_Broker_Test_Result->setWordWrap(true);
  L_Broker_Test_Result->setTextFormat(Qt::RichText);
  L_Broker_Test_Result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  L_Broker_Test_Result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  L_Broker_Test_Result->hide();
  connect(Btn_Test_Broker, &QPushButton::clicked, this, &BrokerTestPanel::Btn_Test_BrokerClick);
  connect(&job_, &BrokerTestJob::stageStarted, this, [this](BrokerStage s) {
    runningStage_ = s;
    showResult();
  });
  connect(&job_, &BrokerTestJob::stageDone, this, [this] { showResult(); });
  // Set_Lang comes first so the button is back to its test wording before the final result is
  // drawn.
  connect(&job_, &BrokerTestJob::finished, this, [this] {
    Set_Lang();
    showResult();
  });
  Set_Lang();
}

void BrokerTestPanel::Set_Lang() {
  const bool running = job_.running();
  Btn_Test_Broker->setText(texts_.at(running ? kTextCancel : kTextButton));
  Btn_Test_Broker->setToolTip(texts_.at(running ? kTextCancelHint : kTextButtonHint));
  CB_Broker_Test_Will->setText(texts_.at(kTextWill));
  CB_Broker_Test_Will->setToolTip(texts_.at(kTextWillHint));
  if (hasResult_) showResult();
}

int BrokerTestPanel::arrange(int w) {
  // The check box fills the first row at the height of a field.
  CB_Broker_Test_Will->setGeometry(kLeft, 0, w - 2 * kLeft, 21);
  // Two rows of the panel's row step; the button is a little taller than a field and rises to
  // end where a field of the row would end.
  int h = kRowStep + kFieldHeight;
  Btn_Test_Broker->setGeometry(kLeft, h - kButtonHeight, kButtonWidth, kButtonHeight);
  if (hasResult_) {
    const int lw = w - 2 * kLeft;
    const int lh = L_Broker_Test_Result->heightForWidth(lw);
    // The word-wrapped label gets the height it needs for this width, 8 pixels below the button,
    // and the panel grows by that much.
    L_Broker_Test_Result->setGeometry(kLeft, h + 8, lw, lh);
    h += 8 + lh;
  }
  resize(w, h);
  return h;
}

void BrokerTestPanel::Btn_Test_BrokerClick() {
  if (job_.running()) {
    job_.cancel();
    return;
  }
  BrokerSettings settings;
  QString error;
  // Without a settingsSource the test runs with the defaults of BrokerSettings; on failure the
  // reason becomes the heading, shown above whatever result the job still holds.
  if (settingsSource && !settingsSource(&settings, &error)) {
    heading_ = error;
    hasResult_ = true;
    showResult();
    return;
  }
  BrokerTestOptions options;
  options.timeoutMs = timeoutMs;
  options.projectMessages = CB_Broker_Test_Will->isChecked();
  // The heading's text takes the host as %1 and the port as %2.
  heading_ = texts_.at(kTextTesting).arg(settings.host, QString::number(settings.port));
  hasResult_ = true;
  runningStage_ = BrokerStage::Resolve;
  job_.start(settings, options);
  // The job is already running here, so the button now reads as Cancel.
  Set_Lang();
}

void BrokerTestPanel::showResult() {
  const auto esc = [](const QString& t) { return t.toHtmlEscaped(); };
  QString html = QStringLiteral("<div>%1</div>").arg(esc(heading_));
  const bool running = job_.running();
  const BrokerTestResult& r = job_.result();
  for (const StageReport& s : r.stages) {
    const bool reached = s.verdict != StageVerdict::Skipped && s.verdict != StageVerdict::NotUsed;
    // While a test runs, the list ends at the first stage after the running one that has not yet
    // been reached (its verdict still Skipped or NotUsed).
    if (running && !reached && s.stage != runningStage_ && s.stage > runningStage_) break;
    // The running stage with no report yet is shown by its name followed by dots, and nothing
    // after it.
    if (running && s.stage == runningStage_ && s.verdict == StageVerdict::Skipped) {
      html += QStringLiteral("<div><b>%1...</b></div>").arg(esc(stageName(texts_, s.stage)));
      break;
    }
    const QStringList lines = reportLines(texts_, s);
    // Failed, timed-out and cancelled stages get a red heading; the other stages are drawn plain.
    const bool bad = s.verdict == StageVerdict::Failed || s.verdict == StageVerdict::TimedOut ||
                     s.verdict == StageVerdict::Cancelled;
    html += QStringLiteral("<div><b%1>%2</b></div>")
                .arg(bad ? QStringLiteral(" style=\"color:#b00000\"") : QString(), esc(lines.front()));
    for (qsizetype i = 1; i < lines.size(); ++i)
      html += QStringLiteral("<div style=\"margin-left:12px\">%1</div>").arg(esc(lines[i]));
  }
  // The overall verdict appears only once the job has stopped.
  if (!running && !r.stages.empty())
    html += QStringLiteral("<div><b>%1</b></div>").arg(esc(texts_.at(r.passed() ? kTextPassed : kTextFailed)));
  L_Broker_Test_Result->setText(html);
  L_Broker_Test_Result->setVisible(hasResult_);
  emit heightChanged();
}

void BrokerTestPanel::reset() {
  // A running test is stopped first; its final signals redraw the label, which the lines below
  // then hide.
  job_.cancel();
  hasResult_ = false;
  heading_.clear();
  L_Broker_Test_Result->hide();
  Set_Lang();
  emit heightChanged();
}

}  // namespace kv
