// kolvane-cli map PROJECT_DIR [--svg FILE] [--json]: how the bytes flow through the converter's
// input and output arrays. Text by default (one line per segment, then the troubled bytes and the
// warnings), JSON with --json; --svg writes the picture of the map to FILE. Exit 0 when the map
// is made, 1 when the project does not compile or the picture cannot be written, 2 for a wrong
// call.
#include <cstdio>

#include <QFileInfo>

#include "cli_commands.h"
#include "compiler/data_map.h"
#ifdef KOLVANE_CLI_FULL
#include "datamap/ui/map_drawing.h"
#include "text/texts.h"
#endif

namespace kv::cli {

namespace {

void write(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fflush(stdout);
}

int runMap(const QStringList& args) {
  QStringList rest = args;
  const bool json = rest.removeAll(QStringLiteral("--json")) > 0;
  QString svg;
  const qsizetype at = rest.indexOf(QStringLiteral("--svg"));
  if (at >= 0) {
    if (at + 1 >= rest.size()) {
      printError(QStringLiteral("--svg needs a file name"));
      return 2;
    }
    svg = rest[at + 1];
    rest.remove(at, 2);
  }
  if (rest.size() != 1 || rest[0].startsWith(QStringLiteral("--"))) {
    printError(QStringLiteral("map takes one project folder (and --svg FILE, --json)"));
    return 2;
  }
  const QString project = rest[0];
  if (!QFileInfo(project).isDir()) {
    printError(QStringLiteral("%1 is not a folder").arg(project));
    return 2;
  }
#ifndef KOLVANE_CLI_FULL
  // The picture is drawn with Qt's GUI part, which only kolvane-cli-full loads.
  if (!svg.isEmpty()) return runInFullCli("map", args);
#endif
  QString error;
  const std::optional<DataMap> map = mapProject(ProjectFiles::inFolder(project), textTable(), &error);
  if (!map) {
    printError(error);
    return 1;
  }
#ifdef KOLVANE_CLI_FULL
  if (!svg.isEmpty() && !writeMapSvg(textTable(), *map, svg, &error)) {
    printError(error);
    return 1;
  }
#endif
  if (json) write(dataMapJson(*map));
  else if (svg.isEmpty()) write(dataMapText(*map).toUtf8());
  return 0;
}

}  // namespace

static Register mapCommand{
    "map", runMap,
    "map PROJECT_DIR [--svg FILE] [--json]\n"
    "  How the bytes flow through the input and output arrays: as text, as JSON, or drawn into an SVG\n"
    "  picture.\n"};

}  // namespace kv::cli
