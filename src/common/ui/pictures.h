#pragma once
// The pictures of the picture buttons, drawn by the program so they are sharp at any size.
#include <QIcon>

namespace kv::pictures {

enum class Picture {
  NewProject,
  OpenProject,
  Parameters,
  Topics,
  Receive,
  Send,
  Update,
  Info,
  Options,
  Close,
  DataMap
};

QIcon icon(Picture p);

}  // namespace kv::pictures
