/*
 * Builds the about box with fixed English labels at absolute positions in a 425 by 148 box, and a
 * product picture drawn in code. The value labels are filled from SW_Desc, SW_Code, SW_Version and
 * Document_Code on every show. A left click on the picture or on the web address opens the maker's
 * home page through openUrl, which tests can replace.
 */
#include "shell/ui/about_window.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include "common/ui/look.h"
#include "text/build_info.h"
#include "shell/version_check.h"

namespace kv {

namespace {

constexpr int kWidth = 425, kHeight = 148;
const QString Document_Code = QStringLiteral("DM52807");

// The product: a small grey gateway with its two sides, the CAN bus and the network.
QPixmap productPicture(int size) {
  // Draws in an 81-unit space scaled onto a pixmap twice the requested size. productPicture(81)
  // gives a 162 by 162 pixmap drawn at scale 2 × 81 / 81 = 2.
  QPixmap pm(size * 2, size * 2);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(2.0 * size / 81.0, 2.0 * size / 81.0);
  // Cables.
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(18, 60), QPointF(8, 76));
  p.setPen(QPen(QColor(0x1E, 0x6F, 0xC0), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(63, 60), QPointF(73, 76));
  // Housing.
  QLinearGradient g(0, 12, 0, 64);
  g.setColorAt(0, QColor(0xE8, 0xE8, 0xE4));
  g.setColorAt(1, QColor(0xA8, 0xA8, 0xA4));
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.2));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(8, 14, 65, 48), 5, 5);
  // Front plate with the status lights.
  p.setBrush(QColor(0x40, 0x40, 0x40));
  p.drawRoundedRect(QRectF(14, 22, 53, 16), 2, 2);
  const QColor lights[] = {QColor(0x30, 0xD0, 0x40), QColor(0xFF, 0xA0, 0x00), QColor(0x30, 0xA0, 0xFF)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(lights[i]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(22 + 12 * i, 30), 3, 3);
  }
  // Connectors.
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
  p.setBrush(QColor(0x70, 0x70, 0x70));
  p.drawRect(QRectF(14, 46, 14, 10));
  p.drawRect(QRectF(53, 46, 14, 10));
  p.end();
  // With ratio 2, Qt treats the 162 pixels as 81 logical ones, so the picture stays sharp on
  // high-density screens.
  pm.setDevicePixelRatio(2.0);
  return pm;
}

}  // namespace

TFAbout::TFAbout(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFAbout"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Software Kolvane"));
  openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
  // The box has no title or button panel of its own.
  P_Title->hide();
  P_Content->hide();
  P_Buttons->hide();

  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(32, 24, 81, 81);
  Image2->setScaledContents(true);
  Image2->setPixmap(productPicture(81));
  Image2->setCursor(Qt::PointingHandCursor);
  Image2->installEventFilter(this);

  // Plain text, so a value containing '<' is shown as it stands. adjustSize fits the label to its
  // text.
  const auto label = [this](const char* name, int left, int top, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->move(left, top);
    l->adjustSize();
    return l;
  };
  Label1 = label("Label1", 128, 24, QStringLiteral("Software Kolvane "));
  Label1->setFont(look::font(13, true));
  // Sized again after the larger bold font is set; otherwise the label keeps the size measured in
  // the default font.
  Label1->adjustSize();
  Label2 = label("Label2", 128, 39, QString());
  Label6 = label("Label6", 128, 62, QStringLiteral("Software Code : "));
  Label9 = label("Label9", 240, 62, QString());
  Label3 = label("Label3", 128, 77, QStringLiteral("Version :"));
  Label10 = label("Label10", 240, 77, QString());
  Label8 = label("Label8", 128, 93, QStringLiteral("Document Code :"));
  Label12 = label("Label12", 240, 93, QString());

  Label4 =
      label("Label4", 316, 131, QString(Maker_Web_Server).remove(QRegularExpression(QStringLiteral("^https?://"))));
  QFont f = Label4->font();
  f.setUnderline(true);
  Label4->setFont(f);
  QPalette pal = Label4->palette();
  pal.setColor(QPalette::WindowText, Qt::blue);
  Label4->setPalette(pal);
  Label4->setCursor(Qt::PointingHandCursor);
  Label4->adjustSize();
  // The address stays whole inside the box.
  Label4->move(std::min(316, kWidth - 8 - Label4->width()), 131);
  Label4->installEventFilter(this);

  LbButton1 = new QPushButton(QStringLiteral("OK"), this);
  LbButton1->setObjectName(QStringLiteral("LbButton1"));
  LbButton1->setGeometry(32, 115, 81, 22);
  connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);

  setFixedSize(kWidth, kHeight);
  Set_Lang();
}

void TFAbout::Set_Lang() {}

// Fills and refits the values on every show. setFixedSize is applied again so that wider labels
// cannot grow the box.
void TFAbout::FormShow() {
  Label2->setText(SW_Desc);
  Label9->setText(SW_Code);
  Label10->setText(SW_Version);
  Label12->setText(Document_Code);
  for (QLabel* l : {Label2, Label9, Label10, Label12}) l->adjustSize();
  setFixedSize(kWidth, kHeight);
}

void TFAbout::showEvent(QShowEvent* e) {
  // Filled before the base class shows the box, so the old texts never appear.
  FormShow();
  DialogFrame::showEvent(e);
}

// Opens the server plus Home_Page_Path, while the label shows the server alone.
void TFAbout::Label4Click() { openUrl(Maker_Web_Server + Home_Page_Path); }

bool TFAbout::eventFilter(QObject* o, QEvent* e) {
  // A left-button release on the picture or the address is consumed here. Every other event and
  // object goes to DialogFrame.
  if ((o == Image2 || o == Label4) && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    Label4Click();
    return true;
  }
  return DialogFrame::eventFilter(o, e);
}

}  // namespace kv
