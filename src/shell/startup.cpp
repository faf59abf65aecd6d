/*
 * Runs the start-up steps in a fixed order: folders first, since the settings file and the
 * language and project folders lie below Exe_Path; then settings, because they name the language
 * and the project; then language, then project. A failing step adds its message, and the steps
 * after it still run.
 */
#include "shell/startup.h"

#include "project/workspace.h"
#include "text/language.h"
#include "text/texts.h"

namespace kv {

QStringList startWorkspace(Workspace& ws, TextTable& texts, const QString& exePath) {
  QStringList problems;
  QString folderError;
  if (!ws.prepareFolders(exePath, &folderError)) problems << folderError;
  // No project until the settings name one.
  ws.Project_Name.clear();
  const QString settingsProblem = ws.readSettings();
  if (!settingsProblem.isEmpty()) problems << settingsProblem + QStringLiteral("\n\nThe default settings are used.");
  QString languageProblem;
  if (!Load_Language(ws, texts, &languageProblem))
    problems << languageProblem + QStringLiteral("\n\nThe program goes on in English.");
  const QString projectProblem = ws.activateProject(ws.Project_Name);
  if (!projectProblem.isEmpty()) problems << projectProblem;
  ws.Set_Files();
  return problems;
}

}  // namespace kv
