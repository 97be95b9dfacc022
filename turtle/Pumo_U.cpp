#include "turtle/Pumo_U.h"
