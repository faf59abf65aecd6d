/*
 * Fills the table with the built-in English texts, then applies the workspace's language file,
 * switching the name to English when the name is not plain or its file is missing.
 */
#include "text/language.h"

#include <QFileInfo>

#include "text/texts.h"
#include "project/workspace.h"

namespace kv {

bool Load_Language(Workspace& ws, TextTable& table, QString* error) {
  table.build();
  QString file = ws.Language_Path + u'/' + ws.Language_Name + QStringLiteral(".lng");
  if (!isPlainFolderName(ws.Language_Name) || !QFileInfo(file).isFile()) {
    ws.Language_Name = QStringLiteral("English");
    file = ws.Language_Path + QStringLiteral("/English.lng");
    // Without English.lng as well, the built-in texts stay and loading counts as success.
    if (!QFileInfo(file).isFile()) return true;
  }
  if (!Read_Language_File(table, file, error)) {
    table.build();
    return false;
  }
  return true;
}

}  // namespace kv
