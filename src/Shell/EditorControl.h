#pragma once

// The QScintilla header uses the bare signals/slots keywords, which the build switches off.
#ifndef signals
#define TARVIK_EDITORCONTROL_SIGNALS_DEFINED
#define signals Q_SIGNALS
#define slots Q_SLOTS
#endif
#include <Qsci/qsciscintillabase.h>
#ifdef TARVIK_EDITORCONTROL_SIGNALS_DEFINED
#undef signals
#undef slots
#undef TARVIK_EDITORCONTROL_SIGNALS_DEFINED
#endif

// The editing control the window and its services hold. The themed editor control derives from
// QsciScintillaBase; once it exists, this alias names it and everything else follows.
using EditorControl = QsciScintillaBase;
