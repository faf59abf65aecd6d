#pragma once
// The whole project as the compiler sees it: every check of the windows, the compiler's own
// refusals and the warnings (things that compile but are very likely mistakes), worded once for
// `kolvane-cli check`, the windows at OK and anyone else who asks.
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "project/project_files.h"
#include "project/project_xml.h"
#include "text/texts.h"

namespace kv {

class ConfigurationCompiler;

struct ProjectIssue {
  ProjectFileKind file;  // the file where the user would mend it
  QString where;         // "MQTT Publish row 3", or empty
  QString message;
  // The table and row that `where` names: the text index of the table's name (-1 for a file of
  // one table) and the row from 1 (0 when the issue names none).
  int tableText = -1;
  int row = 0;
};

// The warnings of a project that compiled (`c` after a successful Compile_Project), worded from
// the compiler's text table.
std::vector<ProjectIssue> projectWarnings(const ConfigurationCompiler& c);

// What a window learns at OK about the file it is about to save (`bytes`), with the project's
// other files as they are on disk; the messages are worded from `texts`.
struct FileVerdict {
  // The compiler's refusal that this file causes (its own fault, or an MQTT area that does not
  // fit when the file is part of it); empty when there is none.
  QString error;
  // Warnings that belong to this file.
  std::vector<ProjectIssue> warnings;
  // The size of the MQTT area and whether it could be worked out.
  std::optional<uint32_t> areaSize;
};
FileVerdict verdictWith(const ProjectFiles& files, ProjectFileKind kind, const QByteArray& bytes,
                        const TextTable& texts);

// The question a window asks before saving a file with warnings: the warnings (at most ten, then
// how many more) and whether to save anyway.
QString warningsQuestion(const TextTable& texts, const std::vector<ProjectIssue>& warnings);

// Everything `kolvane-cli check` reports: every failure of the windows' checks and of reading
// the files, the compiler's refusal when the checks did not already say it, then the warnings.
struct ProjectReport {
  std::vector<ProjectIssue> errors, warnings;
};
ProjectReport checkProject(const ProjectFiles& files, const TextTable& texts);

}  // namespace kv
