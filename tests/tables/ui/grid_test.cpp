// The table grid: Enter jump, header hints and auto-size, row selection, the editors.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "text/texts.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/layouts.h"
#include "tables/ui/table_grid.h"

namespace kv {
namespace {

// The fixture builds the shared text table once and gives each test a workspace whose switches the
// tests set before building a grid.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (textTable().size() == 0) textTable().build();
  }
  // A shown grid over `layout` with the texts of its window.
  std::unique_ptr<TableGrid> grid(const TableLayout& layout) {
    // Headers start with the row-number header, followed by one header per column; hints hold only
    // the column hints. Unlike the block-edit fixture, this grid is not given focus.
    auto g = std::make_unique<TableGrid>(ws, textTable(), messages(), layout);
    QStringList headers{T(layout.numberHeaderText)}, hints;
    for (const ColumnSpec& c : layout.columns) {
      headers << T(c.headerText);
      hints << T(c.hintText);
    }
    g->setHeaders(headers, hints);
    g->resize(900, 300);
    g->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(g.get()));
    return g;
  }
  Workspace ws;
};

// Describes one Enter press: the jump switch, the cell where Enter is pressed, and the cell
// expected to be current afterwards.
struct JumpCase {
  const char* name;
  bool jumpOn;
  int row, column;      // where Enter is pressed
  int toRow, toColumn;  // where the current cell is afterwards
};

class EnterJump : public GridTest, public ::testing::WithParamInterface<JumpCase> {};

// With the switch on, Enter moves to the next shown column, skips hidden ones, goes from the last
// column to the next row and from the last row back to row 1. The number column does not move.
// With the switch off, the current cell stays.
TEST_P(EnterJump, MovesOverShownColumnsOnly) {
  const JumpCase& c = GetParam();
  ws.enable_jump_field_tables = c.jumpOn;
  auto g = grid(publishLayout());  // columns 7, 8 and 9 are hidden
  g->setCurrentCell(c.row, c.column);
  QTest::keyClick(g.get(), Qt::Key_Return);
  EXPECT_EQ(g->currentRow(), c.toRow);
  EXPECT_EQ(g->currentColumn(), c.toColumn);
  // Enter only moves the current cell; it never leaves an editor open.
  EXPECT_FALSE(g->isEditing());
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterJump,
                         ::testing::Values(JumpCase{"NextColumn", true, 3, pub::Topic, 3, pub::Retained},
                                           JumpCase{"OverHiddenColumns", true, 3, pub::Position, 3, pub::Template},
                                           JumpCase{"LastColumnToNextRow", true, 3, pub::Mnemonic, 4, pub::Topic},
                                           JumpCase{"LastRowToRowOne", true, 1024, pub::Mnemonic, 1, pub::Topic},
                                           JumpCase{"NumberColumnStays", true, 5, 0, 5, 0},
                                           JumpCase{"SwitchOff", false, 3, pub::Topic, 3, pub::Topic}),
                         [](const auto& info) { return std::string(info.param.name); });

// Describes one edit: the layout, the column that is edited, the column that becomes current after
// Enter, the typed keys and the text expected in the cell.
struct EditCase {
  const char* name;
  const TableLayout* layout;
  int column, nextColumn;
  const char* typed;  // the first character opens the editor
  const char* stored;
};

class EditAndJump : public GridTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditAndJump, EnterInAnOpenEditorCommitsAndJumps) {
  const EditCase& c = GetParam();
  ws.enable_jump_field_tables = true;
  auto g = grid(*c.layout);
  g->setCurrentCell(2, c.column);
  // The first character opens the editor, the rest is typed into it, and Enter both commits it and
  // jumps to the next shown column of the same row.
  QTest::keyClick(g.get(), c.typed[0]);
  QWidget* editor = g->indexWidget(g->model()->index(1, c.column));
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor, c.typed + 1);
  QTest::keyClick(editor, Qt::Key_Enter);
  EXPECT_EQ(g->table().cell(2, c.column).toStdString(), c.stored);
  EXPECT_EQ(g->currentRow(), 2);
  EXPECT_EQ(g->currentColumn(), c.nextColumn);
  EXPECT_FALSE(g->isEditing());
}

