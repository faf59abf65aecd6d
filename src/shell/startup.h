#pragma once
// What the configurator does at start-up before any window shows: the workspace folders beside the
// program, the settings, the language and the active project.
#include <QString>
#include <QStringList>

namespace kv {

struct Workspace;
class TextTable;

// Prepares `ws` in the folder `exePath`, reads its settings, fills `texts` in the chosen language
// and activates the last project. Each step that could not be done leaves a default behind and
// adds its problem, worded for the user, to the list returned (empty when all went well).
QStringList startWorkspace(Workspace& ws, TextTable& texts, const QString& exePath);

}  // namespace kv
