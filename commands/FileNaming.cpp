#include "commands/Pumoliste_U.h"