// "0xFECA" is stored exactly as typed. The editable template list keeps free text. In the DataType
// list, typing "F" selects the item stored as "Float".
INSTANTIATE_TEST_SUITE_P(Cases, EditAndJump,
                         ::testing::Values(EditCase{"Text", &receiveLayout(), rec::PGN, rec::SA, "0xFECA", "0xFECA"},
                                           EditCase{"EditableList", &publishLayout(), pub::Template, pub::OnChange,
                                                    "v=$VALUE$", "v=$VALUE$"},
                                           EditCase{"List", &publishLayout(), pub::DataType, pub::Dimension, "F",
                                                    "Float"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Header hints are looked up by model column, hidden columns included, so each hint belongs to its
// own column and column 0 has none.
TEST_F(GridTest, HeaderHintsFollowTheRealColumnHiddenOnesIncluded) {
  auto pubGrid = grid(publishLayout());
  auto subGrid = grid(subscribeLayout());
  auto hint = [](TableGrid* g, int c) { return g->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(); };
  EXPECT_EQ(hint(pubGrid.get(), pub::Template), T(736));
  EXPECT_EQ(hint(pubGrid.get(), pub::OnChange), T(782));
  EXPECT_EQ(hint(subGrid.get(), sub::Template), T(750));
  EXPECT_EQ(hint(subGrid.get(), sub::Mnemonic), T(732));
  EXPECT_TRUE(hint(pubGrid.get(), 0).isEmpty());
  EXPECT_TRUE(pubGrid->isColumnHidden(pub::IPAddress) && pubGrid->isColumnHidden(pub::InputTemplate));
  // Which columns are hidden depends on the layout: Retained is hidden in the subscribe layout,
  // and QoS is shown there.
  EXPECT_TRUE(subGrid->isColumnHidden(sub::Retained) && !subGrid->isColumnHidden(sub::QoS));
}

TEST_F(GridTest, HeaderDoubleClickFitsTheColumnOnlyWithTheSwitchOn) {
  auto g = grid(receiveLayout());
  // The long text sits in row 300, far below the rows on screen, so the fit must measure rows
  // outside the view.
  g->table().setCell(300, rec::Mnemonic,
                     QStringLiteral("a rather long description of the frame, wider than the column"));
  const int before = g->columnWidth(rec::Mnemonic);
  QSignalSpy clicks(g.get(), &TableGrid::cellDoubleClicked);
  QHeaderView* h = g->horizontalHeader();
  const QPoint middle(h->sectionViewportPosition(rec::Mnemonic) + 10, h->height() / 2);
  const QPoint edge(h->sectionViewportPosition(rec::Mnemonic) + h->sectionSize(rec::Mnemonic) - 1, h->height() / 2);
  // With the switch off, a double click in the middle of the section or on its right edge leaves
  // the width as it was.
  for (const QPoint& at : {middle, edge}) QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(g->columnWidth(rec::Mnemonic), before);
  clicks.clear();
  // The spy is cleared first, so only this double click is counted. It widens the column by more
  // than 100 pixels and is reported once as cellDoubleClicked with row 0 and the column.
  ws.Double_Click_Auto_Size = true;
  QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, middle);
  EXPECT_GT(g->columnWidth(rec::Mnemonic), before + 100);
  ASSERT_EQ(clicks.size(), 1);
  EXPECT_EQ(clicks[0][0].toInt(), 0);
  EXPECT_EQ(clicks[0][1].toInt(), rec::Mnemonic);
}

TEST_F(GridTest, AClickOnANumberSelectsTheRowWhereTheWindowAsksForIt) {
  auto g = grid(sendLayout());
  // With the option on, a click on model row 4's number makes data row 5 current and selects every
  // column of that row.
  g->setSelectRowOnNumberClick(true);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(4, 0)).center());
  EXPECT_EQ(g->currentRow(), 5);
  EXPECT_EQ(g->selectionModel()->selectedIndexes().size(), g->model()->columnCount());
  EXPECT_TRUE(g->selectionModel()->isRowSelected(4, {}));
}

