#pragma once
// A fast, conservative well-formedness test for the program's XML files. It says yes only when
// the document is surely well-formed (UTF-8, a plain prolog, one root element, names, attributes,
// references and nesting as XML requires, no duplicate attribute); anything unusual (a document
// type, another encoding, a name outside ASCII, ...) makes it say "not sure", and the caller then
// asks a full XML reader. So it never decides that a file is broken; it only spares the slow
// reader the files that are plainly fine.
#include <QByteArray>

namespace kv::xml {

bool surelyWellFormed(const QByteArray& data);

}  // namespace kv::xml
