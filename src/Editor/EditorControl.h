#pragma once

#include "Editor/Sci.h"

// The editing control the window and its services hold.
using EditorControl = Sci;
