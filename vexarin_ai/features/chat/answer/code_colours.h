#pragma once

#include <QHash>
#include <QRgb>
#include <QString>

namespace lumaroq {

// A highlight class name (without the highlighter's "hljs-" prefix) to its colour; "_base" colours code that no
// class colours. A class a map lacks shows in the colour of what surrounds it.
using CodeColours = QHash<QString, QRgb>;

const CodeColours &lightCodeColours();
const CodeColours &darkCodeColours();
const CodeColours &codeColoursFor(bool dark);

} // namespace lumaroq
