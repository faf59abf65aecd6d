/*
 * Builds the frame that dialogs share: a white title panel with the software code and a
 * description label, a content panel, and a button panel with OK and Cancel. All geometry is set
 * in layOut(), which runs on each resize and after each change to button placement. The panels
 * therefore always span the width, and the content takes the height left between the two fixed
 * bands. Cancel is wired to reject(); OK is not connected here.
 */
#include "common/ui/dialog_frame.h"

#include <QLabel>
#include <QPushButton>

#include "common/ui/look.h"
#include "text/build_info.h"

namespace kv {

namespace {
constexpr int kTitleHeight = 69;
constexpr int kButtonsHeight = 40;
}  // namespace

DialogFrame::DialogFrame(QWidget* parent) : QDialog(parent) {
  look::applyWindowLook(this);
  P_Title = new QWidget(this);
  P_Title->setObjectName(QStringLiteral("P_Title"));
  P_Title->setAutoFillBackground(true);
  QPalette tp = P_Title->palette();
  tp.setColor(QPalette::Window, Qt::white);
  P_Title->setPalette(tp);

  L_SW_Code = new QLabel(SW_Code, P_Title);
  L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
  look::styleGreyLabel(L_SW_Code, 32, false);
  L_SW_Code->move(16, 4);
  // The code label keeps its text's natural size; only the description is stretched, in layOut().
  L_SW_Code->adjustSize();

  L_SW_Desc = new QLabel(P_Title);
  L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
  look::styleGreyLabel(L_SW_Desc, 11, true);
  L_SW_Desc->move(16, 46);

  P_Content = new QWidget(this);
  P_Content->setObjectName(QStringLiteral("P_Content"));

  P_Buttons = new QWidget(this);
  P_Buttons->setObjectName(QStringLiteral("P_Buttons"));
  Btn_OK = new QPushButton(P_Buttons);
  Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
  Btn_OK->setFixedSize(110, 28);
  Btn_Cancel = new QPushButton(P_Buttons);
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  Btn_Cancel->setFixedSize(110, 28);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Anchoring to the right with the default margins is the starting state; placeButtons() switches
  // to fixed positions.
  anchorButtonsRight();
}

void DialogFrame::placeButtons(int okLeft, int cancelLeft) {
  okLeft_ = okLeft;
  cancelLeft_ = cancelLeft;
  anchorRight_ = false;
  layOut();
}

void DialogFrame::anchorButtonsRight(int rightMargin, int gap) {
  anchorRight_ = true;
  rightMargin_ = rightMargin;
  gap_ = gap;
  layOut();
}

void DialogFrame::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Lays out again on every resize, so anchored buttons follow the right edge.
  layOut();
}

void DialogFrame::layOut() {
  const int w = width(), h = height();
  P_Title->setGeometry(0, 0, w, kTitleHeight);
  // The description takes the panel's whole width, so any later text (another language) fits
  // without being measured again.
  L_SW_Desc->setGeometry(16, 46, std::max(0, w - 32), L_SW_Desc->sizeHint().height());
  P_Buttons->setGeometry(0, h - kButtonsHeight, w, kButtonsHeight);
  // Clamped at zero, so a window shorter than the two bands (109 pixels) gets an empty content
  // panel rather than a negative height.
  P_Content->setGeometry(0, kTitleHeight, w, std::max(0, h - kTitleHeight - kButtonsHeight));
  if (anchorRight_) {
    // At width 400 with the defaults, Cancel goes to x = 400-16-110 = 274 and OK to 274-8-110 =
    // 156. A y of 6 centres the 28-pixel buttons in the 40-pixel band.
    Btn_Cancel->move(w - rightMargin_ - 110, 6);
    Btn_OK->move(w - rightMargin_ - 110 - gap_ - 110, 6);
  } else {
    Btn_OK->move(okLeft_, 6);
    Btn_Cancel->move(cancelLeft_, 6);
  }
}

}  // namespace kv
