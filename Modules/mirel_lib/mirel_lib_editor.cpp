#include "mirel_lib.h"

#include "editor/BetterTextButton.cpp"
#include "editor/FileChooserIconButton.cpp"
#include "editor/IconButton.cpp"
#include "editor/MirelLibLookAndFeel.cpp"
#include "editor/Panel.cpp"
#include "editor/ParameterChoiceButtons.cpp"
#include "editor/TooltipPanel.cpp"
