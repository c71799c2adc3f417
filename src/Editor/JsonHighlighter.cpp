#include "Editor/JsonHighlighter.h"

// Entry points only until JSON styling lands.
void JsonHighlighter::InitStyles(Sci*, const QColor&) {}
void JsonHighlighter::Highlight(Sci*) {}
