#pragma once
// Where the program finds the project's own documents.
#include <QString>

namespace wb {

// The absolute path of a document given relative to the project (README.md, docs/...): beside
// the installed program first, then in the source tree it was built from.
QString DocumentPath(const QString& relative);

} // namespace wb
