#include "ui/TColorGrid.h"