// Space toggles a check box cell between Y and N.
TEST_F(GridTest, CheckBoxCellsHoldYOrN) {
  auto g = grid(receiveLayout());
  g->setCurrentCell(1, rec::TP);
  QTest::keyClick(g.get(), Qt::Key_Space);
  EXPECT_EQ(g->table().cell(1, rec::TP), u"Y");
  QTest::keyClick(g.get(), Qt::Key_Space);
  EXPECT_EQ(g->table().cell(1, rec::TP), u"N");
  // Any text other than Y shows as unchecked, even "yes", and a click on the cell stores Y.
  g->table().setCell(2, rec::Delete, QStringLiteral("yes"));
  EXPECT_EQ(g->model()->index(1, rec::Delete).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  const QRect cell = g->visualRect(g->model()->index(1, rec::Delete));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(g->table().cell(2, rec::Delete), u"Y");
}

// Ctrl+C and Ctrl+V on a single current cell carry that one cell. Delete empties a text cell.
TEST_F(GridTest, DeleteEmptiesACellAndTheClipboardKeysCarryOneCell) {
  auto g = grid(receiveLayout());
  g->table().setCell(1, rec::Mnemonic, QStringLiteral("engine"));
  g->setCurrentCell(1, rec::Mnemonic);
  QTest::keyClick(g.get(), Qt::Key_C, Qt::ControlModifier);
  g->setCurrentCell(3, rec::Mnemonic);
  QTest::keyClick(g.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(g->table().cell(3, rec::Mnemonic), u"engine");
  QTest::keyClick(g.get(), Qt::Key_Delete);
  EXPECT_EQ(g->table().cell(3, rec::Mnemonic), QString());
  g->setCurrentCell(1, rec::TP);  // a check box is not emptied
  g->table().setCell(1, rec::TP, QStringLiteral("Y"));
  QTest::keyClick(g.get(), Qt::Key_Delete);
  EXPECT_EQ(g->table().cell(1, rec::TP), u"Y");
}

// Opening an editor and committing it without a change must keep the cell exactly as it was. That
// includes CR LF line breaks in a template and a QoS text that is not among the list's items.
TEST_F(GridTest, AnEditorLeftUnchangedKeepsTheCellExactlyAsItWas) {
  auto g = grid(publishLayout());
  const QString multi = QStringLiteral("{\r\n\"v\":$VALUE$\r\n}");
  g->table().setCell(1, pub::Template, multi);
  g->table().setCell(1, pub::QoS, QStringLiteral("7"));  // not one of the list's items
  for (int column : {int(pub::Template), int(pub::QoS)}) {
    const QModelIndex i = g->model()->index(0, column);
    g->setCurrentIndex(i);
    g->edit(i);
    ASSERT_TRUE(g->isEditing());
    g->commitEditor();
  }
  EXPECT_EQ(g->table().cell(1, pub::Template), multi);
  EXPECT_EQ(g->table().cell(1, pub::QoS), u"7");

  const QModelIndex qos = g->model()->index(0, pub::QoS);
  g->setCurrentIndex(qos);
  g->edit(qos);
  // The QoS editor is a combo box that accepts no typed text, and its third item is stored as "2".
  auto* combo = qobject_cast<QComboBox*>(g->indexWidget(qos));
  ASSERT_TRUE(combo);
  EXPECT_FALSE(combo->isEditable());
  combo->setCurrentIndex(2);
  g->commitEditor();
  EXPECT_EQ(g->table().cell(1, pub::QoS), u"2");
}

}  // namespace
}  // namespace kv
